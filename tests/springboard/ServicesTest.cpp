// SpringBoard's shared controllers and lock-screen views, and hooks installed over its methods.

#include "Support.h"

#include "coregraphics/CGContext.h"
#include "foundation/NSData.h"
#include "foundation/NSDictionary.h"
#include "platform/Clock.h"
#include "springboard/SBAppSwitcherController.h"
#include "springboard/SBAwayViews.h"
#include "springboard/SBControllers.h"
#include "springboard/SBIcon.h"
#include "springboard/SpringBoard.h"
#include "substrate/Substrate.h"
#include "uikit/TouchInput.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

using springboard_test::phoneOn;

namespace {

// The fixture builds objects the way library code would: by class name and selector, not through
// typed C++ calls.
class Services : public springboard_test::SpringBoardTest {
protected:
    // This returns null when the class is unknown. The reference from alloc keeps the object
    // alive, and init must return that same object.
    static rt::Ref<rt::Object> allocInit(const char* cls, CGRect frame) {
        rt::Class* c = rt::getClass(cls);
        if (!c) return nullptr;
        rt::Ref<rt::Object> made = c->alloc();
        rt::Object* self = rt::send<rt::Object*>(made.get(), rt::sel("initWithFrame:"), frame);
        EXPECT_EQ(self, made.get()) << cls;
        return made;
    }
};

TEST_F(Services, BrightnessSetsTheScreenAndTheBacklightAndSaysWhetherTheIndicatorShowed) {
    boot(phoneOn("6.0"));
    rt::Object* brightness = shared("SBBrightnessController", "sharedBrightnessController");
    ASSERT_NE(brightness, nullptr);
    // Levels are clamped to 0..1, so 1.5 becomes 1.0 and -0.2 becomes 0.0. The log shows the
    // clamped level to three decimals with the HUD flag.
    struct Case { float level; BOOL hud; float expected; const char* logged; };
    for (const Case& c : {Case{0.25f, YES, 0.25f, "0.250 hud YES"}, Case{0.8f, NO, 0.8f, "0.800 hud NO"},
                          Case{1.5f, YES, 1.0f, "1.000 hud YES"}, Case{-0.2f, NO, 0.0f, "0.000 hud NO"}}) {
        // Events are cleared per case so details() sees only this call's log.
        platform::clearEvents();
        rt::send<void>(brightness, rt::sel("_setBrightnessLevel:showHUD:"), c.level, c.hud);
        EXPECT_FLOAT_EQ(UIScreen::mainScreen()->brightness(), c.expected);
        EXPECT_FLOAT_EQ(rt::send<float>(application(), rt::sel("currentBacklightLevel")), c.expected);
        EXPECT_EQ(details("brightness.set"), (std::vector<std::string>{c.logged}));
    }
}

TEST_F(Services, TheBootsBrightnessAndRotationLockAreWhatSpringBoardReports) {
    device::BootOptions o = phoneOn("5.1");
    o.brightness = 0.3f;
    o.orientationLocked = true;
    boot(o);
    EXPECT_FLOAT_EQ(rt::send<float>(application(), rt::sel("currentBacklightLevel")), 0.3f);
    EXPECT_FLOAT_EQ(UIScreen::mainScreen()->brightness(), 0.3f);
    // Brightness and rotation lock set at boot produce no events; only the later lock and unlock
    // calls log one each.
    EXPECT_TRUE(platform::events().empty()) << "setting up the device is not an event";

    rt::Object* manager = shared("SBOrientationLockManager");
    EXPECT_EQ(rt::send<BOOL>(manager, rt::sel("isLocked")), YES);
    rt::send<void>(manager, rt::sel("unlock"));
    EXPECT_EQ(rt::send<BOOL>(manager, rt::sel("isLocked")), NO);
    rt::send<void>(manager, rt::sel("lock"));
    EXPECT_EQ(rt::send<BOOL>(manager, rt::sel("isLocked")), YES);
    EXPECT_EQ(platform::eventsOfKind("orientation.unlock").size(), 1u);
    EXPECT_EQ(platform::eventsOfKind("orientation.lock").size(), 1u);
}

TEST_F(Services, NowPlayingInformationHoldsWhatIsKnown) {
    struct Case {
        const char* what;
        std::optional<device::NowPlayingSpec> playing;
        bool info, title, artwork;
        const char* app;
    };
    // An info dictionary exists whenever a now-playing spec was given, even with neither title nor
    // artwork. nowPlayingApp is null when the spec's app is empty.
    const Case cases[] = {
        {"nothing playing", std::nullopt, false, false, false, nullptr},
        {"title and art", device::NowPlayingSpec{"com.apple.Music", "Blue", true, {}, true}, true, true, true, "com.apple.Music"},
        {"title only", device::NowPlayingSpec{"com.apple.Music", "Blue", false, {}, true}, true, true, false, "com.apple.Music"},
        {"art only", device::NowPlayingSpec{"com.apple.mobileipod", std::nullopt, true, {}, true}, true, false, true, "com.apple.mobileipod"},
        {"no app", device::NowPlayingSpec{"", "Radio", false, {}, true}, true, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device::BootOptions o = phoneOn("6.0");
        o.nowPlaying = c.playing;
        boot(o);
        auto* info = rt::cast<NSDictionary>(rt::send<rt::Object*>(shared("SBMediaController"), rt::sel("_nowPlayingInfo")));
        EXPECT_EQ(info != nullptr, c.info);
        if (info) {
            EXPECT_EQ(info->objectForKey("title") != nullptr, c.title);
            auto* art = rt::cast<NSData>(info->objectForKey("artworkData"));
            EXPECT_EQ(art != nullptr, c.artwork);
            if (art) {
                EXPECT_NE(UIImage::imageWithData(art), nullptr) << "the artwork is a picture";
            }
        }
        rt::Object* playing = rt::send<rt::Object*>(application(), rt::sel("nowPlayingApp"));
        // Both sides become text, with "<null>" standing for no app, so the null case compares
        // strings.
        EXPECT_EQ(c.app ? identifierOf(playing) : "<null>", c.app ? c.app : "<null>");
    }
}

TEST_F(Services, TheSwitchersActivationBringsAnAppToTheFront) {
    device::BootOptions o = phoneOn("6.0");
    o.nowPlaying = device::NowPlayingSpec{"com.apple.Music", "Blue", true, {}, true};
    boot(o);
    rt::Object* music = rt::send<rt::Object*>(application(), rt::sel("nowPlayingApp"));
    rt::send<void>(shared("SBUIController"), rt::sel("activateApplicationFromSwitcher:"), music);
    EXPECT_EQ(rt::send<rt::Object*>(application(), rt::sel("_accessibilityFrontMostApplication")), music);
    EXPECT_EQ(details("app.activated"), (std::vector<std::string>{"com.apple.Music"}));
    // A null app leaves the front app unchanged.
    rt::send<void>(shared("SBUIController"), rt::sel("activateApplicationFromSwitcher:"), static_cast<rt::Object*>(nullptr));
    EXPECT_EQ(rt::send<rt::Object*>(application(), rt::sel("_accessibilityFrontMostApplication")), music);
}

TEST_F(Services, TheMediaControlsWorkThePlayerAndExposeTheViewsTheSystemHides) {
    device::BootOptions o = phoneOn("6.0");
    o.nowPlaying = device::NowPlayingSpec{"com.apple.Music", "Blue", true, {}, false};
    boot(o);
    // The negative x is kept exactly as given in the frame.
    rt::Ref<rt::Object> controls = allocInit("SBAwayMediaControlsView", CGRect{{-41, 220}, {320, 50}});
    ASSERT_TRUE(controls);
    EXPECT_EQ(static_cast<UIView*>(controls.get())->frame(), (CGRect{{-41, 220}, {320, 50}}));
    // The inner views are read from instance variables by name, and each must be a subview of the
    // controls.
    for (const char* ivar : {"_volumeView", "_iPhoneRouteButtonVolumeView"}) {
        auto* inner = rt::cast<UIView>(rt::objectIvar(controls.get(), ivar));
        ASSERT_NE(inner, nullptr) << ivar;
        EXPECT_EQ(inner->superview(), controls.get()) << ivar;
    }
    auto* view = static_cast<SBAwayMediaControlsView*>(controls.get());
    view->playPauseButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    view->nextButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    view->previousButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Play/pause logs the player's state after the toggle. Paused at boot, it logs "playing".
    EXPECT_EQ(details("media.playpause"), (std::vector<std::string>{"playing"}));
    EXPECT_EQ(platform::eventsOfKind("media.next").size(), 1u);
    EXPECT_EQ(platform::eventsOfKind("media.previous").size(), 1u);
}

// Without a title, the play/pause button shows a glyph drawn from the player's state the controls
// hold: a triangle while paused, two bars (a gap in the middle) while playing.
TEST_F(Services, TheMediaControlsDrawThePlayersStateTheyHold) {
    device::BootOptions o = phoneOn("6.0");
    o.nowPlaying = device::NowPlayingSpec{"com.apple.Music", "Blue", true, {}, false};
    boot(o);
    rt::Ref<rt::Object> controls = allocInit("SBAwayMediaControlsView", CGRect{{0, 0}, {320, 50}});
    auto* view = static_cast<SBAwayMediaControlsView*>(controls.get());
    ASSERT_NE(view, nullptr);
    view->playPauseButton()->setTitleForState("", UIControlStateNormal);
    // Each call draws the whole view into a fresh 320x50 bitmap and reads the pixel at the
    // play/pause button's centre.
    auto middleOfPlayPause = [&] {
        cg::Bitmap picture(320, 50);
        cg::Context ctx(picture);
        view->draw(ctx, view->bounds());
        const CGRect b = view->playPauseButton()->frame();
        return picture.at(int(CGRectGetMidX(b)), int(CGRectGetMidY(b)));
    };
    EXPECT_FALSE(view->showsPlaying());
    // The top byte of that pixel is near full where the play triangle covers the centre.
    EXPECT_GE(middleOfPlayPause() >> 24, 0xF0u) << "the play triangle";
    SBMediaController::sharedInstance()->togglePlayPause();
    EXPECT_TRUE(view->showsPlaying());
    // While playing, the centre falls in the gap between the two bars, which is left as an
    // all-zero pixel.
    EXPECT_EQ(middleOfPlayPause(), 0u) << "between the pause bars";
}

// The simulated clock starts at 10:00 on Tuesday, May 14. Adding 3h 5m 59s gives 13:05:59, shown
// on a 12-hour clock without seconds as "1:05". Adding 14h more reaches 3:05 the next day.
TEST_F(Services, TheDateViewShowsTheSimulatedWallClock) {
    boot(phoneOn("6.0"));
    rt::Ref<rt::Object> date = allocInit("SBAwayDateView", CGRect{{20, -100}, {200, 100}});
    ASSERT_TRUE(date);
    auto* view = static_cast<SBAwayDateView*>(date.get());
    EXPECT_EQ(view->timeText(), "10:00");
    EXPECT_EQ(view->dateText(), "Tuesday, May 14");
    platform::advance(3 * 3600 + 5 * 60 + 59);
    EXPECT_EQ(view->timeText(), "1:05");
    platform::advance(14 * 3600);
    EXPECT_EQ(view->dateText(), "Wednesday, May 15");
}

TEST_F(Services, TheSwitcherVolumeSliderShowsAndSetsTheSystemVolume) {
    // The slider's class name differs by version: SBAppSwitcherVolumeSlider on 6.0,
    // SBSwitcherVolumeSlider on 5.0.
    for (auto [version, cls] : {std::pair{"6.0", "SBAppSwitcherVolumeSlider"}, std::pair{"5.0", "SBSwitcherVolumeSlider"}}) {
        SCOPED_TRACE(version);
        device::BootOptions o = phoneOn(version);
        o.volume = 0.25f;
        boot(o);
        rt::Ref<rt::Object> made = allocInit(cls, CGRect{{-245, 390}, {225, 23}});
        auto* slider = rt::cast<UISlider>(made.get());
        ASSERT_NE(slider, nullptr);
        EXPECT_FLOAT_EQ(slider->value(), 0.25f);
        EXPECT_NE(slider->thumbImageForState(UIControlStateNormal), nullptr);
        EXPECT_NE(slider->minimumTrackImageForState(UIControlStateNormal), nullptr);
        EXPECT_NE(slider->maximumTrackImageForState(UIControlStateNormal), nullptr);
        // setValue alone sets no volume. Sending ValueChanged is what makes the slider set the
        // system volume.
        slider->setValue(0.75f);
        slider->sendActionsForControlEvents(UIControlEventValueChanged);
        EXPECT_EQ(details("volume.set"), (std::vector<std::string>{"0.750"}));
        EXPECT_FLOAT_EQ(SBMediaController::sharedInstance()->volume(), 0.75f);
    }
}

// ---- Hooks: whatever a library installs over SpringBoard's methods is what SpringBoard runs ----

template <class Tag, class R, class... A>
struct Recorder {
    // Each Tag gives a separate instantiation with its own original, so two hooks with the same
    // signature do not share one.
    static inline rt::InstanceImp<R, A...> original = nullptr;
    static R replacement(rt::Object* self, rt::SEL sel, A... args) {
        // The hook event is logged before the original runs, so it comes before every effect of
        // SpringBoard's own code.
        platform::logEvent("hook", sel->name);
        return original(self, sel, args...);
    }
    static void install(const char* cls, const char* selector) {
        // original is reset first, so the assertion catches an install that did not hand back the
        // old implementation.
        original = nullptr;
        MSHookMessageEx(rt::getClass(cls), rt::sel(selector), &replacement, &original);
        ASSERT_NE(original, nullptr) << cls << " " << selector;
    }
};

// "hook <selector>" followed by SpringBoard's own effect, in that order.
std::vector<std::string> hookAndEffects(const std::vector<std::string>& kinds) {
    // Events keep their log order. Every hook event is kept, while other events are kept only if
    // their kind is in kinds.
    std::vector<std::string> out;
    for (const auto& e : platform::events()) {
        if (e.kind == "hook") out.push_back("hook " + e.detail);
        else if (std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end()) out.push_back(e.kind);
    }
    return out;
}

// Empty tag types that only tell the Recorder instantiations apart.
struct LockTag {};
struct UnlockTag {};
struct NowPlayingTag {};
struct LongPressTag {};
struct LaunchTag {};
struct LaunchedTag {};

TEST_F(Services, SpringBoardRunsTheHooksALibraryInstalledAndTheyReachItsOwnCode) {
    boot(phoneOn("6.0"));
    Recorder<LockTag, void>::install("SBAwayController", "lock");
    Recorder<UnlockTag, void>::install("SBAwayController", "_sendToDeviceLockOwnerDeviceUnlockSucceeded");
    Recorder<NowPlayingTag, void, rt::Object*>::install("SBMediaController", "setNowPlayingInfo:");

    SBAwayController* away = SBAwayController::sharedAwayController();
    away->pressLockButton();
    EXPECT_TRUE(away->isLocked());
    away->unlock();
    EXPECT_FALSE(away->isLocked());
    // The info dictionary goes in through changeNowPlayingInfo, and the hooked setNowPlayingInfo:
    // must still be reached and store it.
    auto info = NSDictionary::dictionaryWithObjectsAndKeys({{rt::make<NSString>("Red").get(), "title"}});
    SBMediaController::sharedInstance()->changeNowPlayingInfo(info.get());
    EXPECT_EQ(SBMediaController::sharedInstance()->_nowPlayingInfo(), info.get());

    EXPECT_EQ(hookAndEffects({"device.locked", "device.unlocked", "nowplaying.changed"}),
              (std::vector<std::string>{"hook lock", "device.locked",
                                        "hook _sendToDeviceLockOwnerDeviceUnlockSucceeded", "device.unlocked",
                                        "hook setNowPlayingInfo:", "nowplaying.changed"}));
}

// On 6.0 a tap launches through SBApplicationIcon launchFromViewSwitcher. On 5.1 it goes through
// SBAppSwitcherController applicationLaunched:. The long press has the same method on both.
TEST_F(Services, TheSwitchersTapAndHoldGoThroughTheHookableMethodsOfTheirVersion) {
    for (const char* version : {"6.0", "5.1"}) {
        SCOPED_TRACE(version);
        boot(phoneOn(version));
        const bool six = std::string(version) == "6.0";
        Recorder<LongPressTag, void, rt::Object*>::install("SBAppSwitcherController", "iconHandleLongPress:");
        if (six) Recorder<LaunchTag, void>::install("SBApplicationIcon", "launchFromViewSwitcher");
        else Recorder<LaunchedTag, void, rt::Object*>::install("SBAppSwitcherController", "applicationLaunched:");

        rt::Object* switcher = shared("SBAppSwitcherController");
        // The icon views are reloaded first, so the Mail icon view exists before it is looked up.
        rt::send<void>(switcher, rt::sel("_reloadIconViewsAndShowFirstPage:"), BOOL{NO});
        auto* mail = static_cast<SBAppSwitcherController*>(switcher)->iconViewForIdentifier("com.apple.mobilemail");
        ASSERT_NE(mail, nullptr);
        // The Mail view is put at (100,100) in a new visible window. On this profile its icon view
        // is 60x62, so a touch at (130,130) lands inside it.
        auto window = rt::make<UIWindow>(UIScreen::mainScreen()->bounds());
        mail->setFrame(CGRect{{100, 100}, mail->frame().size});
        window->addSubview(mail);
        window->makeKeyAndVisible();
        // Events are cleared so the comparison sees only the hold and the tap.
        platform::clearEvents();

        // A one-second hold triggers the long press and its close boxes, and the following tap
        // launches the app.
        uikit::touch::hold(CGPoint{130, 130}, 1.0);
        uikit::touch::tap(CGPoint{130, 130});
        const std::string launchHook = six ? "hook launchFromViewSwitcher" : "hook applicationLaunched:";
        EXPECT_EQ(hookAndEffects({"switcher.closeboxes", "app.launched"}),
                  (std::vector<std::string>{"hook iconHandleLongPress:", "switcher.closeboxes", launchHook, "app.launched"}));
    }
}

}  // namespace
