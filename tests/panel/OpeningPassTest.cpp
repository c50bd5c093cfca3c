// The opening pass as SpringBoard sees it: the hand-over from the front app before the switcher is
// read, the window and the controls at their resting frames on every kind of device and system,
// the panel still opening when SpringBoard lacks some of its classes, and the gestures wired on the
// window, the date view and the album art.

#include "panel/PanelFixture.h"

#include "springboard/SpringBoard.h"

#include <algorithm>

namespace {

using tandro_test::PanelState;
using tandro_test::PanelTest;

class OpeningPassTest : public PanelTest {};

// Returns the position of the first event of that kind, or events.size() when there is none, which
// is why callers check the result against the size before indexing.
size_t indexOf(const std::vector<platform::Event>& events, const std::string& kind) {
    auto it = std::find_if(events.begin(), events.end(), [&](const platform::Event& e) { return e.kind == kind; });
    return size_t(it - events.begin());
}

// Opening from an app, in order: the front app resigns, the switcher reloads, and the column is
// read after Safari has become the switcher's top app, so of the three apps only Mail and Messages
// show.
TEST_F(OpeningPassTest, FrontAppResignsBeforeTheSwitcherIsReadAndResumesAtTeardown) {
    boot();  // Safari in front of Mail and Messages
    // Empties the event log, so every count below sees only what the gesture caused, not what
    // booting logged.
    clearLog();
    auto event = gesture();
    EXPECT_TRUE(event->isHandled());

    // Taken after the gesture has run; resign and reload below are positions in this one list.
    const auto& events = platform::events();
    size_t resign = indexOf(events, "app.resign");
    size_t reload = indexOf(events, "switcher.reload");
    // ASSERT rather than EXPECT, because a missing event gives events.size() and events[resign]
    // would then read past the end.
    ASSERT_LT(resign, events.size());
    ASSERT_LT(reload, events.size());
    EXPECT_LT(resign, reload);
    // The detail carries the bundle id and the reason, and the resume at teardown must carry the
    // same string.
    EXPECT_EQ(events[resign].detail, "com.apple.mobilesafari reason 2");
    // Exactly one resign: a second would mean the opening path hands the app over twice.
    EXPECT_EQ(count("app.resign"), 1u);
    // Reloaded without showing its first page: the switcher itself stays where it was.
    EXPECT_EQ(details("switcher.reload"), std::vector<std::string>{"3 apps"});

    // The switcher was read after the front app became its top app: the column leaves it out.
    ASSERT_EQ(iconCount(), 2u);
    // Compares display names, so the check holds whichever order the two remaining icons take.
    for (size_t i = 0; i < iconCount(); ++i) EXPECT_NE(nameOf(icons()->objectAtIndex(i)), "Safari");

    UIWindow* w = window();
    ASSERT_NE(w, nullptr);
    // The window covers the whole screen of the default profile, 320 by 480, with no offset.
    EXPECT_EQ(w->frame(), CGRectMake(0, 0, 320, 480));
    EXPECT_EQ(w->windowLevel(), 9999.0);
    EXPECT_TRUE(w->isKeyWindow());
    EXPECT_TRUE(w->isVisible());

    // Lets the opening finish; an open, idle panel must still keep the app resigned.
    settle();
    EXPECT_EQ(count("app.resume"), 0u);
    send<BOOL>("dismissWithAnimation:", BOOL{YES});
    settle();
    // The resume repeats the resign's detail, so the same app comes back for the same reason.
    EXPECT_EQ(details("app.resume"), std::vector<std::string>{"com.apple.mobilesafari reason 2"});
    EXPECT_EQ(panelState(), PanelState::Closed);
}

TEST_F(OpeningPassTest, FromTheHomeScreenNothingResignsAndTheSwitcherHasNoTopApp) {
    // withApps clears the front app, so the gesture starts from the home screen.
    boot(withApps(3));
    clearLog();
    gesture();
    EXPECT_EQ(count("app.resign"), 0u);
    // The switcher is still reloaded once, even with nothing to resign.
    EXPECT_EQ(count("switcher.reload"), 1u);
    // With no top app to leave out, all three apps are in the column, against two when Safari was
    // in front.
    EXPECT_EQ(iconCount(), 3u);
}

// One row per device and system pair; every CGRect is the expected frame at creation, before any
// animation runs.
struct FrameCase {
    const char* profile;
    const char* version;
    CGRect pane, volumeSlider, brightnessSlider, volumeImage, brightnessImage, media;
};

// Frames at creation, before any animation moves a view (translations leave frames alone).
TEST_F(OpeningPassTest, ControlsStartAtTheirRestingFramesForEachDeviceAndSystem) {
    // At x = -220 and 220 wide, the phone pane ends exactly at x = 0, fully left of the screen
    // until the opening moves it.
    const CGRect phonePane = CGRectMake(-220, 100, 220, 380);
    const CGRect media = CGRectMake(-41, 220, 320, 50);
    // Used only by the iPhone 5 on 6.1 row; every other row shares `media`.
    const CGRect laterMedia = CGRectMake(-3, 180, 250, 50);
    // The iPhone 5 rows put the sliders 88 points lower than the 4S rows (478 against 390). On 5.0
    // the brightness slider is 211 wide at -231; on later systems it is 217 wide at -234.
    const FrameCase cases[] = {
        {"iPhone 4S", "5.0", phonePane, CGRectMake(-245, 390, 225, 23), CGRectMake(-231, 420, 211, 23),
         CGRectMake(-20, 392, 20, 20), CGRectMake(-20, 422, 20, 20), media},
        {"iPhone 4S", "5.1.1", phonePane, CGRectMake(-245, 390, 225, 23), CGRectMake(-234, 420, 217, 23),
         CGRectMake(-20, 392, 20, 20), CGRectMake(-20, 422, 20, 20), media},
        {"iPhone 5", "6.0", phonePane, CGRectMake(-245, 478, 225, 23), CGRectMake(-234, 508, 217, 23),
         CGRectMake(-20, 480, 20, 20), CGRectMake(-20, 510, 20, 20), media},
        {"iPhone 5", "6.1", phonePane, CGRectMake(-245, 478, 225, 23), CGRectMake(-234, 508, 217, 23),
         CGRectMake(-20, 480, 20, 20), CGRectMake(-20, 510, 20, 20), laterMedia},
        // A pad re-centres the pane inside the screen and widens both sliders to the left.
        {"iPad 2", "5.0", CGRectMake(10, 322, 220, 380), CGRectMake(-345, 934, 325, 23),
         CGRectMake(-331, 964, 311, 23), CGRectMake(-20, 936, 20, 20), CGRectMake(-20, 966, 20, 20), media},
        {"iPad mini", "6.0", CGRectMake(10, 322, 220, 380), CGRectMake(-345, 934, 325, 23),
         CGRectMake(-334, 964, 317, 23), CGRectMake(-20, 936, 20, 20), CGRectMake(-20, 966, 20, 20), media},
    };
    for (const FrameCase& c : cases) {
        // Names the profile and the version, so a failed frame points at its row.
        SCOPED_TRACE(std::string(c.profile) + " " + c.version);
        // Each row boots afresh, so frames from one device never carry over to the next.
        boot(withApps(2, c.profile, c.version));
        gesture();
        ASSERT_NE(pane(), nullptr);
        EXPECT_EQ(pane()->frame(), c.pane);
        // 440 is two pane widths of 220, at the pane's own height, so the pane holds two pages
        // side by side.
        EXPECT_EQ(pane()->contentSize(), CGSizeMake(440, 380));
        ASSERT_NE(view("_volumeSlider"), nullptr);
        EXPECT_EQ(view("_volumeSlider")->frame(), c.volumeSlider);
        EXPECT_EQ(view("_brightnessSlider")->frame(), c.brightnessSlider);
        EXPECT_EQ(view("_volumeImage")->frame(), c.volumeImage);
        EXPECT_EQ(view("_brightnessImage")->frame(), c.brightnessImage);
        ASSERT_NE(view("_dateView"), nullptr);
        // At y = -100 and 100 high, the date view ends exactly at the top edge, waiting above the
        // screen.
        EXPECT_EQ(view("_dateView")->frame(), CGRectMake(20, -100, 200, 100));
        EXPECT_EQ(view("_nowPlayingAlbumView")->frame(), CGRectMake(20, 0, 200, 200));
        // The label sits 5 points below the 200-point album art.
        EXPECT_EQ(view("_nowPlayingLabel")->frame(), CGRectMake(20, 205, 200, 20));
        ASSERT_NE(view("_mediaControlsView"), nullptr);
        EXPECT_EQ(view("_mediaControlsView")->frame(), c.media);
        // Both buttons start beyond x = 220, on the pane's second page; the flash button ends at
        // 440, the content's right edge.
        EXPECT_EQ(view("_flashButton")->frame(), CGRectMake(365, 0, 75, 75));
        EXPECT_EQ(view("_lockButton")->frame(), CGRectMake(250, 0, 75, 75));
        settle();
        // Checked again after settling: the opening must move views by transform, so their frames
        // keep the resting values.
        EXPECT_EQ(pane()->frame(), c.pane) << "the animation moved the frame instead of the transform";
    }
}

// Subviews are listed back to front, so the pane is at the bottom of the window and the column is
// on top of it.
TEST_F(OpeningPassTest, ViewsSitInTheirParentsInStackingOrder) {
    boot(withApps(2));
    gesture();
    UIWindow* w = window();
    std::vector<UIView*> inWindow;
    // Raw pointers, so the list compares by identity with what the accessors return.
    for (const auto& v : w->subviews()) inWindow.push_back(v.get());
    EXPECT_EQ(inWindow, (std::vector<UIView*>{pane(), view("_volumeSlider"), view("_brightnessSlider"),
                                              view("_volumeImage"), view("_brightnessImage"), view("_dateView"),
                                              column()}));
    std::vector<UIView*> inPane;
    for (const auto& v : pane()->subviews()) inPane.push_back(v.get());
    EXPECT_EQ(inPane, (std::vector<UIView*>{view("_nowPlayingAlbumView"), view("_nowPlayingLabel"),
                                            view("_mediaControlsView"), view("_flashButton"), view("_lockButton")}));
}

TEST_F(OpeningPassTest, ControlsAreWiredAndDressedAsSpringBoardsOwn) {
    // The orientation lock and the brightness are set before boot, so the lock picture and the
    // slider value below show that they were read.
    auto options = withApps(1);
    options.orientationLocked = true;
    options.brightness = 0.25f;
    boot(options);
    gesture();
    rt::Object* self = controller();

    // Casts the named field to UIControl and lists every target and action pair registered on it.
    auto actions = [](const char* name) { return rt::cast<UIControl>(field(name))->targetActions(); };
    // Matches target, selector and event mask exactly, so a wiring with extra event bits does not
    // count.
    auto wired = [&](const char* name, const char* selector, unsigned events) {
        for (const auto& ta : actions(name))
            if (ta.target == self && ta.action == rt::sel(selector) && ta.events == events) return true;
        return false;
    };
    EXPECT_TRUE(wired("_flashButton", "flashOn", 1));
    // The flash turns on for one event mask and off for another, so it stays lit only while held.
    EXPECT_TRUE(wired("_flashButton", "flashOff", 192));
    EXPECT_TRUE(wired("_lockButton", "toggleLock", 64));
    EXPECT_TRUE(wired("_brightnessSlider", "brightnessSliderChanged:", 4096));
    // The controller must appear as no target of the volume slider at all, whatever the selector.
    for (const auto& ta : actions("_volumeSlider"))
        EXPECT_NE(ta.target, self) << "the volume slider is SpringBoard's own to wire";
    // The controller is the pane's delegate, so it hears about the pane's scrolling.
    EXPECT_EQ(pane()->delegate(), self);
    // The pane turns by whole pages and stops hard at both ends.
    EXPECT_TRUE(pane()->isPagingEnabled());
    EXPECT_FALSE(pane()->bounces());

    auto* brightness = rt::cast<UISlider>(field("_brightnessSlider"));
    auto* volume = rt::cast<UISlider>(field("_volumeSlider"));
    // 0.25 is the brightness set in the options, read when the panel opened.
    EXPECT_FLOAT_EQ(brightness->value(), 0.25f);
    // Asserted non-null first, so two null images could not pass the equality checks that follow.
    ASSERT_NE(volume->thumbImageForState(UIControlStateNormal), nullptr);
    // Pointer equality: the brightness slider shows the volume slider's own thumb and track
    // images, not copies.
    EXPECT_EQ(brightness->thumbImageForState(UIControlStateNormal), volume->thumbImageForState(UIControlStateNormal));
    EXPECT_EQ(brightness->minimumTrackImageForState(UIControlStateNormal),
              volume->minimumTrackImageForState(UIControlStateNormal));
    EXPECT_EQ(brightness->maximumTrackImageForState(UIControlStateNormal),
              volume->maximumTrackImageForState(UIControlStateNormal));

    auto* lock = rt::cast<UIButton>(field("_lockButton"));
    ASSERT_NE(lock->backgroundImageForState(UIControlStateNormal), nullptr);
    // With the orientation locked at boot, the lock button starts on the closed-rotation picture.
    EXPECT_EQ(lock->backgroundImageForState(UIControlStateNormal)->source(),
              "/Library/Application Support/tandro/RotationClosed.png");
    auto* label = rt::cast<UILabel>(field("_nowPlayingLabel"));
    EXPECT_EQ(label->textAlignment(), 1);
    ASSERT_NE(label->textColor(), nullptr);
    EXPECT_EQ(label->textColor()->rgba(), (RGBA{1, 1, 1, 1}));
    ASSERT_NE(label->backgroundColor(), nullptr);
    // Only the alpha is checked: a background of any colour at alpha 0 is clear.
    EXPECT_EQ(label->backgroundColor()->alpha(), 0.0);
    ASSERT_NE(label->font(), nullptr);
    EXPECT_EQ(label->font()->pointSize(), 14.0);
    EXPECT_TRUE(label->font()->isBold());

    auto* media = view("_mediaControlsView");
    // Both inner views are read through the media view's instance variables and must exist and be
    // hidden.
    for (const char* inner : {"_volumeView", "_iPhoneRouteButtonVolumeView"}) {
        auto* v = rt::cast<UIView>(rt::objectIvar(media, inner));
        ASSERT_NE(v, nullptr) << inner;
        EXPECT_TRUE(v->isHidden()) << inner;
    }
    // Hiding the inner views leaves the media view itself taking touches.
    EXPECT_TRUE(media->isUserInteractionEnabled());
}

struct LevelCase {
    const char* version;
    float level;
};

// SpringBoard 5 keeps the brightness as the backlight's level, 6 on the screen. With the two set
// apart, the slider shows which one was read.
TEST_F(OpeningPassTest, BrightnessSliderStartsAtTheLevelThisSystemKeeps) {
    // Two distinct values, so the slider's value shows which source it read.
    const float backlight = 0.25f, screen = 0.75f;
    // Every 5.x row expects the backlight level and every 6.x row the screen level.
    const LevelCase cases[] = {{"5.0", backlight}, {"5.1.1", backlight}, {"6.0", screen}, {"6.1", screen}};
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.version);
        boot(withApps(1, "iPhone 4S", c.version));
        // Both levels are set after boot and before the gesture, so the slider reads them when the
        // panel opens.
        SpringBoard::shared()->setBacklightLevel(backlight);
        UIScreen::mainScreen()->setBrightness(screen);
        gesture();
        auto* slider = rt::cast<UISlider>(field("_brightnessSlider"));
        ASSERT_NE(slider, nullptr);
        EXPECT_FLOAT_EQ(slider->value(), c.level);
    }
}

struct PictureCase {
    const char* field;
    const char* source;
};

// The pictures come from fixed files, SpringBoard's own and the ones installed with the library; a
// wrong path shows nothing and fails nowhere else.
TEST_F(OpeningPassTest, ControlsShowThePicturesAtTheirPaths) {
    boot(withApps(1));
    gesture();
    const PictureCase cases[] = {
        {"_volumeImage", "/System/Library/CoreServices/SpringBoard.app/SwitcherVolumeIcon.png"},
        {"_brightnessImage", "/System/Library/CoreServices/SpringBoard.app/brightness.png"},
        {"_flashButton", "/Library/Application Support/tandro/flashlight.png"},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.field);
        // Stays null when the field is neither an image view nor a button, and the ASSERT below
        // then fails.
        UIImage* picture = nullptr;
        // An image view gives its image; a button gives its normal-state background image.
        if (auto* imageView = rt::cast<UIImageView>(field(c.field))) picture = imageView->image();
        if (auto* button = rt::cast<UIButton>(field(c.field))) picture = button->backgroundImageForState(UIControlStateNormal);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->source(), c.source);
    }
}

struct MissingClassCase {
    const char* version;
    std::vector<std::string> removed;
    std::vector<std::string> absentFields;
    size_t icons;
};

// SpringBoard builds differ; a class that is missing leaves its own views out and nothing else.
TEST_F(OpeningPassTest, MissingSpringBoardClassesLeaveOnlyTheirViewsOut) {
    // Dropping SBIconView, SBIconViewMap or SBAppSwitcherController loses the column and every
    // icon. The volume slider class is named differently on 5.1 and 6.0. Dropping the four
    // controllers in the last row leaves every view in place.
    const MissingClassCase cases[] = {
        {"6.0", {"SBAwayDateView"}, {"_dateView"}, 3},
        {"6.0", {"SBAwayMediaControlsView"}, {"_mediaControlsView"}, 3},
        {"6.0", {"SBAppSwitcherVolumeSlider"}, {"_volumeSlider"}, 3},
        {"5.1", {"SBSwitcherVolumeSlider"}, {"_volumeSlider"}, 3},
        {"6.0", {"SBIconView"}, {"_iconScrollView"}, 0},
        {"6.0", {"SBIconViewMap"}, {"_iconScrollView"}, 0},
        {"5.1", {"SBAppSwitcherController"}, {"_iconScrollView"}, 0},
        {"6.0", {"SBAppSwitcherController"}, {"_iconScrollView"}, 0},
        {"6.0", {"SBOrientationLockManager", "SBMediaController", "SBBrightnessController", "SBUIController"}, {}, 3},
    };
    for (const MissingClassCase& c : cases) {
        // For example "6.0 without SBAwayDateView", to name the row in a failure.
        std::string name = std::string(c.version) + " without";
        for (const auto& r : c.removed) name += " " + r;
        SCOPED_TRACE(name);
        auto options = withApps(3, "iPhone 4S", c.version);
        options.removeClasses = c.removed;
        boot(options);
        clearLog();
        EXPECT_TRUE(gesture()->isHandled());
        // Every view field is null exactly when its row lists it, and present otherwise.
        for (const std::string& f : viewFields()) {
            bool absent = std::find(c.absentFields.begin(), c.absentFields.end(), f) != c.absentFields.end();
            EXPECT_EQ(field(f) == nullptr, absent) << f;
        }
        EXPECT_EQ(iconCount(), c.icons);
        settle();
        // Even with a class missing, the panel finishes opening, closes, and closes no app.
        EXPECT_EQ(panelState(), PanelState::Open);
        send<BOOL>("dismissWithAnimation:", BOOL{YES});
        settle();
        EXPECT_EQ(panelState(), PanelState::Closed);
        EXPECT_EQ(count("app.closed"), 0u);
    }
}

TEST_F(OpeningPassTest, SwitchersOwnViewsAreNeverMovedWhenNoColumnViewCanBeMade) {
    auto options = withApps(3);
    options.removeClasses = {"SBIconView"};
    boot(options);
    // SBIconView is gone, so the column is never built, and both the icon count and the icons per
    // page stay 0.
    openAndSettle();
    EXPECT_EQ(iconCount(), 0u);
    EXPECT_EQ(iconsPerPage(), 0u);
    // The date view's hold has nothing to close.
    uikit::touch::hold(middleOnScreen(view("_dateView")), 0.7);
    settle();
    // Holding the date view would close every app in the column; with no column it closes nothing.
    EXPECT_EQ(count("app.closed"), 0u);
}

struct TwoFingerCase {
    const char* where;
    // A function, so the point is worked out after boot, once the views it reads exist.
    std::function<CGPoint()> point;
};

// The window's two-finger tap wins over the date view's hold and the album art's tap, both of
// which wait for it to fail.
TEST_F(OpeningPassTest, TwoFingerTapAnywhereDismissesWithoutFiringHoldOrAlbumTap) {
    const TwoFingerCase cases[] = {
        {"background", [] { return CGPointMake(230, 95); }},
        {"date view", [] { return middleOnScreen(view("_dateView")); }},
        {"album art", [] { return middleOnScreen(view("_nowPlayingAlbumView")); }},
    };
    for (const TwoFingerCase& c : cases) {
        SCOPED_TRACE(c.where);
        auto options = withApps(3);
        // Something is playing, so the album art has a tap of its own that must stay silent.
        options.nowPlaying = device::NowPlayingSpec{appId(1), std::string("Song"), true, {}, true};
        boot(options);
        openAndSettle();
        clearLog();
        const double t0 = platform::now();
        uikit::touch::tap(c.point(), 2);
        // Checked at once: the two-finger tap starts closing on the spot.
        EXPECT_EQ(panelState(), PanelState::Animating) << "the tap did not start the closing";
        // At 0.45 s after the tap the window still exists, so the closing animation is still
        // running.
        advanceTo(t0, 0.45);
        EXPECT_NE(field("_window"), nullptr);
        settle();
        EXPECT_EQ(panelState(), PanelState::Closed);
        // No app is closed, activated or launched, so the hold and the album tap never fired.
        EXPECT_EQ(count("app.closed"), 0u);
        EXPECT_EQ(count("app.activated"), 0u);
        EXPECT_EQ(count("app.launched"), 0u);
    }
}

TEST_F(OpeningPassTest, OneFingerTapOnTheAlbumArtStillOpensThePlayingApp) {
    auto options = withApps(3);
    options.nowPlaying = device::NowPlayingSpec{appId(1), std::string("Song"), true, {}, true};
    boot(options);
    openAndSettle();
    clearLog();
    uikit::touch::tap(middleOnScreen(view("_nowPlayingAlbumView")), 1);
    settle();
    EXPECT_EQ(panelState(), PanelState::Closed);
    // A one-finger tap is not swallowed by the window's two-finger tap: the playing app is
    // activated once and the panel closes.
    EXPECT_EQ(count("app.activated"), 1u);
}

TEST_F(OpeningPassTest, HoldingTheDateViewClosesEveryAppInTheColumn) {
    auto options = withApps(4);
    options.apps.push_back({"com.apple.mobilesafari", ""});
    // Safari is in front, so the column holds the four example apps and Safari is never closed.
    options.frontApp = "com.apple.mobilesafari";
    boot(options);
    openAndSettle();
    ASSERT_EQ(iconCount(), 4u);
    clearLog();
    uikit::touch::hold(middleOnScreen(view("_dateView")), 0.8);
    settle();
    std::vector<std::string> closed = details("app.closed");
    // Sorted, because the test does not fix the order in which apps close.
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, (std::vector<std::string>{appId(0), appId(1), appId(2), appId(3)}));
    EXPECT_EQ(iconCount(), 0u);
    // Closing every app empties the column but does not dismiss the panel.
    EXPECT_EQ(panelState(), PanelState::Open) << "the panel stays open with an empty column";
}

// Until the opening has ended, nothing inside the pane and none of the first page's icons answer a
// finger; the window's own controls do.
TEST_F(OpeningPassTest, PaneAndFirstPageIgnoreTouchesUntilTheOpeningEnds) {
    // Eight apps, so the first page's six icons exist and more lie beyond it.
    boot(withApps(8));
    const double t0 = platform::now();
    gesture();
    EXPECT_FALSE(pane()->isUserInteractionEnabled());
    // Icons 0 to 5, the first page, are checked one by one, and the failing index is printed.
    for (size_t i = 0; i < 6; ++i) EXPECT_FALSE(icon(i)->isUserInteractionEnabled()) << i;
    // The date view belongs to the window rather than the pane, so it takes touches during the
    // opening.
    EXPECT_TRUE(view("_dateView")->isUserInteractionEnabled());

    // Icon 0 is in place from 0.375 s, but the opening lasts until 0.935 s: a hold on it now is not
    // the icon's.
    advanceTo(t0, 0.4);
    clearLog();
    CGPoint firstIcon = middleOnScreen(icon(0));
    // A 0.7 s hold at 0.4 s would close app 0 if the icon were already taking touches.
    uikit::touch::hold(firstIcon, 0.7);
    advanceTo(t0, 1.5);
    EXPECT_EQ(count("app.closed"), 0u);
    EXPECT_EQ(panelState(), PanelState::Open);

    // Once the opening has ended, the pane and every icon, not only the first page, take touches.
    EXPECT_TRUE(pane()->isUserInteractionEnabled());
    for (size_t i = 0; i < iconCount(); ++i) EXPECT_TRUE(icon(i)->isUserInteractionEnabled()) << i;

    // The same hold at the same point now closes app 0 and only app 0.
    uikit::touch::hold(firstIcon, 0.7);
    settle();
    EXPECT_EQ(details("app.closed"), std::vector<std::string>{appId(0)});
}

}  // namespace
