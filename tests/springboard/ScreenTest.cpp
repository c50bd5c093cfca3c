// SpringBoard's own screen under the windows: it follows the front app, the home screen and the
// lock, shows the dock and the first page of the installed apps, and is no window.

#include "Support.h"

#include "springboard/SBControllers.h"
#include "springboard/SBScreenViews.h"
#include "springboard/SpringBoard.h"
#include "uikit/UIWindow.h"

using springboard_test::phoneOn;

namespace {

// The helpers read SpringBoard's backdrop view and report which of its pages is visible.
class Screen : public springboard_test::SpringBoardTest {
protected:
    // The cast yields null if the backdrop is missing or is some other view, and page() reports
    // that as "none".
    static SBScreenView* screen() { return rt::cast<SBScreenView>(uikit::screenBackdrop()); }
    // The one page showing.
    static std::string page() {
        SBScreenView* s = screen();
        if (!s) return "none";
        // Every visible page name is appended, so "homeapp" would show two pages visible at once
        // and "" would show none.
        std::string shown;
        if (!s->homeScreen()->isHidden()) shown += "home";
        if (!s->appScreen()->isHidden()) shown += "app";
        if (!s->lockScreen()->isHidden()) shown += "lock";
        return shown;
    }
    static std::vector<std::string> identifiers(const std::vector<sb::AppTile>& tiles) {
        std::vector<std::string> out;
        for (const auto& t : tiles) out.push_back(t.identifier);
        return out;
    }
};

TEST_F(Screen, FollowsTheFrontAppTheHomeScreenAndTheLock) {
    boot(phoneOn("6.0"));
    ASSERT_NE(screen(), nullptr);
    // The backdrop sits under the windows, so with nothing else open the window list is empty.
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
    // Quitting the front app with the device unlocked brings back the home page.
    EXPECT_EQ(page(), "home");
}

// There are 30 extra apps, more than one page holds. Phone is added last but still lands in the
// dock, and none of the dock apps appear in the grid.
TEST_F(Screen, TheDockTakesItsAppsOutOfTheGridWhichHoldsOnePage) {
    device::BootOptions o = phoneOn("6.0");
    for (int i = 0; i < 30; ++i) o.apps.push_back({"com.example.app" + std::to_string(i), ""});
    o.apps.push_back({"com.apple.mobilephone", ""});
    boot(o);
    SBHomeScreenView* home = screen()->homeScreen();
    EXPECT_EQ(identifiers(home->dockApps()),
              (std::vector<std::string>{"com.apple.mobilephone", "com.apple.mobilemail", "com.apple.mobilesafari"}));
    // The grid is cut to exactly one page of tiles.
    ASSERT_EQ(home->homeApps().size(), home->pageCapacity());
    // The boot's own apps MobileSMS and Maps come first, then the extra apps in the order given.
    EXPECT_EQ(home->homeApps()[0].identifier, "com.apple.MobileSMS");
    EXPECT_EQ(home->homeApps()[1].identifier, "com.apple.Maps");
    EXPECT_EQ(home->homeApps()[2].identifier, "com.example.app0");
    EXPECT_NE(home->homeApps()[0].icon, nullptr) << "the tile shows the app's picture";
}

}  // namespace
