#include "uikit/Registry.h"

#include "platform/Process.h"

namespace uikit::detail {

void registerResets() {
    static bool done = false;
    if (done) return;
    done = true;
    platform::onProcessReset([] {
        resetTouches();
        resetAlerts();
        resetScreenList();
        resetSingletons();
    });
}

}  // namespace uikit::detail
