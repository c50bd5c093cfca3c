// The controller's life and its panel states: the shared instance, the registration with
// Activator, the listener callbacks, the dismissal decision and the teardown.

#include "controller/Selectors.h"
#include "controller/Tandro.h"
#include "controller/Release.h"
#include "host/SpringBoard.h"
#include "host/Toolkit.h"

#include "activator/LAActivator.h"

#include <utility>

namespace {

// Set once by +sharedInstance; never released while the process runs.
Tandro* gSharedController = nullptr;

// The library is unloaded only after its process has ended; the controller (and whatever panel or
// torch session it still holds) goes with it rather than being stranded behind unmapped code.
struct ControllerAtUnload {
    ~ControllerAtUnload() {
        if (Tandro* controller = std::exchange(gSharedController, nullptr)) controller->release();
    }
} gControllerAtUnload;

constexpr const char* kListenerName = "rv.tandro";

void markHandled(rt::Object* event) {
    if (auto* e = rt::cast<LAEvent>(event)) e->setHandled(YES);
}

}  // namespace

Tandro::Tandro() = default;

Tandro::~Tandro() {
    // The views go in this order, which differs from tearDownPanel's on purpose: here the column's
    // array goes before the column, there the column goes before its array. Both orders are part of
    // the controller's contract, not an accident to tidy up. An object's end is observable (a view
    // going may call into SpringBoard or back into the controller, and sees whatever has gone before
    // it), and the order decides what it finds and which holder the column's icon views end with:
    // the column here, the array at a teardown. ControllerTest pins each order; keep them apart.
    // A capture session still held is released with the remaining members rather than leaking with
    // the controller.
    tandro::release(_window);
    tandro::release(_icons);
    tandro::release(_iconScrollView);
    tandro::release(_volumeSlider);
    tandro::release(_brightnessSlider);
    tandro::release(_volumeImage);
    tandro::release(_brightnessImage);
    tandro::release(_dateView);
    tandro::release(_nowPlayingAlbumView);
    tandro::release(_mediaControlsView);
    tandro::release(_controlsScrollView);
    tandro::release(_flashButton);
    tandro::release(_lockButton);
    tandro::release(_nowPlayingLabel);
}

Tandro* Tandro::sharedInstance() {
    rt::Synchronized lock(classObject());
    if (!gSharedController) gSharedController = rt::makeAs<Tandro>(classObject()).leak();
    return gSharedController;
}

void Tandro::load() {
    rt::AutoreleasePool pool;
    Tandro* controller = sharedInstance();
    LAActivator::sharedInstance()->registerListenerForName(controller, kListenerName);
    static const rt::Message<void(BOOL)> setOpenMsg(tandro::selector::setOpen);
    setOpenMsg(controller, NO);
}

BOOL Tandro::isOpen() { return open; }
void Tandro::setOpen(BOOL value) { open = value; }
rt::Object* Tandro::nowPlayingLabel() { return _nowPlayingLabel.get(); }
rt::Object* Tandro::nowPlayingAlbumView() { return _nowPlayingAlbumView.get(); }

namespace {
BOOL dismissAnimated(Tandro* self) {
    static const rt::Message<BOOL(BOOL)> msg(tandro::selector::dismissWithAnimation);
    return msg(self, YES);
}
}  // namespace

void Tandro::activatorReceiveEvent(rt::Object* activator, rt::Object* event) {
    if (!dismissAnimated(this) && !animating) openPanel();
    markHandled(event);
}

void Tandro::activatorReceiveDeactivateEvent(rt::Object* activator, rt::Object* event) {
    BOOL dismissed = dismissAnimated(this);
    if (dismissed || animating) markHandled(event);
}

void Tandro::activatorAbortEvent(rt::Object* activator, rt::Object* event) { dismissAnimated(this); }

void Tandro::activatorOtherListenerDidHandleEvent(rt::Object* activator, rt::Object* event) {
    dismissAnimated(this);
}

void Tandro::doubleTapBackground() { dismissAnimated(this); }

BOOL Tandro::dismissWithAnimation(BOOL animated) {
    if (!animated) {
        tearDownPanel();
        return YES;
    }
    if (!_window || animating) return NO;
    startClosingAnimation();
    return YES;
}

void Tandro::tearDownPanel() {
    animating = NO;
    open = NO;
    host::notifyResumeActive(host::frontMostApplication(), host::kOverlayReason);
    // Each field is null before its object goes, so a view whose teardown calls back into the
    // controller finds the panel already gone. The column goes before its array here, unlike in the
    // destructor; the two orders differ on purpose (see there).
    tandro::release(_window);
    tandro::release(_iconScrollView);
    tandro::release(_icons);
    tandro::release(_volumeSlider);
    tandro::release(_brightnessSlider);
    tandro::release(_volumeImage);
    tandro::release(_brightnessImage);
    tandro::release(_dateView);
    tandro::release(_nowPlayingAlbumView);
    tandro::release(_mediaControlsView);
    tandro::release(_controlsScrollView);
    tandro::release(_flashButton);
    tandro::release(_lockButton);
    tandro::release(_nowPlayingLabel);
}
