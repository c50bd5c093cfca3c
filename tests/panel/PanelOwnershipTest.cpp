// Ownership: after a teardown every view, recognizer and picture the panel made is gone, however
// the panel ended, and opening and closing it ten thousand times leaves nothing behind.

#include "panel/PanelFixture.h"

#include <map>

namespace {

using tandro_test::PanelState;
using tandro_test::PanelTest;

class PanelOwnershipTest : public PanelTest {
protected:
    static device::BootOptions busyDevice() {
        auto options = withApps(9);
        options.apps.push_back({"com.apple.mobilesafari", ""});
        options.frontApp = "com.apple.mobilesafari";
        options.nowPlaying = device::NowPlayingSpec{appId(1), std::string("Song"), true, {}, true};
        return options;
    }

    // Live objects of the kinds the panel makes (subclasses included).
    static std::map<std::string, int64_t> liveKinds() {
        std::map<std::string, int64_t> out;
        for (const char* name : {"UIView", "UIWindow", "UIScrollView", "UISlider", "UIImageView", "UIButton",
                                 "UILabel", "UIGestureRecognizer", "UIImage", "NSMutableArray", "SBIconView",
                                 "SBAwayDateView", "SBAwayMediaControlsView"})
            out[name] = rt::liveInstancesNamed(name);
        return out;
    }
};

struct EndingCase {
    const char* name;
    std::function<void()> end;
};

TEST_F(PanelOwnershipTest, EveryWayOfEndingThePanelReleasesWhatItMade) {
    const EndingCase endings[] = {
        {"closing animation", [] { send<BOOL>("dismissWithAnimation:", BOOL{YES}); }},
        {"two-finger tap", [] { uikit::touch::tap(CGPointMake(230, 95), 2); }},
        {"dismissal without animation", [] { send<BOOL>("dismissWithAnimation:", BOOL{NO}); }},
        {"dismissal without animation while opening",
         [] {
             send<BOOL>("dismissWithAnimation:", BOOL{NO});
             gesture();
             platform::advance(0.2);
             send<BOOL>("dismissWithAnimation:", BOOL{NO});
         }},
        {"dismissal without animation while closing",
         [] {
             send<BOOL>("dismissWithAnimation:", BOOL{YES});
             platform::advance(0.3);
             send<BOOL>("dismissWithAnimation:", BOOL{NO});
         }},
        {"scrolled to page two, then closed",
         [] {
             column()->setContentOffset(CGPointMake(0, 480));
             send<BOOL>("dismissWithAnimation:", BOOL{YES});
         }},
    };
    for (const EndingCase& e : endings) {
        SCOPED_TRACE(e.name);
        boot(busyDevice());
        settle();
        const auto before = liveKinds();
        openAndSettle();
        EXPECT_GT(rt::liveInstancesNamed("UIWindow"), before.at("UIWindow"));
        // The opening reloads the switcher, whose own views are replaced one for one.
        e.end();
        settle();
        ASSERT_EQ(panelState(), PanelState::Closed);
        for (const std::string& f : viewFields()) EXPECT_EQ(field(f), nullptr) << f;
        EXPECT_EQ(liveKinds(), before);
    }
}

TEST_F(PanelOwnershipTest, TenThousandOpenCloseCyclesLeakNothing) {
    boot(busyDevice());
    // One cycle first, so what SpringBoard and the toolkit make once and keep is in the baseline.
    openAndSettle();
    send<BOOL>("dismissWithAnimation:", BOOL{YES});
    settle();
    const int64_t objects = rt::liveObjects();
    const auto kinds = liveKinds();
    const size_t pendingWork = platform::pending();

    for (int cycle = 0; cycle < 10000; ++cycle) {
        gesture();
        platform::advance(1.0);
        send<BOOL>("dismissWithAnimation:", BOOL{YES});
        platform::advance(1.0);
        if (panelState() != PanelState::Closed) {
            ADD_FAILURE() << "cycle " << cycle << " did not close";
            break;
        }
        platform::clearEvents();
    }
    EXPECT_EQ(liveKinds(), kinds);
    EXPECT_EQ(rt::liveObjects(), objects);
    EXPECT_EQ(platform::pending(), pendingWork);
    EXPECT_EQ(uikit::pendingTransactions(), 0u);
}

}  // namespace
