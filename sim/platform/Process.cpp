#include "platform/Process.h"
#include "platform/Clock.h"
#include "platform/EventLog.h"

#include <vector>

namespace platform {

namespace {
struct Slot {
    void* holder;
    void (*reset)(void*);
};
std::vector<Slot>& slots() {
    static auto* s = new std::vector<Slot>();
    return *s;
}
}  // namespace

void detail::addBootSlot(void* holder, void (*reset)(void*)) { slots().push_back({holder, reset}); }

void resetProcess() {
    // By index: a value torn down here may be the first use of another holder, which joins the list.
    auto& s = slots();
    for (size_t i = s.size(); i-- > 0;) s[i].reset(s[i].holder);
    resetClock();
    clearEvents();
}

}  // namespace platform
