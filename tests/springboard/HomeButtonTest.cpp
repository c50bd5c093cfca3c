// The home button and the switcher bar it shows, worked with real touches on the screen: what
// SpringBoard does is reached through its runtime methods, so a library's replacement of any of
// them sees the press, the tap or the hold.

#include "Support.h"
#include "support/OnScreen.h"

#include "platform/Clock.h"
#include "springboard/SBAppSwitcherController.h"
#include "springboard/SBApplication.h"
#include "springboard/SBControllers.h"
#include "springboard/SBIconView.h"
#include "springboard/SBWindow.h"
#include "springboard/SpringBoard.h"
#include "uikit/TouchInput.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIWindow.h"

using springboard_test::hookAndEffects;
using springboard_test::phoneOn;
using springboard_test::Recorder;

using test_support::centreOnScreen;
using test_support::front;

namespace {

// Six apps, Safari in front: the bar shows the other five, four to a page on an iPhone.
device::BootOptions sixAppsOn(std::string version) {
    device::BootOptions o = phoneOn(std::move(version));
    o.apps = {{"com.apple.mobilesafari", ""}, {"com.apple.mobilemail", ""}, {"com.apple.MobileSMS", ""},
              {"com.apple.Maps", ""},         {"com.apple.Music", ""},      {"com.apple.weather", ""}};
    return o;
}

class HomeButton : public springboard_test::SpringBoardTest {
protected:
    static SpringBoard* board() { return SpringBoard::shared(); }
    static SBAppSwitcherController* switcher() { return SBAppSwitcherController::sharedInstance(); }
    static SBIconView* barIcon(const std::string& identifier) { return switcher()->iconViewForIdentifier(identifier); }
    // The apps whose icons a touch can reach in the bar now, left to right.
    static std::vector<std::string> appsUnderFingers() {
        std::vector<std::string> out;
        const CGRect screen = UIScreen::mainScreen()->bounds();
        for (const auto& view : switcher()->iconViews()) {
            const CGPoint p = centreOnScreen(view.get());
            if (!CGRectContainsPoint(screen, p) || uikit::hitTestScreen(p) != view.get()) continue;
            out.push_back(static_cast<SBApplicationIcon*>(view->sbIcon())->application()->identifier());
        }
        return out;
    }
    static std::vector<UIWindow*> springBoardWindows() {
        std::vector<UIWindow*> out;
        for (UIWindow* w : uikit::windowsOnScreen())
            if (dynamic_cast<SBWindow*>(w)) out.push_back(w);
        return out;
    }
};

TEST_F(HomeButton, APressSendsTheFrontAppAwayThroughSpringBoardsOwnHandling) {
    boot(phoneOn("6.0"));
    struct Clicked {};
    Recorder<Clicked, void>::install("SpringBoard", "clickedMenuButton");

    board()->pressHomeButton();
    EXPECT_EQ(front(), "home");
    EXPECT_EQ(hookAndEffects({"app.resign", "app.home"}),
              (std::vector<std::string>{"hook clickedMenuButton", "app.resign", "app.home"}));
    EXPECT_EQ(details("app.resign"), (std::vector<std::string>{"com.apple.mobilesafari reason 1"}));
    EXPECT_TRUE(board()->applicationWithIdentifier("com.apple.mobilesafari")->isResignedActive());

    // On the home screen, and on the lock screen, a press changes nothing.
    platform::clearEvents();
    board()->pressHomeButton();
    board()->activateApplication(board()->applicationWithIdentifier("com.apple.Maps"));
    SBAwayController::sharedAwayController()->pressLockButton();
    board()->pressHomeButton();
    board()->doublePressHomeButton();
    EXPECT_EQ(front(), "com.apple.Maps");
    EXPECT_FALSE(switcher()->isSwitcherShown());
    EXPECT_EQ(hookAndEffects({"app.resign", "app.home", "switcher.shown"}),
              (std::vector<std::string>{"hook clickedMenuButton", "hook clickedMenuButton"}));
}

struct BarCase {
    const char* version;
    const char* launchClass;     // where the version's switcher launches an app from
    const char* launchSelector;
};

class SwitcherBarByVersion : public HomeButton, public ::testing::WithParamInterface<BarCase> {};

TEST_P(SwitcherBarByVersion, ADoublePressShowsTheBarAndATapLaunchesThroughTheVersionsLaunchMethod) {
    const BarCase& c = GetParam();
    boot(sixAppsOn(c.version));
    struct Launch {};
    if (std::string(c.launchSelector) == "launchFromViewSwitcher")
        Recorder<Launch, void>::install(c.launchClass, c.launchSelector);
    else
        Recorder<Launch, void, rt::Object*>::install(c.launchClass, c.launchSelector);

    board()->doublePressHomeButton();
    ASSERT_TRUE(switcher()->isSwitcherShown());
    EXPECT_EQ(springBoardWindows(), (std::vector<UIWindow*>{switcher()->window()}));
    EXPECT_EQ(switcher()->topAppDisplayID(), "com.apple.mobilesafari");
    EXPECT_EQ(details("app.resign"), (std::vector<std::string>{"com.apple.mobilesafari reason 2"}));
    EXPECT_EQ(details("switcher.shown"), (std::vector<std::string>{"5 apps"}));
    // The bar lies along the bottom of the screen; its first page holds four of the five apps,
    // in the switcher's order, the front app left out.
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const CGRect bar = switcher()->bottomBar()->presentationFrameOnScreen();
    EXPECT_EQ(CGRectGetMaxY(bar), CGRectGetMaxY(screen));
    EXPECT_EQ(bar.size.width, screen.size.width);
    EXPECT_EQ(appsUnderFingers(),
              (std::vector<std::string>{"com.apple.mobilemail", "com.apple.MobileSMS", "com.apple.Maps", "com.apple.Music"}));

    platform::clearEvents();
    uikit::touch::tap(centreOnScreen(barIcon("com.apple.Maps")));
    EXPECT_EQ(hookAndEffects({"app.launched", "switcher.hidden", "app.activated"}),
              (std::vector<std::string>{std::string("hook ") + c.launchSelector, "app.launched", "switcher.hidden",
                                        "app.activated"}));
    EXPECT_EQ(front(), "com.apple.Maps");
    EXPECT_TRUE(springBoardWindows().empty());
}

TEST_P(SwitcherBarByVersion, AHoldShowsEveryCloseBoxAndACloseBoxTapQuitsThroughTheCloseBoxMethod) {
    boot(sixAppsOn(GetParam().version));
    struct LongPress {};
    struct CloseBox {};
    Recorder<LongPress, void, rt::Object*>::install("SBAppSwitcherController", "iconHandleLongPress:");
    Recorder<CloseBox, void, rt::Object*>::install("SBAppSwitcherController", "iconCloseBoxTapped:");
    board()->doublePressHomeButton();
    const CGRect mapsFrame = barIcon("com.apple.Maps")->frame();
    platform::clearEvents();

    uikit::touch::hold(centreOnScreen(barIcon("com.apple.MobileSMS")), 1.0);
    for (const auto& view : switcher()->iconViews()) {
        if (view->isHidden()) continue;
        EXPECT_TRUE(view->showsCloseBox()) << view->label();
    }

    // The close box's tap quits the app; the icon under it, whose tap sees the touch as well,
    // launches nothing.
    uikit::touch::tap(centreOnScreen(barIcon("com.apple.MobileSMS")->closeBox()));
    EXPECT_EQ(hookAndEffects({"switcher.closeboxes", "app.closed", "app.launched"}),
              (std::vector<std::string>{"hook iconHandleLongPress:", "switcher.closeboxes", "hook iconCloseBoxTapped:",
                                        "app.closed"}));
    EXPECT_FALSE(board()->applicationWithIdentifier("com.apple.MobileSMS")->isRunning());
    EXPECT_EQ(barIcon("com.apple.MobileSMS"), nullptr);
    EXPECT_EQ(front(), "com.apple.mobilesafari");
    // The bar closes up: the weather app comes onto the first page, the icon after the closed one
    // takes its place, and the others keep their close boxes.
    EXPECT_EQ(appsUnderFingers(), (std::vector<std::string>{"com.apple.mobilemail", "com.apple.Maps", "com.apple.Music",
                                                            "com.apple.weather"}));
    EXPECT_LT(barIcon("com.apple.Maps")->frame().origin.x, mapsFrame.origin.x);
    EXPECT_TRUE(switcher()->showsCloseBoxes());
    EXPECT_TRUE(barIcon("com.apple.weather")->showsCloseBox());
}

INSTANTIATE_TEST_SUITE_P(Versions, SwitcherBarByVersion,
                         ::testing::Values(BarCase{"4.3.5", "SBAppSwitcherController", "applicationLaunched:"},
                                           BarCase{"5.0", "SBAppSwitcherController", "applicationLaunched:"},
                                           BarCase{"5.1.1", "SBAppSwitcherController", "applicationLaunched:"},
                                           BarCase{"6.0", "SBApplicationIcon", "launchFromViewSwitcher"},
                                           BarCase{"6.1", "SBApplicationIcon", "launchFromViewSwitcher"}),
                         [](const auto& info) {
                             std::string name = std::string("v") + info.param.version;
                             for (char& ch : name)
                                 if (ch == '.') ch = '_';
                             return name;
                         });

TEST_F(HomeButton, EachPressUndoesOneThingWhileTheSwitcherShows) {
    boot(sixAppsOn("6.0"));
    board()->doublePressHomeButton();
    uikit::touch::hold(centreOnScreen(barIcon("com.apple.Maps")), 1.0);
    ASSERT_TRUE(switcher()->showsCloseBoxes());
    platform::clearEvents();

    struct Step {
        const char* press;
        bool closeBoxes, shown;
        std::string front;
        std::vector<std::string> events;
    };
    const Step steps[] = {
        {"home", false, true, "com.apple.mobilesafari", {"switcher.closeboxes.hidden"}},
        {"home", false, false, "com.apple.mobilesafari", {"switcher.hidden", "app.resume"}},
        {"double", false, true, "com.apple.mobilesafari", {"app.resign", "switcher.reload", "switcher.shown"}},
        {"double", false, false, "com.apple.mobilesafari", {"switcher.hidden", "app.resume"}},
        {"home", false, false, "home", {"app.resign", "app.home"}},
        {"double", false, true, "home", {"switcher.reload", "switcher.shown"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.press) + " -> " + s.front);
        platform::clearEvents();
        if (std::string(s.press) == "home") board()->pressHomeButton();
        else board()->doublePressHomeButton();
        EXPECT_EQ(switcher()->showsCloseBoxes(), s.closeBoxes);
        EXPECT_EQ(switcher()->isSwitcherShown(), s.shown);
        EXPECT_EQ(front(), s.front);
        std::vector<std::string> kinds;
        for (const auto& e : platform::events()) kinds.push_back(e.kind);
        EXPECT_EQ(kinds, s.events);
    }
    // On the home screen every running app is in the bar.
    EXPECT_EQ(switcher()->topAppDisplayID(), "");
    EXPECT_EQ(appsUnderFingers(), (std::vector<std::string>{"com.apple.mobilesafari", "com.apple.mobilemail",
                                                            "com.apple.MobileSMS", "com.apple.Maps"}));
}

TEST_F(HomeButton, TheAppAboveTheBarTakesItBackAndTheBarPagesToTheRest) {
    boot(sixAppsOn("5.1"));
    board()->doublePressHomeButton();
    const CGRect bar = switcher()->bottomBar()->presentationFrameOnScreen();

    // A drag to the left shows the second page, with the fifth app.
    uikit::touch::drag(CGPoint{bar.size.width - 20, CGRectGetMidY(bar)}, -200, 0, 0.3);
    platform::advance(1);
    EXPECT_EQ(switcher()->bottomBar()->scrollView()->contentOffset().x, bar.size.width);
    EXPECT_EQ(appsUnderFingers(), (std::vector<std::string>{"com.apple.weather"}));

    // A tap above the bar goes back to the app, which resumes; the bar's next showing starts on
    // its first page again.
    platform::clearEvents();
    uikit::touch::tap(CGPoint{bar.size.width / 2, bar.origin.y / 2});
    EXPECT_FALSE(switcher()->isSwitcherShown());
    EXPECT_EQ(details("app.resume"), (std::vector<std::string>{"com.apple.mobilesafari reason 2"}));
    EXPECT_TRUE(details("app.launched").empty());
    board()->doublePressHomeButton();
    EXPECT_EQ(switcher()->bottomBar()->scrollView()->contentOffset().x, 0);

    // Locking takes the bar away.
    SBAwayController::sharedAwayController()->pressLockButton();
    EXPECT_FALSE(switcher()->isSwitcherShown());
    EXPECT_TRUE(springBoardWindows().empty());
}

}  // namespace
