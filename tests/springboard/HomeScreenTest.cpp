// The home screen's icons: real views in a window of SpringBoard's own that shows while nothing
// covers the home screen, each launching its app through SpringBoard's runtime when tapped.

#include "Support.h"
#include "support/OnScreen.h"

#include <functional>

#include "springboard/SBApplication.h"
#include "springboard/SBControllers.h"
#include "springboard/SBIconController.h"
#include "springboard/SBIconView.h"
#include "springboard/SpringBoard.h"
#include "uikit/TouchInput.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

using springboard_test::hookAndEffects;
using springboard_test::phoneOn;
using springboard_test::Recorder;

using test_support::centreOnScreen;
using test_support::front;

namespace {

class HomeScreen : public springboard_test::SpringBoardTest {
protected:
    static SpringBoard* board() { return SpringBoard::shared(); }
    static SBIconController* home() { return SBIconController::sharedInstance(); }
    // The app whose icon a finger at `p` would touch, or "" for none.
    static std::string appAt(CGPoint p) {
        auto* view = rt::cast<SBIconView>(uikit::hitTestScreen(p));
        auto* icon = view ? rt::cast<SBApplicationIcon>(view->sbIcon()) : nullptr;
        return icon && icon->application() ? icon->application()->identifier() : std::string();
    }
    static std::vector<std::string> appsIn(const UIView* list) {
        std::vector<std::string> out;
        for (const auto& v : list->subviews()) out.push_back(appAt(centreOnScreen(v.get())));
        return out;
    }
};

TEST_F(HomeScreen, ShowsTheInstalledAppsWhereTheHomeScreenDrawsThemAndATapLaunchesThroughLaunch) {
    device::BootOptions o = phoneOn("6.0");
    o.frontApp = "";
    boot(o);
    for (const char* id : {"com.apple.mobilephone", "com.apple.weather", "com.apple.Music"}) board()->installApplication(id);
    struct Launch {};
    Recorder<Launch, void>::install("SBApplicationIcon", "launch");

    ASSERT_TRUE(home()->isShown());
    // The dock takes the usual dock apps that are installed; the page the rest, in install order.
    EXPECT_EQ(appsIn(home()->dockView()), (std::vector<std::string>{"com.apple.mobilephone", "com.apple.mobilemail",
                                                                   "com.apple.mobilesafari", "com.apple.Music"}));
    EXPECT_EQ(appsIn(home()->listView()),
              (std::vector<std::string>{"com.apple.MobileSMS", "com.apple.Maps", "com.apple.weather"}));
    // Each picture sits in the slot of the home screen's grid.
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const sb::HomeScreenLayout layout(screen.size.width, screen.size.height);
    for (size_t i = 0; i < 3; ++i) {
        const CGPoint corner = layout.slot(i);
        EXPECT_EQ(appAt({corner.x + layout.side / 2, corner.y + layout.side / 2}), appsIn(home()->listView())[i]) << i;
    }
    EXPECT_EQ(appAt({layout.dockSlot(3).x + 5, layout.dockSlot(3).y + 5}), "com.apple.Music");

    platform::clearEvents();
    uikit::touch::tap(centreOnScreen(home()->iconViewForIdentifier("com.apple.weather")));
    EXPECT_EQ(hookAndEffects({"app.activated"}), (std::vector<std::string>{"hook launch", "app.activated"}));
    EXPECT_EQ(front(), "com.apple.weather");
    EXPECT_TRUE(board()->applicationWithIdentifier("com.apple.weather")->isRunning());
    EXPECT_FALSE(home()->isShown());
    EXPECT_EQ(appAt(centreOnScreen(home()->iconViewForIdentifier("com.apple.Maps"))), "");
}

TEST_F(HomeScreen, ShowsOnlyWhileNothingCoversTheHomeScreen) {
    boot(phoneOn("5.1"));
    SBAwayController* away = SBAwayController::sharedAwayController();
    SBApplication* maps = board()->applicationWithIdentifier("com.apple.Maps");
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shown;
    };
    const Step steps[] = {
        {"Safari in front at boot", [] {}, false},
        {"home button", [] { board()->pressHomeButton(); }, true},
        {"lock", [away] { away->pressLockButton(); }, false},
        {"unlock", [away] { away->unlock(); }, true},
        {"Maps activated", [maps] { board()->activateApplication(maps); }, false},
        {"Maps quit", [maps] { board()->quitApplication(maps); }, true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(home()->isShown(), s.shown) << s.what;
        const std::vector<UIWindow*> windows = uikit::windowsOnScreen();
        const bool onScreen = std::find(windows.begin(), windows.end(), home()->window()) != windows.end();
        EXPECT_EQ(onScreen, s.shown) << s.what;
    }
}

TEST_F(HomeScreen, APageHoldsWhatFitsTheScreen) {
    device::BootOptions o = phoneOn("6.0");
    o.frontApp = "";
    o.apps.clear();
    for (int i = 0; i < 30; ++i) o.apps.push_back({"com.example.app" + std::to_string(i), ""});
    for (const char* profile : {"iPhone 4S", "iPhone 5"}) {
        o.profile = profile;
        boot(o);
        const CGRect screen = UIScreen::mainScreen()->bounds();
        const sb::HomeScreenLayout layout(screen.size.width, screen.size.height);
        EXPECT_EQ(home()->listView()->subviews().size(), layout.capacity()) << profile;
        EXPECT_EQ(appAt(centreOnScreen(home()->listView()->subviews().back().get())),
                  "com.example.app" + std::to_string(layout.capacity() - 1))
            << profile;
        EXPECT_TRUE(home()->dockView()->subviews().empty());
    }
}

}  // namespace
