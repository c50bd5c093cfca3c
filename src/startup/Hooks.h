#pragma once
// The SpringBoard methods the system replaces, each keeping SpringBoard's own implementation to
// call before or after its own step.

namespace tandro {

// Long press in the switcher, device lock, unlock, now-playing change: installed on every system.
void installVersionIndependentHooks();
// Launching an app from the switcher: `launchFromViewSwitcher` of SBApplicationIcon on the later
// systems, `applicationLaunched:` of SBAppSwitcherController on 5.x.
void installLaunchHook();

// After every successful unlock: the one-time notice that asks the user to assign a gesture.
void showFirstUnlockNotice();

}  // namespace tandro
