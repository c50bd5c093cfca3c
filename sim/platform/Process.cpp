#include "platform/Process.h"
#include "platform/Clock.h"
#include "platform/EventLog.h"

#include <vector>

namespace platform {

namespace {
std::vector<std::function<void()>>& resets() {
    static auto* r = new std::vector<std::function<void()>>();
    return *r;
}
}  // namespace

void onProcessReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void resetProcess() {
    auto& r = resets();
    for (auto it = r.rbegin(); it != r.rend(); ++it) (*it)();
    resetClock();
    clearEvents();
}

}  // namespace platform
