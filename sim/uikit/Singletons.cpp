/*
 * Keeps the toolkit's shared screen, device and application for the current boot, each made on its
 * first request, so a new boot starts with fresh ones. The application can be replaced through
 * setSharedApplication, and the runtime methods added here forward to its virtual queries, so a
 * subclass's answers reach callers that go by selector. configureScreen and configureDevice set up
 * the shared screen and device, making them first when needed.
 */
#include "uikit/Registry.h"
#include "uikit/UIApplication.h"
#include "uikit/UIDevice.h"
#include "uikit/UIScreen.h"

#include "platform/Process.h"

#include <algorithm>

namespace {

struct Singletons {
    rt::Ref<UIScreen> screen;
    rt::Ref<UIDevice> device;
    rt::Ref<UIApplication> application;
};
platform::PerBoot<Singletons> perBoot;
Singletons& singletons() { return *perBoot; }

// Each runtime implementation forwards to a virtual query, so a subclass's override answers calls
// made by selector.
rt::Object* frontMost(rt::Object* self, rt::SEL) {
    return static_cast<UIApplication*>(self)->_accessibilityFrontMostApplication();
}
rt::Object* nowPlaying(rt::Object* self, rt::SEL) { return static_cast<UIApplication*>(self)->nowPlayingApp(); }
float backlight(rt::Object* self, rt::SEL) { return static_cast<UIApplication*>(self)->currentBacklightLevel(); }
rt::Object* sharedApplicationMethod(rt::Class*, rt::SEL) { return UIApplication::sharedApplication(); }

}  // namespace

void uikit::detail::registerApplicationMethods() {
    // The queries SpringBoard's subclass answers, reachable by selector as on the platform.
    rt::Class* cls = UIApplication::classObject();
    rt::addMethod(cls, "_accessibilityFrontMostApplication", &frontMost);
    rt::addMethod(cls, "nowPlayingApp", &nowPlaying);
    rt::addMethod(cls, "currentBacklightLevel", &backlight);
    rt::addClassMethod(cls, "sharedApplication", &sharedApplicationMethod);
}

UIScreen* UIScreen::mainScreen() {
    auto& s = singletons();
    // The screen is made on first use and then kept for the rest of the boot.
    if (!s.screen) s.screen = rt::make<UIScreen>();
    return s.screen.get();
}

void UIScreen::setBrightness(CGFloat b) { brightness_ = std::clamp<CGFloat>(b, 0, 1); }

UIDevice* UIDevice::currentDevice() {
    auto& s = singletons();
    if (!s.device) s.device = rt::make<UIDevice>();
    return s.device.get();
}

UIApplication* UIApplication::sharedApplication() {
    auto& s = singletons();
    if (!s.application) s.application = rt::make<UIApplication>();
    return s.application.get();
}

// Replaces the shared application; a null reference lets the next sharedApplication call make a
// plain one.
void UIApplication::setSharedApplication(rt::Ref<UIApplication> app) {
    singletons().application = std::move(app);
}

namespace uikit {

// Goes through mainScreen, so the screen is made first if nothing has asked for it yet.
void configureScreen(CGSize size, CGFloat scale) { UIScreen::mainScreen()->setGeometry(size, scale); }

void configureDevice(std::string systemVersion, std::string model) {
    UIDevice* d = UIDevice::currentDevice();
    d->systemVersion_ = std::move(systemVersion);
    d->model_ = std::move(model);
}

}  // namespace uikit
