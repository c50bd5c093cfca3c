// The quick controls of the pane, worked with fingers on the simulated screen: the hold-to-light
// torch, the rotation lock, the brightness slider, the now-playing art and the media controls'
// paging rule.

#include "support/SystemFixture.h"

#include "foundation/Foundation.h"
#include "avfoundation/AVFoundation.h"
#include "springboard/SBAwayViews.h"
#include "springboard/SBControllers.h"
#include "springboard/SpringBoard.h"
#include "uikit/TouchInput.h"
#include "uikit/UIKit.h"

#include <cmath>
#include <limits>

namespace {

using tandro_test::PanelState;
using tandro_test::SystemFixture;

constexpr const char* kRotationOpen = "/Library/Application Support/tandro/RotationOpen.png";
constexpr const char* kRotationClosed = "/Library/Application Support/tandro/RotationClosed.png";
constexpr const char* kDefaultArtwork = "/Library/Application Support/tandro/Default-NowPlaying.png";

// Counted by name: every record of the class, whoever registered it.
int64_t liveSessions() { return rt::liveInstancesNamed("AVCaptureSession"); }

class ControlsTest : public SystemFixture {
protected:
    static CGPoint centerOnScreen(rt::Object* object) {
        auto* view = rt::cast<UIView>(object);
        EXPECT_NE(view, nullptr);
        if (!view) return {};
        CGRect f = view->presentationFrameOnScreen();
        return CGPointMake(f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2);
    }
    static UIScrollView* pane() { return rt::cast<UIScrollView>(field("_controlsScrollView")); }
    // Opens the panel and shows the pane's second page, where the torch and lock buttons are.
    static void openOnSecondPage() {
        openAndSettle();
        ASSERT_EQ(panelState(), PanelState::Open);
        ASSERT_NE(pane(), nullptr);
        pane()->setContentOffset(CGPointMake(220, 0));
    }
    static AVCaptureDevice* camera() { return AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo); }
    static std::vector<std::string> torchLog() {
        std::vector<std::string> out;
        for (const auto& e : log("torch.mode")) out.push_back(e.detail);
        return out;
    }
    static UIImage* lockPicture() {
        auto* button = rt::cast<UIButton>(field("_lockButton"));
        return button ? button->backgroundImageForState(UIControlStateNormal) : nullptr;
    }
    static std::string source(UIImage* image) { return image ? image->source() : "(none)"; }

    device::BootOptions withTorch(std::optional<device::TorchState> torch, const char* profile = "iPhone 4S") {
        auto o = defaultOptions();
        o.profile = profile;
        o.torch = torch;
        return o;
    }
};

// ---- Torch ----

TEST_F(ControlsTest, HoldingTheTorchButtonLightsItUntilReleasedInsideOrOutside) {
    for (bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "released inside" : "released outside");
        boot(withTorch(device::TorchState::Off));
        openOnSecondPage();
        int64_t sessions = liveSessions();
        CGPoint button = centerOnScreen(field("_flashButton"));
        // The camera calls in their order: the torch changes while the device is locked for
        // configuration; the session starts only once the device is unlocked again, and stops only
        // after the torch is off.
        std::vector<std::string> calls;
        platform::setEventObserver([&calls](const platform::Event& e) {
            if (e.kind != "torch.mode" && e.kind != "capture.start" && e.kind != "capture.stop") return;
            std::string entry = e.detail.empty() ? e.kind : e.kind + " " + e.detail;
            calls.push_back(entry + (camera()->isLockedForConfiguration() ? " (locked)" : ""));
        });

        uikit::touch::press(button);
        EXPECT_EQ(camera()->torchMode(), AVCaptureTorchModeOn);
        auto* session = rt::cast<AVCaptureSession>(field("_flashSession"));
        ASSERT_NE(session, nullptr);
        EXPECT_TRUE(session->isRunning());
        EXPECT_FALSE(session->isConfiguring());
        EXPECT_FALSE(camera()->isLockedForConfiguration());

        if (inside) {
            uikit::touch::release(true);
        } else {
            // A finger that slides off the button inside the pane is taken by the pane's scrolling
            // (a cancel, not a release); the button's own release outside is what it reports then.
            uikit::touch::cancel();
            ASSERT_EQ(camera()->torchMode(), AVCaptureTorchModeOn);
            rt::cast<UIControl>(field("_flashButton"))->sendActionsForControlEvents(UIControlEventTouchUpOutside);
        }
        EXPECT_EQ(camera()->torchMode(), AVCaptureTorchModeOff);
        EXPECT_EQ(field("_flashSession"), nullptr);
        EXPECT_EQ(liveSessions(), sessions);
        EXPECT_FALSE(camera()->isLockedForConfiguration());
        EXPECT_EQ(torchLog(), (std::vector<std::string>{"on", "off"}));
        platform::setEventObserver(nullptr);
        EXPECT_EQ(calls, (std::vector<std::string>{"torch.mode on (locked)", "capture.start",
                                                    "torch.mode off (locked)", "capture.stop"}));
    }
}

TEST_F(ControlsTest, TorchStartingStates) {
    struct Case {
        const char* name;
        const char* profile;
        std::optional<device::TorchState> torch;
        std::vector<std::string> log;  // torch changes over a press and a release
    };
    const Case cases[] = {
        {"no video device", "iPhone 4S", device::TorchState::None, {}},
        {"camera without a torch", "iPod touch (4th generation)", std::nullopt, {}},
        {"lit by something else", "iPhone 4S", device::TorchState::On, {"off"}},
        {"automatic", "iPhone 4S", device::TorchState::Auto, {"off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot(withTorch(c.torch, c.profile));
        openOnSecondPage();
        clearLog();
        CGPoint button = centerOnScreen(field("_flashButton"));
        uikit::touch::press(button);
        EXPECT_EQ(field("_flashSession"), nullptr);
        EXPECT_EQ(count("capture.start"), 0u);
        uikit::touch::release(true);
        EXPECT_EQ(field("_flashSession"), nullptr);
        EXPECT_EQ(torchLog(), c.log);
        if (camera()) {
            EXPECT_FALSE(camera()->isLockedForConfiguration());
        }
    }
}

TEST_F(ControlsTest, ACancelledTouchLeavesTheTorchLitUntilTheNextRelease) {
    boot(withTorch(device::TorchState::Off));
    openOnSecondPage();
    int64_t sessions = liveSessions();
    CGPoint button = centerOnScreen(field("_flashButton"));

    uikit::touch::press(button);
    uikit::touch::cancel();
    EXPECT_EQ(camera()->torchMode(), AVCaptureTorchModeOn);
    rt::Object* held = field("_flashSession");
    ASSERT_NE(held, nullptr);

    // The next press finds the torch on and does nothing; its release puts it out and ends the
    // session the first press started.
    uikit::touch::press(button);
    EXPECT_EQ(field("_flashSession"), held);
    EXPECT_EQ(liveSessions(), sessions + 1);
    uikit::touch::release(true);
    EXPECT_EQ(camera()->torchMode(), AVCaptureTorchModeOff);
    EXPECT_EQ(field("_flashSession"), nullptr);
    EXPECT_EQ(liveSessions(), sessions);
}

// The torch can go out without a release (another app took the camera). The session of the first
// press must not be stranded when the next press starts a new one.
TEST_F(ControlsTest, ANewPressDoesNotStrandTheSessionStillHeld) {
    boot(withTorch(device::TorchState::Off));
    openOnSecondPage();
    int64_t sessions = liveSessions();
    send("flashOn");
    ASSERT_NE(field("_flashSession"), nullptr);
    camera()->forceTorchMode(AVCaptureTorchModeOff);

    clearLog();
    send("flashOn");
    EXPECT_EQ(camera()->torchMode(), AVCaptureTorchModeOn);
    EXPECT_EQ(liveSessions(), sessions + 1);
    EXPECT_EQ(count("capture.stop"), 1u);  // the old one, stopped as it goes
    auto* session = rt::cast<AVCaptureSession>(field("_flashSession"));
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->isRunning());

    send("flashOff");
    EXPECT_EQ(liveSessions(), sessions);
}

TEST_F(ControlsTest, TheTorchOutlivesThePanel) {
    boot(withTorch(device::TorchState::Off));
    openOnSecondPage();
    uikit::touch::press(centerOnScreen(field("_flashButton")));
    rt::Object* held = field("_flashSession");
    ASSERT_NE(held, nullptr);
    // Locking takes the panel (and the button) away; the torch stays lit and its session held.
    SBAwayController::sharedAwayController()->pressLockButton();
    uikit::touch::cancel();
    EXPECT_EQ(panelState(), PanelState::Closed);
    EXPECT_EQ(field("_flashSession"), held);
    EXPECT_EQ(camera()->torchMode(), AVCaptureTorchModeOn);
    // Once there is a panel again, a press and release end it.
    SBAwayController::sharedAwayController()->unlock();
    for (const auto& a : uikit::alertsOnScreen()) a.alert->dismissWithClickedButtonIndexAnimated(0, NO);
    openOnSecondPage();
    CGPoint button = centerOnScreen(field("_flashButton"));
    uikit::touch::press(button);
    uikit::touch::release(true);
    EXPECT_EQ(camera()->torchMode(), AVCaptureTorchModeOff);
    EXPECT_EQ(field("_flashSession"), nullptr);
}

// ---- Rotation lock ----

TEST_F(ControlsTest, TheLockButtonTogglesSpringBoardsLockAndShowsIt) {
    for (bool lockedAtBoot : {false, true}) {
        SCOPED_TRACE(lockedAtBoot ? "locked at boot" : "unlocked at boot");
        auto o = defaultOptions();
        o.orientationLocked = lockedAtBoot;
        boot(o);
        openOnSecondPage();
        auto* manager = SBOrientationLockManager::sharedInstance();
        EXPECT_EQ(source(lockPicture()), lockedAtBoot ? kRotationClosed : kRotationOpen);
        CGPoint button = centerOnScreen(field("_lockButton"));

        uikit::touch::tap(button);
        EXPECT_EQ(manager->isLocked(), lockedAtBoot ? NO : YES);
        EXPECT_EQ(source(lockPicture()), lockedAtBoot ? kRotationOpen : kRotationClosed);
        uikit::touch::tap(button);
        EXPECT_EQ(manager->isLocked(), lockedAtBoot ? YES : NO);
        EXPECT_EQ(source(lockPicture()), lockedAtBoot ? kRotationClosed : kRotationOpen);
    }
}

TEST_F(ControlsTest, TheLockButtonFollowsSpringBoardNotItsPicture) {
    boot();
    openOnSecondPage();
    auto* manager = SBOrientationLockManager::sharedInstance();
    ASSERT_EQ(source(lockPicture()), kRotationOpen);
    manager->lock();  // changed elsewhere while the panel is open
    EXPECT_EQ(source(lockPicture()), kRotationOpen);
    uikit::touch::tap(centerOnScreen(field("_lockButton")));
    EXPECT_EQ(manager->isLocked(), NO);
    EXPECT_EQ(source(lockPicture()), kRotationOpen);

    // The picture is read from its file at every tap: without the file the button shows nothing.
    std::filesystem::rename(hostPath(kRotationClosed), hostPath("/RotationClosed.moved"));
    uikit::touch::tap(centerOnScreen(field("_lockButton")));
    EXPECT_EQ(manager->isLocked(), YES);
    EXPECT_EQ(lockPicture(), nullptr);
    std::filesystem::rename(hostPath("/RotationClosed.moved"), hostPath(kRotationClosed));
}

TEST_F(ControlsTest, WithoutTheLockManagerTheLockReadsAsOff) {
    auto o = defaultOptions();
    o.removeClasses = {"SBOrientationLockManager"};
    boot(o);
    openOnSecondPage();
    clearLog();
    send("toggleLock");
    EXPECT_EQ(source(lockPicture()), kRotationClosed);
    EXPECT_EQ(count("orientation.lock"), 0u);
    EXPECT_EQ(count("orientation.unlock"), 0u);
}

// ---- Brightness ----

TEST_F(ControlsTest, BrightnessSliderSetsTheLevelUnchangedWithTheIndicatorByVersion) {
    const std::pair<const char*, bool> versions[] = {{"5.0", true}, {"5.1", true}, {"6.0", true}, {"6.1", false}};
    const float levels[] = {0.0f, 1.0f, 0.123456789f, 0.5f, 0.999999f};
    for (const auto& [version, hud] : versions) {
        SCOPED_TRACE(version);
        auto o = defaultOptions();
        o.systemVersion = version;
        boot(o);
        openAndSettle();
        auto* slider = rt::cast<UISlider>(field("_brightnessSlider"));
        ASSERT_NE(slider, nullptr);
        auto* brightness = SBBrightnessController::sharedBrightnessController();
        for (float level : levels) {
            clearLog();
            slider->setValue(level);
            slider->sendActionsForControlEvents(UIControlEventValueChanged);
            EXPECT_EQ(brightness->level(), level);
            EXPECT_EQ(brightness->hudShowing(), hud);
            EXPECT_EQ(count("brightness.set"), 1u);
        }
    }
}

// The slider opens at the level the system keeps: the screen's brightness on 6.0 and later, the
// backlight level of the application on 5.x. The two are set apart here so the source shows.
TEST_F(ControlsTest, TheBrightnessSliderOpensAtTheLevelItsSystemKeeps) {
    const std::pair<const char*, float> cases[] = {
        {"5.0", 0.7f}, {"5.1.1", 0.7f}, {"6.0", 0.2f}, {"6.1", 0.2f}, {"4.3.5", 0.2f}};
    for (const auto& [version, expected] : cases) {
        SCOPED_TRACE(version);
        auto o = defaultOptions();
        o.systemVersion = version;
        boot(o);
        UIScreen::mainScreen()->setBrightness(0.2);
        ASSERT_NE(SpringBoard::shared(), nullptr);
        SpringBoard::shared()->setBacklightLevel(0.7f);
        gesture();
        auto* slider = rt::cast<UISlider>(field("_brightnessSlider"));
        ASSERT_NE(slider, nullptr);
        EXPECT_FLOAT_EQ(slider->value(), expected);
    }
}

TEST_F(ControlsTest, DraggingTheBrightnessThumbSetsTheLevelOnEveryChange) {
    boot();
    openAndSettle();
    auto* slider = rt::cast<UISlider>(field("_brightnessSlider"));
    ASSERT_NE(slider, nullptr);
    clearLog();
    CGRect f = slider->presentationFrameOnScreen();
    CGPoint thumb = CGPointMake(f.origin.x + f.size.width * slider->value(), f.origin.y + f.size.height / 2);
    uikit::touch::drag(thumb, -f.size.width, 0, 0.5, 8);
    EXPECT_GE(count("brightness.set"), 2u);
    EXPECT_EQ(SBBrightnessController::sharedBrightnessController()->level(), slider->value());
}

TEST_F(ControlsTest, WithoutTheBrightnessControllerTheSliderChangesNothing) {
    auto o = defaultOptions();
    o.removeClasses = {"SBBrightnessController"};
    boot(o);
    openAndSettle();
    auto* slider = rt::cast<UISlider>(field("_brightnessSlider"));
    ASSERT_NE(slider, nullptr);
    clearLog();
    slider->setValue(0.9f);
    slider->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(count("brightness.set"), 0u);
}

// ---- Now playing ----

TEST_F(ControlsTest, ArtAndTitleFollowTheNowPlayingInformation) {
    struct Case {
        const char* name;
        std::optional<device::NowPlayingSpec> info;
        std::string picture;  // the source the album view shows, "(none)" for no picture
        std::string title;
    };
    auto playing = [](std::optional<std::string> title, bool artwork, std::vector<uint8_t> data = {}) {
        device::NowPlayingSpec s;
        s.app = "com.apple.mobileipod";
        s.title = std::move(title);
        s.artwork = artwork;
        s.artworkData = std::move(data);
        return s;
    };
    const Case cases[] = {
        {"artwork and title", playing("Song", true, tandro_test::tinyPng()), "data", "Song"},
        {"no artwork", playing("Song", false), kDefaultArtwork, "Song"},
        {"no title", playing(std::nullopt, true, tandro_test::tinyPng()), "data", ""},
        {"artwork that does not decode", playing("Song", true, {1, 2, 3, 4}), "(none)", "Song"},
        {"nothing known", std::nullopt, kDefaultArtwork, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto o = defaultOptions();
        o.apps.push_back({"com.apple.mobileipod", ""});
        o.nowPlaying = c.info;
        boot(o);
        openAndSettle();
        auto* album = rt::cast<UIImageView>(send<rt::Object*>("nowPlayingAlbumView"));
        auto* label = rt::cast<UILabel>(send<rt::Object*>("nowPlayingLabel"));
        ASSERT_NE(album, nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(album, field("_nowPlayingAlbumView"));
        EXPECT_EQ(source(album->image()), c.picture);
        EXPECT_EQ(label->text(), c.title);
    }
}

TEST_F(ControlsTest, TappingTheArtOpensThePlayingApp) {
    auto playing = [](bool withApp) {
        auto o = defaultOptions();
        o.apps.push_back({"com.apple.mobileipod", ""});
        device::NowPlayingSpec s;
        s.app = withApp ? "com.apple.mobileipod" : "";
        s.title = "Song";
        o.nowPlaying = s;
        return o;
    };

    // With an app playing: the closing has begun when the app comes to the front.
    boot(playing(true));
    openAndSettle();
    std::vector<PanelState> atActivation;
    platform::setEventObserver([&](const platform::Event& e) {
        if (e.kind == "app.activated") atActivation.push_back(panelState());
    });
    uikit::touch::tap(centerOnScreen(field("_nowPlayingAlbumView")));
    platform::setEventObserver(nullptr);
    ASSERT_EQ(atActivation.size(), 1u);
    EXPECT_EQ(atActivation[0], PanelState::Animating);
    EXPECT_EQ(log("app.activated").at(0).detail, "com.apple.mobileipod");
    settle();
    EXPECT_EQ(panelState(), PanelState::Closed);

    // Nothing playing: the tap does nothing.
    boot(playing(false));
    openAndSettle();
    clearLog();
    uikit::touch::tap(centerOnScreen(field("_nowPlayingAlbumView")));
    settle();
    EXPECT_EQ(panelState(), PanelState::Open);
    EXPECT_EQ(count("app.activated"), 0u);

    // Two fingers on the art dismiss the panel and launch nothing.
    boot(playing(true));
    openAndSettle();
    clearLog();
    uikit::touch::tap(centerOnScreen(field("_nowPlayingAlbumView")), 2);
    settle();
    EXPECT_EQ(panelState(), PanelState::Closed);
    EXPECT_EQ(count("app.activated"), 0u);
}

TEST_F(ControlsTest, MediaControlsTakeTouchesOnlyOnThePanesFirstPage) {
    boot();
    openAndSettle();
    auto* controls = rt::cast<UIView>(field("_mediaControlsView"));
    ASSERT_NE(controls, nullptr);
    ASSERT_NE(pane(), nullptr);
    EXPECT_TRUE(controls->isUserInteractionEnabled());

    // Paging with a finger: flick left to the second page, then back.
    CGRect f = pane()->presentationFrameOnScreen();
    // Below the art and the media controls, above the sliders: the pane's own empty space.
    CGPoint start = CGPointMake(f.origin.x + f.size.width - 10, f.origin.y + 280);
    uikit::touch::drag(start, -150, 0, 0.15, 6);
    settle();
    ASSERT_EQ(pane()->contentOffset().x, 220);
    EXPECT_FALSE(controls->isUserInteractionEnabled());
    uikit::touch::drag(CGPointMake(f.origin.x + 10, start.y), 150, 0, 0.15, 6);
    settle();
    ASSERT_EQ(pane()->contentOffset().x, 0);
    EXPECT_TRUE(controls->isUserInteractionEnabled());

    // The rule on the offset itself, odd values included.
    const std::pair<double, bool> offsets[] = {{0, true},   {220, false}, {0.5, false},
                                               {-30, true}, {std::numeric_limits<double>::quiet_NaN(), true}};
    for (const auto& [x, enabled] : offsets) {
        SCOPED_TRACE(x);
        rt::Ref<UIScrollView> scroll = rt::make<UIScrollView>(CGRectMake(0, 0, 220, 380));
        scroll->setBounds(CGRectMake(x, 0, 220, 380));
        controls->setUserInteractionEnabled(enabled ? NO : YES);
        send("scrollViewDidEndDecelerating:", static_cast<rt::Object*>(scroll.get()));
        EXPECT_EQ(controls->isUserInteractionEnabled() == YES, enabled);
    }
}

}  // namespace
