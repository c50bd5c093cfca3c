#pragma once
// A fixture for tests that drive the real Tandro.dylib the way the platform does: it lays out a
// device root from the build's package tree, boots a simulated SpringBoard that loads the library,
// and reaches the controller only through the runtime (class by name, selectors, instance variables
// by name), Activator deliveries, the virtual clock and the event log.

#include "activator/LAActivator.h"
#include "device/Device.h"
#include "platform/Clock.h"
#include "platform/EventLog.h"
#include "runtime/Runtime.h"
#include "springboard/SBControllers.h"
#include "uikit/UIAlertView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tandro_test {

inline constexpr const char* kListener = "rv.tandro";

// A complete 2 × 2 PNG picture, for now-playing artwork and the like.
inline const std::vector<uint8_t>& tinyPng() {
    static const std::vector<uint8_t> bytes = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00,
        0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x19,
        0x60, 0x0c, 0x00, 0x47, 0xca, 0x07, 0xf9, 0x67, 0x59, 0x6e, 0xb7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
        0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return bytes;
}

// The panel's state as its fields tell it. Opening and Closing look alike (both animating).
enum class PanelState { Closed, Open, Animating, Inconsistent };

inline const char* stateName(PanelState s) {
    switch (s) {
        case PanelState::Closed: return "Closed";
        case PanelState::Open: return "Open";
        case PanelState::Animating: return "Animating";
        case PanelState::Inconsistent: return "Inconsistent";
    }
    return "?";
}
inline std::ostream& operator<<(std::ostream& os, PanelState s) { return os << stateName(s); }

class SystemFixture : public ::testing::Test {
protected:
    void TearDown() override { shutdown(); }

public:
    // Options for a boot: an iPhone 4S on 6.0 with a few running apps, Safari in front.
    static device::BootOptions defaultOptions() {
        device::BootOptions o;
        o.profile = "iPhone 4S";
        o.systemVersion = "6.0";
        o.apps = {{"com.apple.mobilesafari", ""}, {"com.apple.mobilemail", ""}, {"com.apple.MobileSMS", ""}};
        o.frontApp = "com.apple.mobilesafari";
        return o;
    }

    // Boots a device (ending any earlier one first). The root defaults to a fresh copy of the
    // package tree, shared by the boots of one test so files written by one boot are seen by the
    // next, as on a device that restarts.
    device::Device& boot(device::BootOptions options = defaultOptions()) {
        shutdown();
        if (options.root.empty()) options.root = root().path();
        device_ = std::make_unique<device::Device>(std::move(options));
        return *device_;
    }

    void shutdown() { device_.reset(); }

    device::Device& device() { return *device_; }

    device::TemporaryRoot& root() {
        if (!root_) root_.emplace();
        return *root_;
    }
    // Host path of a device path below the root.
    std::filesystem::path hostPath(std::string_view devicePath) { return root() / devicePath; }

    // ---- The controller, through the runtime ----
    static rt::Class* controllerClass() { return rt::getClass("Tandro"); }
    static rt::Object* controller() {
        return rt::sendClass<rt::Object*>(controllerClass(), rt::sel("sharedInstance"));
    }
    static rt::Object* field(std::string_view name) { return rt::objectIvar(controller(), name); }
    static std::optional<signed char> byteField(std::string_view name) {
        return rt::readIvar<signed char>(controller(), name);
    }
    static bool isOpen() { return byteField("open").value_or(-1) == 1; }
    static bool isAnimating() { return byteField("animating").value_or(-1) == 1; }
    static PanelState panelState() {
        bool o = isOpen(), a = isAnimating(), w = field("_window") != nullptr;
        if (!o && !a && !w) return PanelState::Closed;
        if (o && !a && w) return PanelState::Open;
        if (o && a && w) return PanelState::Animating;
        return PanelState::Inconsistent;
    }
    static std::optional<unsigned> iconsPerPage() { return rt::readIvar<unsigned>(controller(), "_iconsPerPage"); }

    // Sends a message to the controller: `send<BOOL>("dismissWithAnimation:", BOOL{YES})`.
    template <class R = void, class... A>
    static R send(std::string_view selector, A... args) {
        return rt::send<R>(controller(), rt::sel(selector), args...);
    }

    // The view fields the teardown releases, in its order.
    static const std::vector<std::string>& viewFields() {
        static const std::vector<std::string> names = {
            "_window", "_iconScrollView", "_icons", "_volumeSlider", "_brightnessSlider",
            "_volumeImage", "_brightnessImage", "_dateView", "_nowPlayingAlbumView",
            "_mediaControlsView", "_controlsScrollView", "_flashButton", "_lockButton",
            "_nowPlayingLabel"};
        return names;
    }

    // ---- Activator ----
    static LAActivator* activator() { return LAActivator::sharedInstance(); }
    static rt::Ref<LAEvent> gesture() { return activator()->sendEvent(kListener); }
    static rt::Ref<LAEvent> deactivate() { return activator()->sendDeactivateEvent(kListener); }
    static rt::Ref<LAEvent> abortEvent() { return activator()->sendAbortEvent(kListener); }
    static rt::Ref<LAEvent> otherListenerHandled() { return activator()->sendOtherListenerDidHandleEvent(kListener); }

    // ---- Clock and log ----
    static void advance(double seconds) { platform::advance(seconds); }
    // Long enough for any opening or closing animation of the panel to finish.
    static void settle() { platform::advance(5.0); }
    static std::vector<platform::Event> log(const std::string& kind) { return platform::eventsOfKind(kind); }
    static size_t count(const std::string& kind) { return platform::eventsOfKind(kind).size(); }
    static void clearLog() { platform::clearEvents(); }

    // Opens the panel with a gesture and lets the opening animation finish.
    static void openAndSettle() {
        gesture();
        settle();
    }

    // A successful unlock after a lock; returns how many alerts it put on screen.
    static size_t unlock() {
        size_t before = uikit::alertsOnScreen().size();
        SBAwayController::sharedAwayController()->pressLockButton();
        SBAwayController::sharedAwayController()->unlock();
        return uikit::alertsOnScreen().size() - before;
    }
    static void dismissAlerts() {
        for (const auto& alert : uikit::alertsOnScreen()) alert.alert->dismissWithClickedButtonIndexAnimated(0, NO);
    }

private:
    std::optional<device::TemporaryRoot> root_;
    std::unique_ptr<device::Device> device_;
};

}  // namespace tandro_test
