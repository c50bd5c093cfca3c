// The controller's class as the runtime sees it: "Tandro", a subclass of NSObject, registered while
// the library's image loads (so the runtime sends it +load once the load has finished), with every
// operation under its selector and every field under its own name.

#include "controller/Tandro.h"
#include "controller/Selectors.h"
#include "host/Toolkit.h"

namespace {

namespace selector = tandro::selector;

// Builds the runtime class "Tandro" under rt::Object's class with a factory that makes native
// Tandro objects, then attaches every class method, instance method and field before returning it.
// Only classObject calls it, through a function-local static, so within one initialisation the
// class is populated before anyone else can see it.
rt::Class* registerTandroClass() {
    rt::Class* cls = rt::Class::create("Tandro", rt::Object::classObject(), rt::nativeFactory<Tandro>());

    // Class methods are captureless lambdas; the unary plus turns each into a plain function
    // pointer taking the class and selector first, and each forwards to the static member of the
    // same operation.
    rt::addClassMethod(cls, selector::load, +[](rt::Class*, rt::SEL) { Tandro::load(); });
    rt::addClassMethod(cls, selector::sharedInstance,
                       +[](rt::Class*, rt::SEL) -> rt::Object* { return Tandro::sharedInstance(); });
    // The int argument is passed through unchanged, so an icon height of 0 or a negative height
    // reaches numberOfIconsPerPage as it is.
    rt::addClassMethod(cls, selector::numberOfIconsPerPage,
                       +[](rt::Class*, rt::SEL, int iconHeight) -> unsigned {
                           return Tandro::numberOfIconsPerPage(iconHeight);
                       });

    // Instance methods are bound by member pointer under the names from Selectors.h, so a control
    // or completion wired by selector reaches whichever definition of the member was linked,
    // including the weak fallbacks.
    rt::addMethod<&Tandro::isOpen>(cls, selector::isOpen);
    rt::addMethod<&Tandro::setOpen>(cls, selector::setOpen);
    rt::addMethod<&Tandro::nowPlayingLabel>(cls, selector::nowPlayingLabel);
    rt::addMethod<&Tandro::nowPlayingAlbumView>(cls, selector::nowPlayingAlbumView);
    rt::addMethod<&Tandro::activatorReceiveEvent>(cls, selector::activatorReceiveEvent);
    rt::addMethod<&Tandro::activatorReceiveDeactivateEvent>(cls, selector::activatorReceiveDeactivateEvent);
    rt::addMethod<&Tandro::activatorAbortEvent>(cls, selector::activatorAbortEvent);
    rt::addMethod<&Tandro::activatorOtherListenerDidHandleEvent>(cls, selector::activatorOtherListenerDidHandleEvent);
    rt::addMethod<&Tandro::dismissWithAnimation>(cls, selector::dismissWithAnimation);
    rt::addMethod<&Tandro::doubleTapBackground>(cls, selector::doubleTapBackground);
    rt::addMethod<&Tandro::layoutSubviews>(cls, selector::layoutSubviews);
    rt::addMethod<&Tandro::killApp>(cls, selector::killApp);
    rt::addMethod<&Tandro::killAllApps>(cls, selector::killAllApps);
    rt::addMethod<&Tandro::flashOn>(cls, selector::flashOn);
    rt::addMethod<&Tandro::flashOff>(cls, selector::flashOff);
    rt::addMethod<&Tandro::toggleLock>(cls, selector::toggleLock);
    rt::addMethod<&Tandro::brightnessSliderChanged>(cls, selector::brightnessSliderChanged);
    rt::addMethod<&Tandro::launchNowPlayingApp>(cls, selector::launchNowPlayingApp);
    rt::addMethod<&Tandro::scrollViewDidEndDecelerating>(cls, selector::scrollViewDidEndDecelerating);

    // Field names are literals here rather than entries from Selectors.h; each must equal the
    // member's own name, because the system finds the fields by instance-variable name.
    rt::addIvar<&Tandro::_window>(cls, "_window");
    rt::addIvar<&Tandro::_icons>(cls, "_icons");
    rt::addIvar<&Tandro::_iconScrollView>(cls, "_iconScrollView");
    rt::addIvar<&Tandro::_iconsPerPage>(cls, "_iconsPerPage");
    rt::addIvar<&Tandro::_controlsScrollView>(cls, "_controlsScrollView");
    rt::addIvar<&Tandro::_volumeSlider>(cls, "_volumeSlider");
    rt::addIvar<&Tandro::_brightnessSlider>(cls, "_brightnessSlider");
    rt::addIvar<&Tandro::_volumeImage>(cls, "_volumeImage");
    rt::addIvar<&Tandro::_brightnessImage>(cls, "_brightnessImage");
    rt::addIvar<&Tandro::_flashButton>(cls, "_flashButton");
    rt::addIvar<&Tandro::_flashSession>(cls, "_flashSession");
    rt::addIvar<&Tandro::_lockButton>(cls, "_lockButton");
    rt::addIvar<&Tandro::_dateView>(cls, "_dateView");
    rt::addIvar<&Tandro::_nowPlayingAlbumView>(cls, "_nowPlayingAlbumView");
    rt::addIvar<&Tandro::_mediaControlsView>(cls, "_mediaControlsView");
    rt::addIvar<&Tandro::_nowPlayingLabel>(cls, "_nowPlayingLabel");
    // The two flags are registered too, so reading the "open" instance variable sees the same byte
    // that isOpen returns and setOpen writes.
    rt::addIvar<&Tandro::animating>(cls, "animating");
    rt::addIvar<&Tandro::open>(cls, "open");
    return cls;
}

// Registered by the image's static initialisation, so the loader attributes the class to it.
rt::Class* const gRegisteredAtLoad = Tandro::classObject();

}  // namespace

// Returns the same class on every call; C++ runs the static's initialiser once even under
// concurrent first calls, and sharedInstance locks on this object.
rt::Class* Tandro::classObject() {
    static rt::Class* cls = registerTandroClass();
    return cls;
}
