// SpringBoard's own screen under the windows: it follows the front app, the home screen and the
// lock, and is no window; the home screen's icons of the dock and the first page are views of its
// home-screen window.

#include "Support.h"

#include "springboard/SBApplication.h"
#include "springboard/SBControllers.h"
#include "springboard/SBIcon.h"
#include "springboard/SBIconController.h"
#include "springboard/SBIconView.h"
#include "springboard/SBScreenViews.h"
#include "springboard/SpringBoard.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

using springboard_test::phoneOn;

namespace {

class Screen : public springboard_test::SpringBoardTest {
protected:
    static SBScreenView* screen() { return rt::cast<SBScreenView>(uikit::screenBackdrop()); }
    // The one page showing.
    static std::string page() {
        SBScreenView* s = screen();
        if (!s) return "none";
        std::string shown;
        if (!s->homeScreen()->isHidden()) shown += "home";
        if (!s->appScreen()->isHidden()) shown += "app";
        if (!s->lockScreen()->isHidden()) shown += "lock";
        return shown;
    }
};

TEST_F(Screen, FollowsTheFrontAppTheHomeScreenAndTheLock) {
    boot(phoneOn("6.0"));
    ASSERT_NE(screen(), nullptr);
    EXPECT_TRUE(uikit::windowsOnScreen().empty()) << "SpringBoard's screen is not a window";
    EXPECT_EQ(page(), "app");
    EXPECT_EQ(screen()->appScreen()->app().identifier, "com.apple.mobilesafari");
    SpringBoard* board = SpringBoard::shared();
    board->showHomeScreen();
    EXPECT_EQ(page(), "home");
    SBAwayController* away = SBAwayController::sharedAwayController();
    away->pressLockButton();
    EXPECT_EQ(page(), "lock");
    board->activateApplication(board->applicationWithIdentifier("com.apple.Maps"));
    EXPECT_EQ(page(), "lock") << "the lock screen stays over an app brought to the front";
    away->unlock();
    EXPECT_EQ(page(), "app");
    EXPECT_EQ(screen()->appScreen()->app().identifier, "com.apple.Maps");
    board->quitApplication(board->applicationWithIdentifier("com.apple.Maps"));
    EXPECT_EQ(page(), "home");
}

TEST_F(Screen, TheDockTakesItsAppsOutOfTheGridWhichHoldsOnePage) {
    device::BootOptions o = phoneOn("6.0");
    for (int i = 0; i < 30; ++i) o.apps.push_back({"com.example.app" + std::to_string(i), ""});
    o.apps.push_back({"com.apple.mobilephone", ""});
    boot(o);
    // The icons are the home screen's own views, over its background.
    SBIconController* home = SBIconController::sharedInstance();
    auto appsIn = [](const UIView* list) {
        std::vector<std::string> out;
        for (const auto& v : list->subviews())
            out.push_back(static_cast<SBApplicationIcon*>(rt::cast<SBIconView>(v.get())->sbIcon())->application()->identifier());
        return out;
    };
    EXPECT_EQ(appsIn(home->dockView()),
              (std::vector<std::string>{"com.apple.mobilephone", "com.apple.mobilemail", "com.apple.mobilesafari"}));
    const CGRect bounds = UIScreen::mainScreen()->bounds();
    const std::vector<std::string> grid = appsIn(home->listView());
    ASSERT_EQ(grid.size(), sb::HomeScreenLayout(bounds.size.width, bounds.size.height).capacity());
    EXPECT_EQ(grid[0], "com.apple.MobileSMS");
    EXPECT_EQ(grid[1], "com.apple.Maps");
    EXPECT_EQ(grid[2], "com.example.app0");
    EXPECT_NE(rt::cast<SBIconView>(home->listView()->subviews()[0].get())->sbIcon()->image(), nullptr)
        << "the icon shows the app's picture";
}

}  // namespace
