#pragma once
// The selectors of the controller's operations, each named once. The class registers its methods
// under these names (controller/TandroClass.cpp), and the system sends them or wires controls,
// gestures and completions to them under the same names, so a renamed operation cannot leave a
// control wired to a selector that nothing answers. Each C++ name is its selector's keywords joined.

#include <string_view>

namespace tandro::selector {

// Class methods.
inline constexpr std::string_view load = "load";
inline constexpr std::string_view sharedInstance = "sharedInstance";
inline constexpr std::string_view numberOfIconsPerPage = "numberOfIconsPerPage:";

// Properties.
inline constexpr std::string_view isOpen = "isOpen";
inline constexpr std::string_view setOpen = "setOpen:";
inline constexpr std::string_view nowPlayingLabel = "nowPlayingLabel";
inline constexpr std::string_view nowPlayingAlbumView = "nowPlayingAlbumView";

// Activator listener.
inline constexpr std::string_view activatorReceiveEvent = "activator:receiveEvent:";
inline constexpr std::string_view activatorReceiveDeactivateEvent = "activator:receiveDeactivateEvent:";
inline constexpr std::string_view activatorAbortEvent = "activator:abortEvent:";
inline constexpr std::string_view activatorOtherListenerDidHandleEvent = "activator:otherListenerDidHandleEvent:";

// Panel states and the panel.
inline constexpr std::string_view dismissWithAnimation = "dismissWithAnimation:";
inline constexpr std::string_view doubleTapBackground = "doubleTapBackground";
inline constexpr std::string_view layoutSubviews = "layoutSubviews";
inline constexpr std::string_view killApp = "killApp:";
inline constexpr std::string_view killAllApps = "killAllApps";

// Quick controls.
inline constexpr std::string_view flashOn = "flashOn";
inline constexpr std::string_view flashOff = "flashOff";
inline constexpr std::string_view toggleLock = "toggleLock";
inline constexpr std::string_view brightnessSliderChanged = "brightnessSliderChanged:";
inline constexpr std::string_view launchNowPlayingApp = "launchNowPlayingApp";
inline constexpr std::string_view scrollViewDidEndDecelerating = "scrollViewDidEndDecelerating:";

}  // namespace tandro::selector
