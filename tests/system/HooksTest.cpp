// SpringBoard's replaced methods, driven as SpringBoard drives them: taps and holds on icons, the
// lock button and the unlock slider, a change of the playing item. Each replacement runs before or
// after SpringBoard's own behaviour in a fixed order, which the log shows.

#include "support/SystemFixture.h"

#include "foundation/Foundation.h"
#include "springboard/SBAppSwitcherController.h"
#include "springboard/SBControllers.h"
#include "uikit/TouchInput.h"
#include "uikit/UIKit.h"

#include <functional>

namespace {

using tandro_test::PanelState;
using tandro_test::SystemFixture;

// Records the panel's state at the moment SpringBoard logs an event of a given kind.
class StateAtEvent {
public:
    explicit StateAtEvent(std::string kind) : kind_(std::move(kind)) {
        platform::setEventObserver([this](const platform::Event& e) {
            if (e.kind == kind_) states_.push_back(SystemFixture::panelState());
        });
    }
    ~StateAtEvent() { platform::setEventObserver(nullptr); }
    const std::vector<PanelState>& states() const { return states_; }

private:
    std::string kind_;
    std::vector<PanelState> states_;
};

class HooksTest : public SystemFixture {
protected:
    static UIView* columnIcon(NSUInteger i) {
        auto* icons = rt::cast<NSArray>(field("_icons"));
        return icons && i < icons->count() ? rt::cast<UIView>(icons->objectAtIndex(i)) : nullptr;
    }
    static CGPoint centerOnScreen(UIView* view) {
        CGRect f = view->presentationFrameOnScreen();
        return CGPointMake(f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2);
    }
    static SBAppSwitcherController* switcher() { return SBAppSwitcherController::sharedInstance(); }
    static std::string label(UIView* view) { return view ? rt::cast<SBIconView>(view)->label() : ""; }

    static rt::Ref<NSDictionary> nowPlaying(const char* title, bool artwork) {
        NSDictionary::Storage entries;
        if (title) entries["title"] = NSString::stringWithString(title);
        if (artwork) entries["artworkData"] = rt::make<NSData>(tandro_test::tinyPng());
        return rt::make<NSDictionary>(std::move(entries));
    }
    static UILabel* titleLabel() { return rt::cast<UILabel>(field("_nowPlayingLabel")); }
    static UIImageView* albumView() { return rt::cast<UIImageView>(field("_nowPlayingAlbumView")); }
};

TEST_F(HooksTest, LongPressIsSpringBoardsOwnWhileClosedAndClosesTheAppWhileOpen) {
    boot();
    ASSERT_NE(switcher(), nullptr);
    ASSERT_FALSE(switcher()->iconViews().empty());

    // Closed: SpringBoard shows its close boxes, as without the library.
    rt::send<void>(switcher(), rt::sel("iconHandleLongPress:"), static_cast<rt::Object*>(switcher()->iconViews()[0].get()));
    EXPECT_EQ(count("switcher.closeboxes"), 1u);
    EXPECT_TRUE(switcher()->showsCloseBoxes());
    EXPECT_EQ(count("app.closed"), 0u);

    // Open: holding a column icon closes its app instead, and nothing of SpringBoard's runs.
    boot();
    openAndSettle();
    UIView* icon = columnIcon(0);
    ASSERT_NE(icon, nullptr);
    std::string name = label(icon);
    clearLog();
    uikit::touch::hold(centerOnScreen(icon), 0.8);
    settle();
    EXPECT_EQ(count("switcher.closeboxes"), 0u);
    EXPECT_FALSE(switcher()->showsCloseBoxes());
    ASSERT_EQ(count("app.closed"), 1u);
    EXPECT_EQ(panelState(), PanelState::Open);

    // Closing: the panel still exists until its teardown, so a hold still closes the app.
    send<BOOL>("dismissWithAnimation:", BOOL{YES});
    ASSERT_EQ(panelState(), PanelState::Animating);
    UIView* closing = columnIcon(0);
    ASSERT_NE(closing, nullptr);
    clearLog();
    rt::send<void>(switcher(), rt::sel("iconHandleLongPress:"), static_cast<rt::Object*>(closing));
    settle();
    EXPECT_EQ(count("switcher.closeboxes"), 0u);
    EXPECT_EQ(count("app.closed"), 1u);
    EXPECT_EQ(panelState(), PanelState::Closed);
}

TEST_F(HooksTest, LaunchingFromTheColumnStartsTheDismissalFirst) {
    // 5.x through applicationLaunched:, the later systems through launchFromViewSwitcher.
    for (const char* version : {"5.0", "5.1", "6.0", "6.1"}) {
        SCOPED_TRACE(version);
        auto o = defaultOptions();
        o.systemVersion = version;
        boot(o);
        openAndSettle();
        UIView* icon = columnIcon(0);
        ASSERT_NE(icon, nullptr);

        StateAtEvent seen("app.launched");
        uikit::touch::tap(centerOnScreen(icon));
        // The closing had begun when SpringBoard's own launch ran.
        ASSERT_EQ(seen.states().size(), 1u);
        EXPECT_EQ(seen.states()[0], PanelState::Animating);
        settle();
        EXPECT_EQ(panelState(), PanelState::Closed);
    }
}

TEST_F(HooksTest, LaunchingWhileClosedProceedsAsUsual) {
    for (const char* version : {"5.1", "6.0"}) {
        SCOPED_TRACE(version);
        auto o = defaultOptions();
        o.systemVersion = version;
        boot(o);
        ASSERT_FALSE(switcher()->iconViews().empty());
        rt::send<void>(switcher(), rt::sel("iconTapped:"), static_cast<rt::Object*>(switcher()->iconViews()[0].get()));
        EXPECT_EQ(count("app.launched"), 1u);
        EXPECT_EQ(panelState(), PanelState::Closed);
    }
}

TEST_F(HooksTest, LockingRemovesThePanelAtOnceAfterSpringBoardLocks) {
    for (bool duringAnimation : {false, true}) {
        SCOPED_TRACE(duringAnimation ? "while opening" : "while open");
        boot();
        gesture();
        if (!duringAnimation) settle();
        StateAtEvent seen("device.locked");
        SBAwayController::sharedAwayController()->pressLockButton();
        ASSERT_EQ(seen.states().size(), 1u);
        EXPECT_NE(seen.states()[0], PanelState::Closed);  // SpringBoard's own lock ran first
        EXPECT_EQ(panelState(), PanelState::Closed);
        for (const std::string& name : viewFields()) EXPECT_EQ(field(name), nullptr) << name;
        settle();
        EXPECT_EQ(panelState(), PanelState::Closed);
    }

    // Closed: the at-once dismissal still runs and resumes the front app.
    boot();
    clearLog();
    SBAwayController::sharedAwayController()->pressLockButton();
    EXPECT_EQ(count("device.locked"), 1u);
    EXPECT_EQ(count("app.resume"), 1u);
    EXPECT_EQ(panelState(), PanelState::Closed);
}

TEST_F(HooksTest, EverySuccessfulUnlockRunsTheNoticeAfterSpringBoard) {
    boot();
    SBAwayController::sharedAwayController()->pressLockButton();
    clearLog();
    SBAwayController::sharedAwayController()->unlock();
    const auto& events = platform::events();
    auto at = [&](const char* kind) {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].kind == kind) return static_cast<long>(i);
        return -1L;
    };
    ASSERT_GE(at("device.unlocked"), 0);
    ASSERT_GE(at("alert.shown"), 0);
    EXPECT_LT(at("device.unlocked"), at("alert.shown"));
    EXPECT_EQ(uikit::alertsOnScreen().size(), 1u);
}

TEST_F(HooksTest, NowPlayingChangesRefreshThePaneOnlyWhileItExists) {
    enum class When { Opening, Open, Closing };
    for (When when : {When::Opening, When::Open, When::Closing}) {
        SCOPED_TRACE(static_cast<int>(when));
        boot();
        gesture();
        if (when != When::Opening) settle();
        if (when == When::Closing) send<BOOL>("dismissWithAnimation:", BOOL{YES});
        ASSERT_NE(titleLabel(), nullptr);
        ASSERT_NE(albumView(), nullptr);

        SBMediaController::sharedInstance()->changeNowPlayingInfo(nowPlaying("Second Song", true));
        EXPECT_EQ(titleLabel()->text(), "Second Song");
        ASSERT_NE(albumView()->image(), nullptr);
        EXPECT_EQ(albumView()->image()->source(), "data");

        // Information without a title or artwork: the label empties, the default picture shows.
        SBMediaController::sharedInstance()->changeNowPlayingInfo(nowPlaying(nullptr, false));
        EXPECT_EQ(titleLabel()->text(), "");
        ASSERT_NE(albumView()->image(), nullptr);
        EXPECT_EQ(albumView()->image()->source(), "/Library/Application Support/tandro/Default-NowPlaying.png");
        settle();
    }

    // Closed: SpringBoard stores the change, and the controller is left as it was.
    boot();
    SBMediaController::sharedInstance()->changeNowPlayingInfo(nowPlaying("Third", true));
    EXPECT_EQ(count("nowplaying.changed"), 1u);
    EXPECT_EQ(panelState(), PanelState::Closed);
    EXPECT_EQ(field("_nowPlayingLabel"), nullptr);
}

}  // namespace
