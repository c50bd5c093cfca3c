// The controller's class as the runtime sees it: "Tandro", a subclass of NSObject, registered while
// the library's image loads (so the runtime sends it +load once the load has finished), with every
// operation under its selector and every field under its own name.

#include "controller/Tandro.h"
#include "host/Toolkit.h"

namespace {

rt::Class* registerTandroClass() {
    rt::Class* cls = rt::Class::create("Tandro", rt::Object::classObject(), rt::nativeFactory<Tandro>());

    rt::addClassMethod(cls, "load", +[](rt::Class*, rt::SEL) { Tandro::load(); });
    rt::addClassMethod(cls, "sharedInstance",
                       +[](rt::Class*, rt::SEL) -> rt::Object* { return Tandro::sharedInstance(); });
    rt::addClassMethod(cls, "numberOfIconsPerPage:",
                       +[](rt::Class*, rt::SEL, int iconHeight) -> unsigned {
                           return Tandro::numberOfIconsPerPage(iconHeight);
                       });

    rt::addMethod<&Tandro::isOpen>(cls, "isOpen");
    rt::addMethod<&Tandro::setOpen>(cls, "setOpen:");
    rt::addMethod<&Tandro::nowPlayingLabel>(cls, "nowPlayingLabel");
    rt::addMethod<&Tandro::nowPlayingAlbumView>(cls, "nowPlayingAlbumView");
    rt::addMethod<&Tandro::activatorReceiveEvent>(cls, "activator:receiveEvent:");
    rt::addMethod<&Tandro::activatorReceiveDeactivateEvent>(cls, "activator:receiveDeactivateEvent:");
    rt::addMethod<&Tandro::activatorAbortEvent>(cls, "activator:abortEvent:");
    rt::addMethod<&Tandro::activatorOtherListenerDidHandleEvent>(cls, "activator:otherListenerDidHandleEvent:");
    rt::addMethod<&Tandro::dismissWithAnimation>(cls, "dismissWithAnimation:");
    rt::addMethod<&Tandro::doubleTapBackground>(cls, "doubleTapBackground");
    rt::addMethod<&Tandro::layoutSubviews>(cls, "layoutSubviews");
    rt::addMethod<&Tandro::killApp>(cls, "killApp:");
    rt::addMethod<&Tandro::killAllApps>(cls, "killAllApps");
    rt::addMethod<&Tandro::flashOn>(cls, "flashOn");
    rt::addMethod<&Tandro::flashOff>(cls, "flashOff");
    rt::addMethod<&Tandro::toggleLock>(cls, "toggleLock");
    rt::addMethod<&Tandro::brightnessSliderChanged>(cls, "brightnessSliderChanged:");
    rt::addMethod<&Tandro::launchNowPlayingApp>(cls, "launchNowPlayingApp");
    rt::addMethod<&Tandro::scrollViewDidEndDecelerating>(cls, "scrollViewDidEndDecelerating:");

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
    rt::addIvar<&Tandro::animating>(cls, "animating");
    rt::addIvar<&Tandro::open>(cls, "open");
    return cls;
}

// Registered by the image's static initialisation, so the loader attributes the class to it.
rt::Class* const gRegisteredAtLoad = Tandro::classObject();

}  // namespace

rt::Class* Tandro::classObject() {
    static rt::Class* cls = registerTandroClass();
    return cls;
}
