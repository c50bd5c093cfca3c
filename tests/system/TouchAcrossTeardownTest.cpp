// A finger that rests on the panel while the panel goes away: the touch keeps what it landed on
// alive to the lift-off, and what it landed on, no longer on screen, does nothing when the finger
// lifts or stays down.

#include "support/SystemFixture.h"

#include "foundation/Foundation.h"
#include "springboard/SBAwayViews.h"
#include "springboard/SBControllers.h"
#include "springboard/SBWindow.h"
#include "springboard/SpringBoard.h"
#include "uikit/TouchInput.h"
#include "uikit/UIKit.h"

namespace {

using tandro_test::PanelState;
using tandro_test::SystemFixture;

class TouchAcrossTeardownTest : public SystemFixture {
protected:
    static int64_t liveButtons() { return rt::liveInstancesOfKind(UIButton::classObject()); }
    static size_t mediaCommands() { return count("media.playpause") + count("media.next") + count("media.previous"); }
    static CGPoint iconCenter(NSUInteger index) {
        auto* icons = rt::cast<NSArray>(field("_icons"));
        auto* view = icons ? rt::cast<UIView>(icons->objectAtIndex(index)) : nullptr;
        EXPECT_NE(view, nullptr);
        if (!view) return {};
        CGRect f = view->presentationFrameOnScreen();
        return CGPointMake(f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2);
    }
};

// The timing of scenarios/media-controls-touched-while-closing.scn: the finger comes down on the
// media controls 0.2 s into the closing animation and drags up for 0.3 s; the closing ends, and the
// teardown lets go of the controls, during the drag.
TEST_F(TouchAcrossTeardownTest, MediaControlsTouchedWhileThePanelClosesDoNothingAtLiftOff) {
    auto o = defaultOptions();
    o.profile = "iPhone 5";
    o.apps = {{"com.apple.Music", ""}, {"com.example.one", ""}};
    o.frontApp = "";
    device::NowPlayingSpec playing;
    playing.app = "com.apple.Music";
    playing.title = "Song";
    o.nowPlaying = playing;
    boot(o);
    const int64_t buttonsWithoutPanel = liveButtons();

    gesture();
    advance(2);
    ASSERT_EQ(panelState(), PanelState::Open);
    gesture();
    advance(0.2);
    ASSERT_EQ(panelState(), PanelState::Animating);

    const CGPoint from{73, 341};
    UIView* hit = uikit::hitTestScreen(from);
    ASSERT_NE(rt::cast<UIButton>(hit), nullptr);
    ASSERT_TRUE(hit->isDescendantOfView(rt::cast<UIView>(field("_mediaControlsView"))));
    clearLog();

    // The scenario's `drag 73,341 12 -307 0.3`, played step by step as the tool plays it (15 steps
    // of 0.02 s): the teardown comes with the last step, just before the lift-off.
    constexpr int kSteps = 15;
    uikit::touch::down({from});
    bool heldPastTeardown = false;
    for (int i = 1; i <= kSteps; ++i) {
        advance(0.3 / kSteps);
        const double f = double(i) / kSteps;
        uikit::touch::move({{from.x + 12 * f, from.y - 307 * f}});
        if (panelState() == PanelState::Closed && !heldPastTeardown) {
            heldPastTeardown = true;
            EXPECT_EQ(rt::liveInstancesNamed("SBAwayMediaControlsView"), 0) << "the teardown let go of the controls";
            EXPECT_EQ(uikit::touch::touchedView(), hit) << "the finger still holds its button";
            EXPECT_EQ(hit->window(), nullptr);
            EXPECT_FALSE(rt::cast<UIButton>(hit)->isTracking()) << "a button off screen tracks no finger";
        }
    }
    uikit::touch::up({{from.x + 12, from.y - 307}});

    EXPECT_TRUE(heldPastTeardown) << "the closing must end while the finger is down";
    EXPECT_EQ(panelState(), PanelState::Closed);
    for (UIWindow* w : uikit::windowsOnScreen())
        EXPECT_NE(dynamic_cast<SBWindow*>(w), nullptr) << "only SpringBoard's own windows stay on screen";
    for (const std::string& name : viewFields()) EXPECT_EQ(field(name), nullptr) << name;
    EXPECT_EQ(mediaCommands(), 0u);
    EXPECT_EQ(liveButtons(), buttonsWithoutPanel) << "the lift-off let go of the button";

    // The next panel's media controls work as ever.
    openAndSettle();
    auto* controls = rt::cast<SBAwayMediaControlsView>(field("_mediaControlsView"));
    ASSERT_NE(controls, nullptr);
    CGRect f = controls->playPauseButton()->presentationFrameOnScreen();
    uikit::touch::tap({f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2});
    EXPECT_EQ(count("media.playpause"), 1u);
}

// A finger on a column icon when the device locks: the lock tears the panel down at once, and the
// icon, no longer on screen, neither launches its app when the finger lifts nor shows SpringBoard's
// close boxes when the hold would have been recognised.
TEST_F(TouchAcrossTeardownTest, AColumnIconTouchedWhenTheDeviceLocksDoesNothing) {
    struct Case {
        const char* name;
        double heldAfterLock;
    };
    const Case cases[] = {{"lifted at once", 0}, {"held past the long-press time", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto o = defaultOptions();
        o.frontApp = "";
        boot(o);
        openAndSettle();
        const auto running = SpringBoard::shared()->runningApplications();
        clearLog();

        uikit::touch::press(iconCenter(0));
        SBAwayController::sharedAwayController()->pressLockButton();
        ASSERT_EQ(panelState(), PanelState::Closed);
        advance(c.heldAfterLock);
        uikit::touch::release(true);

        EXPECT_EQ(count("app.launched"), 0u);
        EXPECT_EQ(count("app.activated"), 0u);
        EXPECT_EQ(count("switcher.closeboxes"), 0u);
        EXPECT_EQ(count("app.closed"), 0u);
        EXPECT_EQ(SpringBoard::shared()->frontApplication(), nullptr);
        EXPECT_EQ(SpringBoard::shared()->runningApplications(), running);
    }
}

}  // namespace
