// Replacements for five SpringBoard methods, so the panel follows what SpringBoard does. Each
// replacement runs SpringBoard's own implementation (from its slot) before or after its own step;
// a slot stays null when this SpringBoard lacks the class or the method, and that replacement is
// then never entered.

#include "startup/Hooks.h"

#include "controller/Tandro.h"
#include "host/SpringBoard.h"
#include "startup/Environment.h"
#include "substrate/Substrate.h"

namespace {

using ObjectArgImp = rt::InstanceImp<void, rt::Object*>;
using NoArgImp = rt::InstanceImp<void>;

ObjectArgImp gIconHandleLongPress = nullptr;
NoArgImp gLock = nullptr;
NoArgImp gUnlockSucceeded = nullptr;
ObjectArgImp gSetNowPlayingInfo = nullptr;
NoArgImp gLaunchFromViewSwitcher = nullptr;
ObjectArgImp gApplicationLaunched = nullptr;

Tandro* controller() { return Tandro::sharedInstance(); }

void replacedIconHandleLongPress(rt::Object* self, rt::SEL sel, rt::Object* iconView) {
    // While the panel is up a hold closes the app instead of entering the switcher's edit mode.
    if (controller()->isOpen()) {
        controller()->killApp(iconView);
        return;
    }
    if (gIconHandleLongPress) gIconHandleLongPress(self, sel, iconView);
}

void replacedLock(rt::Object* self, rt::SEL sel) {
    if (gLock) gLock(self, sel);
    controller()->dismissWithAnimation(NO);
}

void replacedUnlockSucceeded(rt::Object* self, rt::SEL sel) {
    if (gUnlockSucceeded) gUnlockSucceeded(self, sel);
    tandro::showFirstUnlockNotice();
}

void replacedSetNowPlayingInfo(rt::Object* self, rt::SEL sel, rt::Object* info) {
    if (gSetNowPlayingInfo) gSetNowPlayingInfo(self, sel, info);
    // The refresh reads back what SpringBoard just stored, never the argument.
    controller()->refreshNowPlaying();
}

void replacedLaunchFromViewSwitcher(rt::Object* self, rt::SEL sel) {
    controller()->dismissWithAnimation(YES);
    if (gLaunchFromViewSwitcher) gLaunchFromViewSwitcher(self, sel);
}

void replacedApplicationLaunched(rt::Object* self, rt::SEL sel, rt::Object* application) {
    controller()->dismissWithAnimation(YES);
    if (gApplicationLaunched) gApplicationLaunched(self, sel, application);
}

// Installs `replacement` over SpringBoard's method, keeping SpringBoard's own in `original`.
template <class R, class... A>
void installHook(host::ReplacedMethod method, rt::InstanceImp<R, A...> replacement,
                 rt::InstanceImp<R, A...>* original) {
    MSHookMessageEx(method.cls, method.sel, replacement, original);
}

}  // namespace

namespace tandro {

void installVersionIndependentHooks() {
    installHook(host::switcherIconLongPress(), &replacedIconHandleLongPress, &gIconHandleLongPress);
    installHook(host::deviceLock(), &replacedLock, &gLock);
    installHook(host::deviceUnlockSucceeded(), &replacedUnlockSucceeded, &gUnlockSucceeded);
    installHook(host::nowPlayingInfoChange(), &replacedSetNowPlayingInfo, &gSetNowPlayingInfo);
}

void installLaunchHook() {
    if (deviceVersion > kVersion5_x) {
        installHook(host::launchFromSwitcherIcon(), &replacedLaunchFromViewSwitcher, &gLaunchFromViewSwitcher);
    } else {
        installHook(host::switcherApplicationLaunched(), &replacedApplicationLaunched, &gApplicationLaunched);
    }
}

}  // namespace tandro
