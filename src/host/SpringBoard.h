#pragma once
// What the system asks of SpringBoard. SpringBoard's classes and private methods have no header:
// classes come from the table resolved at start-up, and every operation is a message sent by its
// selector with the agreed shape. A null receiver (a class missing on this SpringBoard, no front
// app, no playing app) does nothing and yields zero, so the callers never check.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"
#include "startup/Environment.h"
#include "uikit/UIApplication.h"

namespace host {

inline rt::Object* sharedInstanceOf(rt::Class* cls) {
    static const rt::SEL shared = rt::sel("sharedInstance");
    return rt::sendClass<rt::Object*>(cls, shared);
}

// ---- The application object and its apps ----

inline rt::Object* application() { return UIApplication::sharedApplication(); }

inline rt::Object* frontMostApplication() {
    static const rt::Message<rt::Object*()> msg("_accessibilityFrontMostApplication");
    return msg(application());
}
inline rt::Object* nowPlayingApp() {
    static const rt::Message<rt::Object*()> msg("nowPlayingApp");
    return msg(application());
}
inline float currentBacklightLevel() {
    static const rt::Message<float()> msg("currentBacklightLevel");
    return msg(application());
}

// The reason code SpringBoard uses for an overlay that takes the screen from the front app.
inline constexpr int kOverlayReason = 2;

inline void notifyResignActive(rt::Object* app, int reason) {
    static const rt::Message<void(int)> msg("notifyResignActiveForReason:");
    msg(app, reason);
}
inline void notifyResumeActive(rt::Object* app, int reason) {
    static const rt::Message<void(int)> msg("notifyResumeActiveForReason:");
    msg(app, reason);
}
inline rt::Object* displayIdentifier(rt::Object* app) {
    static const rt::Message<rt::Object*()> msg("displayIdentifier");
    return msg(app);
}

// ---- App switcher ----

inline rt::Object* switcherController() { return sharedInstanceOf(tandro::classes().SBAppSwitcherController); }

inline void reloadSwitcherIconViews(BOOL showFirstPage) {
    static const rt::Message<void(BOOL)> msg("_reloadIconViewsAndShowFirstPage:");
    msg(switcherController(), showFirstPage);
}
inline void setSwitcherTopApp(rt::Object* displayID) {
    static const rt::Message<void(rt::Object*)> msg("setTopAppDisplayID:");
    msg(switcherController(), displayID);
}
inline rt::Object* switcherIconsExceptTopApp() {
    static const rt::Message<rt::Object*()> msg("_applicationIconsExceptTopApp");
    return msg(switcherController());
}
inline rt::Object* switcherBundleIdentifiers() {
    static const rt::Message<rt::Object*()> msg("_bundleIdentifiersForViewDisplay");
    return msg(switcherController());
}
// Closes the app of a switcher icon view, as its close box would.
inline void switcherCloseBoxTapped(rt::Object* iconView) {
    static const rt::Message<void(rt::Object*)> msg("iconCloseBoxTapped:");
    msg(switcherController(), iconView);
}

// ---- Now playing ----

inline rt::Object* mediaController() { return sharedInstanceOf(tandro::classes().SBMediaController); }

// The current now-playing dictionary, or null when nothing is known.
inline rt::Object* nowPlayingInfo() {
    static const rt::Message<rt::Object*()> msg("_nowPlayingInfo");
    return msg(mediaController());
}

inline void activateApplicationFromSwitcher(rt::Object* app) {
    static const rt::Message<void(rt::Object*)> msg("activateApplicationFromSwitcher:");
    msg(sharedInstanceOf(tandro::classes().SBUIController), app);
}

// ---- Brightness and rotation lock ----

inline void setBrightnessLevel(float level, BOOL showHUD) {
    static const rt::SEL shared = rt::sel("sharedBrightnessController");
    static const rt::Message<void(float, BOOL)> msg("_setBrightnessLevel:showHUD:");
    msg(rt::sendClass<rt::Object*>(tandro::classes().SBBrightnessController, shared), level, showHUD);
}

inline rt::Object* orientationLockManager() { return sharedInstanceOf(tandro::classes().SBOrientationLockManager); }

inline BOOL orientationIsLocked(rt::Object* manager) {
    static const rt::Message<BOOL()> msg("isLocked");
    return msg(manager);
}
inline void lockOrientation(rt::Object* manager) {
    static const rt::Message<void()> msg("lock");
    msg(manager);
}
inline void unlockOrientation(rt::Object* manager) {
    static const rt::Message<void()> msg("unlock");
    msg(manager);
}

}  // namespace host
