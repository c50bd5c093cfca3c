// SpringBoard's own switcher, shown by the home button and worked with real touches while the
// library is loaded: a launch and a hold reach the library's replacements of SpringBoard's methods
// as they do on a device, whatever state the panel is in, on every system version.

#include "support/SystemFixture.h"
#include "support/OnScreen.h"

#include "foundation/Foundation.h"
#include "springboard/SBAppSwitcherController.h"
#include "springboard/SBApplication.h"
#include "springboard/SBIconView.h"
#include "springboard/SpringBoard.h"
#include "uikit/TouchInput.h"
#include "uikit/UIKit.h"

using test_support::centreOnScreen;
using test_support::front;

namespace {

using tandro_test::PanelState;
using tandro_test::SystemFixture;

class SwitcherRoads : public SystemFixture, public ::testing::WithParamInterface<const char*> {
protected:
    device::BootOptions options() const {
        device::BootOptions o = defaultOptions();
        o.profile = "iPhone 5";
        o.systemVersion = GetParam();
        o.apps = {{"com.apple.mobilesafari", ""}, {"com.apple.MobileSMS", ""}, {"com.apple.mobilemail", ""},
                  {"com.apple.Maps", ""}};
        return o;
    }
    static SpringBoard* board() { return SpringBoard::shared(); }
    static SBAppSwitcherController* switcher() { return SBAppSwitcherController::sharedInstance(); }
    static CGPoint barIcon(const std::string& identifier) {
        SBIconView* view = switcher()->iconViewForIdentifier(identifier);
        EXPECT_NE(view, nullptr) << identifier;
        return view ? centreOnScreen(view) : CGPoint{};
    }
    // The panel's state each time SpringBoard logs `kind` from now on.
    std::vector<PanelState>& statesAt(const std::string& kind) {
        watched_ = kind;
        platform::setEventObserver([this](const platform::Event& e) {
            if (e.kind == watched_) states_.push_back(panelState());
        });
        return states_;
    }
    void TearDown() override {
        platform::setEventObserver(nullptr);
        SystemFixture::TearDown();
    }

    // Dismisses an open panel with a second gesture and returns the time its teardown resumed the
    // front app, after a tap `tapAfter` seconds into the closing on the column's icon `tapIcon`
    // (none when negative).
    double closeAndTime(double tapAfter, NSUInteger tapIcon) {
        const double start = platform::now();
        gesture();
        if (tapAfter >= 0) {
            advance(tapAfter);
            auto* icons = rt::cast<NSArray>(field("_icons"));
            EXPECT_TRUE(icons && tapIcon < icons->count());
            if (icons && tapIcon < icons->count())
                uikit::touch::tap(centreOnScreen(rt::cast<UIView>(icons->objectAtIndex(tapIcon))));
        }
        settle();
        auto resumed = log("app.resume");
        EXPECT_EQ(resumed.size(), 1u);
        return resumed.empty() ? -1 : resumed.back().time - start;
    }

private:
    std::string watched_;
    std::vector<PanelState> states_;
};

TEST_P(SwitcherRoads, ALaunchFromTheSwitcherWithThePanelClosedGoesOnAndOpensNothing) {
    boot(options());
    board()->doublePressHomeButton();
    ASSERT_TRUE(switcher()->isSwitcherShown());
    auto& states = statesAt("app.launched");
    clearLog();

    uikit::touch::tap(barIcon("com.apple.mobilemail"));
    settle();
    EXPECT_EQ(states, (std::vector<PanelState>{PanelState::Closed}));
    EXPECT_EQ(front(), "com.apple.mobilemail");
    EXPECT_FALSE(switcher()->isSwitcherShown());
    // The library's dismissal of a closed panel did nothing: no window came and went, and no app
    // was told to resume by a teardown.
    EXPECT_EQ(panelState(), PanelState::Closed);
    EXPECT_EQ(count("app.resume"), 0u);
    EXPECT_EQ(rt::liveInstancesNamed("SBAwayDateView"), 0);
}

TEST_P(SwitcherRoads, ALaunchFromTheSwitchersHandlingWhileThePanelClosesLeavesTheClosingAsItWas) {
    // The closing's length without a launch, then with one 0.1 s into it; the panel opens over the
    // switcher both times.
    boot(options());
    board()->doublePressHomeButton();
    openAndSettle();
    const double undisturbed = closeAndTime(-1, 0);

    boot(options());
    board()->doublePressHomeButton();
    openAndSettle();
    ASSERT_EQ(panelState(), PanelState::Open);
    auto* icons = rt::cast<NSArray>(field("_icons"));
    ASSERT_TRUE(icons && icons->count() == 3);
    auto& states = statesAt("app.launched");
    clearLog();
    const double disturbed = closeAndTime(0.1, 2);

    EXPECT_EQ(states, (std::vector<PanelState>{PanelState::Animating}));
    EXPECT_EQ(front(), "com.apple.Maps");
    EXPECT_FALSE(switcher()->isSwitcherShown());
    EXPECT_EQ(panelState(), PanelState::Closed);
    EXPECT_DOUBLE_EQ(disturbed, undisturbed);
}

TEST_P(SwitcherRoads, AHoldOnTheSwitcherWithThePanelClosedIsSpringBoardsAndItsCloseBoxesQuit) {
    auto o = options();
    o.frontApp = "";
    boot(o);
    board()->doublePressHomeButton();
    clearLog();

    uikit::touch::hold(barIcon("com.apple.MobileSMS"), 1.0);
    EXPECT_EQ(count("switcher.closeboxes"), 1u);
    EXPECT_TRUE(switcher()->showsCloseBoxes());
    EXPECT_EQ(count("app.closed"), 0u) << "the hold itself closes nothing while the panel is closed";

    SBIconView* maps = switcher()->iconViewForIdentifier("com.apple.Maps");
    ASSERT_NE(maps, nullptr);
    uikit::touch::tap(centreOnScreen(maps->closeBox()));
    settle();
    std::vector<std::string> closed;
    for (const auto& e : log("app.closed")) closed.push_back(e.detail);
    EXPECT_EQ(closed, (std::vector<std::string>{"com.apple.Maps"}));
    EXPECT_EQ(count("app.launched"), 0u);
    EXPECT_FALSE(board()->applicationWithIdentifier("com.apple.Maps")->isRunning());
    EXPECT_EQ(panelState(), PanelState::Closed);
}

INSTANTIATE_TEST_SUITE_P(Versions, SwitcherRoads, ::testing::Values("5.0", "5.1", "6.0", "6.1"),
                         [](const auto& info) {
                             std::string name = std::string("v") + info.param;
                             for (char& ch : name)
                                 if (ch == '.') ch = '_';
                             return name;
                         });

}  // namespace
