#pragma once
// What the system asks of SpringBoard. SpringBoard's classes and private methods have no header:
// classes are looked up by name, instance variables are read by name, and every operation is a
// message sent by its selector with the agreed shape. This header is the only place in the system
// that names them. A null receiver (a class missing on this SpringBoard, no front app, no playing
// app, no such instance variable) does nothing and yields zero, so the callers never check.
//
// Every message is a call site that keeps its selector interned and its last lookup cached, so
// the opening pass pays for a selector's name only the first time it is sent.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"
#include "startup/Environment.h"
#include "uikit/UIApplication.h"

#include <string_view>

namespace host {

// A class message whose lookup is remembered per call site, as an instance message's is: the
// shared objects are asked for on every opening, and some once for every app.
template <class Sig>
class ClassMessage;

template <class R, class... A>
class ClassMessage<R(A...)> {
public:
    explicit ClassMessage(std::string_view name) : sel_(rt::sel(name)) {}

    R operator()(rt::Class* cls, A... args) const {
        if (!cls) return rt::zeroResult<R>();
        if (cls != cls_ || generation_ != rt::methodGeneration()) refill(cls);
        if (!imp_) return rt::zeroResult<R>();
        return imp_(cls, sel_, args...);
    }

private:
    void refill(rt::Class* cls) const {
        rt::Method m = cls->lookupClassMethod(sel_);
        imp_ = (m.imp && rt::sameSignature(m, typeid(R(A...)))) ? reinterpret_cast<rt::ClassImp<R, A...>>(m.imp)
                                                                : nullptr;
        cls_ = cls;
        generation_ = rt::methodGeneration();
    }
    rt::SEL sel_;
    mutable rt::Class* cls_ = nullptr;
    mutable uint64_t generation_ = ~uint64_t{0};
    mutable rt::ClassImp<R, A...> imp_ = nullptr;
};

inline rt::Object* sharedInstanceOf(rt::Class* cls) {
    static const ClassMessage<rt::Object*()> shared("sharedInstance");
    return shared(cls);
}

// `[[cls alloc] initWithFrame:frame]` for a view class that may be missing on this SpringBoard.
// The initialiser's result is not used: SpringBoard's views initialise themselves in place.
inline rt::Ref<rt::Object> newViewOfClass(rt::Class* cls, CGRect frame) {
    if (!cls) return nullptr;
    static const rt::Message<rt::Object*(CGRect)> initWithFrame("initWithFrame:");
    rt::Ref<rt::Object> object = cls->alloc();
    initWithFrame(object.get(), frame);
    return object;
}

// ---- Start-up: SpringBoard's classes, looked up by name ----

// The resolved-class table, each class looked up in the table's order; null for a class this
// SpringBoard lacks.
inline tandro::SpringBoardClasses lookUpSpringBoardClasses() {
    tandro::SpringBoardClasses table;
    table.SBAwayMediaControlsView = rt::getClass("SBAwayMediaControlsView");
    table.SBMediaController = rt::getClass("SBMediaController");
    table.SBUIController = rt::getClass("SBUIController");
    table.SBIconView = rt::getClass("SBIconView");
    table.SBIconViewMap = rt::getClass("SBIconViewMap");
    table.SBBrightnessController = rt::getClass("SBBrightnessController");
    table.SBOrientationLockManager = rt::getClass("SBOrientationLockManager");
    table.SBAwayDateView = rt::getClass("SBAwayDateView");
    table.SBAppSwitcherController = rt::getClass("SBAppSwitcherController");
    return table;
}

// The switcher's volume slider: SBAppSwitcherVolumeSlider on the later systems, SBSwitcherVolumeSlider
// on 5.x.
inline rt::Class* lookUpVolumeSliderClass(bool laterSystem) {
    return rt::getClass(laterSystem ? "SBAppSwitcherVolumeSlider" : "SBSwitcherVolumeSlider");
}

// ---- Start-up: the methods the system replaces ----

// A SpringBoard instance method by class and selector. The class is looked up by name when the
// hook is installed (before the class table is resolved); null when this SpringBoard lacks it.
struct ReplacedMethod {
    rt::Class* cls;
    rt::SEL sel;
};

// A hold on a switcher icon, sent to the icon view's delegate.
inline ReplacedMethod switcherIconLongPress() {
    return {rt::getClass("SBAppSwitcherController"), rt::sel("iconHandleLongPress:")};
}
// The device locks.
inline ReplacedMethod deviceLock() { return {rt::getClass("SBAwayController"), rt::sel("lock")}; }
// The user has unlocked the device.
inline ReplacedMethod deviceUnlockSucceeded() {
    return {rt::getClass("SBAwayController"), rt::sel("_sendToDeviceLockOwnerDeviceUnlockSucceeded")};
}
// SpringBoard stores new now-playing information.
inline ReplacedMethod nowPlayingInfoChange() {
    return {rt::getClass("SBMediaController"), rt::sel("setNowPlayingInfo:")};
}
// A switcher icon launches its app (the later systems).
inline ReplacedMethod launchFromSwitcherIcon() {
    return {rt::getClass("SBApplicationIcon"), rt::sel("launchFromViewSwitcher")};
}
// The switcher has launched an app (5.x).
inline ReplacedMethod switcherApplicationLaunched() {
    return {rt::getClass("SBAppSwitcherController"), rt::sel("applicationLaunched:")};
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
// The switcher's bar (its instance variable `_bottomBar`), which knows the icon of every app it
// shows; null where the switcher has no such variable.
inline rt::Object* switcherBottomBar() { return rt::objectIvar(switcherController(), "_bottomBar"); }
inline rt::Object* switcherBarIconForDisplayIdentifier(rt::Object* bottomBar, rt::Object* displayID) {
    static const rt::Message<rt::Object*(rt::Object*)> msg("_iconForDisplayIdentifier:");
    return msg(bottomBar, displayID);
}
// The switcher's map from icons to the icon views that show them there.
inline rt::Object* switcherIconViewMap() {
    static const ClassMessage<rt::Object*()> msg("switcherMap");
    return msg(tandro::classes().SBIconViewMap);
}
inline rt::Object* iconViewForIcon(rt::Object* map, rt::Object* icon) {
    static const rt::Message<rt::Object*(rt::Object*)> msg("iconViewForIcon:");
    return msg(map, icon);
}
// Closes the app of a switcher icon view, as its close box would.
inline void switcherCloseBoxTapped(rt::Object* iconView) {
    static const rt::Message<void(rt::Object*)> msg("iconCloseBoxTapped:");
    msg(switcherController(), iconView);
}

// ---- Icons and icon views ----

// Whether this SpringBoard has an icon view class to make column icons from.
inline bool hasIconViews() { return tandro::classes().SBIconView != nullptr; }

// A new icon view of SpringBoard's default size (`initWithDefaultSize`), or null without the class.
inline rt::Ref<rt::Object> newIconView() {
    static const rt::Message<rt::Object*()> initWithDefaultSize("initWithDefaultSize");
    rt::Class* cls = tandro::classes().SBIconView;
    rt::Ref<rt::Object> made = cls ? cls->alloc() : nullptr;
    initWithDefaultSize(made.get());
    return made;
}
inline rt::Object* iconViewIcon(rt::Object* iconView) {
    static const rt::Message<rt::Object*()> msg("icon");
    return msg(iconView);
}
inline void setIconViewIcon(rt::Object* iconView, rt::Object* icon) {
    static const rt::Message<void(rt::Object*)> msg("setIcon:");
    msg(iconView, icon);
}
// The receiver of an icon view's taps and holds.
inline rt::Object* iconViewDelegate(rt::Object* iconView) {
    static const rt::Message<rt::Object*()> msg("delegate");
    return msg(iconView);
}
inline void setIconViewDelegate(rt::Object* iconView, rt::Object* delegate) {
    static const rt::Message<void(rt::Object*)> msg("setDelegate:");
    msg(iconView, delegate);
}
// The name shown under an icon (a string object).
inline rt::Object* iconDisplayName(rt::Object* icon) {
    static const rt::Message<rt::Object*()> msg("displayName");
    return msg(icon);
}

// ---- Lock-screen views and the switcher's volume slider ----

inline rt::Ref<rt::Object> newAwayDateView(CGRect frame) {
    return newViewOfClass(tandro::classes().SBAwayDateView, frame);
}
inline rt::Ref<rt::Object> newAwayMediaControlsView(CGRect frame) {
    return newViewOfClass(tandro::classes().SBAwayMediaControlsView, frame);
}
// A slider of the class start-up chose for this system; it sets the system volume itself.
inline rt::Ref<rt::Object> newSwitcherVolumeSlider(CGRect frame) {
    return newViewOfClass(SBSwitcherVolumeSliderClass, frame);
}
// The media controls' volume view and route button (instance variables `_volumeView` and
// `_iPhoneRouteButtonVolumeView`); null where they have none.
inline rt::Object* mediaControlsVolumeView(rt::Object* mediaControls) {
    return rt::objectIvar(mediaControls, "_volumeView");
}
inline rt::Object* mediaControlsRouteButtonVolumeView(rt::Object* mediaControls) {
    return rt::objectIvar(mediaControls, "_iPhoneRouteButtonVolumeView");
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
    static const ClassMessage<rt::Object*()> shared("sharedBrightnessController");
    static const rt::Message<void(float, BOOL)> msg("_setBrightnessLevel:showHUD:");
    msg(shared(tandro::classes().SBBrightnessController), level, showHUD);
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
