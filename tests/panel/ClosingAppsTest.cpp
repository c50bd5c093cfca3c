// Closing apps from the column: the held icon leaves, the ones after it close up slot by slot, the
// column's pages shrink, and SpringBoard closes the app only when the icon's own animation ends.

#include "panel/PanelFixture.h"

#include "springboard/SBAppSwitcherController.h"

namespace {

using tandro_test::PanelState;
using tandro_test::PanelTest;

class ClosingAppsTest : public PanelTest {
protected:
    static void killApp(rt::Object* iconView) { send<void>("killApp:", iconView); }
    static std::vector<double> translationsY() {
        std::vector<double> out;
        for (size_t i = 0; i < iconCount(); ++i) out.push_back(icon(i)->transform().ty);
        return out;
    }
};

struct KillCase {
    const char* name;
    int apps;
    size_t slot;
    CGSize content;
    std::vector<double> ysAfter;
};

TEST_F(ClosingAppsTest, ClosingOneAppClosesUpTheSlotsAfterIt) {
    const KillCase cases[] = {
        // Slots after the removed one move up; page two's first icon moves to page one's last row.
        {"middle of page one", 8, 2, CGSizeMake(80, 960), {10, 89, 168, 247, 326, 405, 490}},
        {"first of all", 3, 0, CGSizeMake(80, 480), {10, 89}},
        // The last page empties and the content loses a screen.
        {"alone on the last page", 7, 6, CGSizeMake(80, 480), {10, 89, 168, 247, 326, 405}},
        // The only icon: no reference size is left.
        {"the only one", 1, 0, CGSizeMake(20, 0), {}},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        boot(withApps(c.apps));
        openAndSettle();
        rt::Ref<UIView> held(icon(c.slot));
        const std::string heldName = nameOf(held.get());
        std::vector<UIView*> before;
        for (size_t i = 0; i < iconCount(); ++i) before.push_back(icon(i));
        clearLog();
        const double t0 = platform::now();
        killApp(held.get());

        ASSERT_EQ(iconCount(), size_t(c.apps) - 1);
        EXPECT_EQ(column()->contentSize(), c.content);
        EXPECT_EQ(translationsY(), c.ysAfter);
        for (size_t i = 0; i < iconCount(); ++i) {
            EXPECT_EQ(icon(i), before[i < c.slot ? i : i + 1]) << i;
            EXPECT_EQ(icon(i)->transform().tx, 0) << i;
        }
        EXPECT_EQ(held->transform(), CGAffineTransformMakeTranslation(60 + 30, 10 + 79 * double(c.slot % 6) +
                                                                                   480 * double(c.slot / 6)));
        EXPECT_EQ(rt::send<rt::Object*>(held.get(), rt::sel("delegate")), nullptr);
        EXPECT_EQ(held->superview(), column()) << "the held view stays in the column until teardown";

        // SpringBoard is asked only when the icon's animation ends.
        advanceTo(t0, 0.4995);
        EXPECT_FALSE(held->isHidden());
        EXPECT_EQ(count("app.closed"), 0u);
        advanceTo(t0, 0.5005);
        EXPECT_TRUE(held->isHidden());
        EXPECT_EQ(details("app.closed"), std::vector<std::string>{appId(c.slot)});
        EXPECT_EQ(heldName, "App " + std::to_string(c.slot));
        EXPECT_EQ(panelState(), PanelState::Open);
    }
}

// A view the column does not hold (here SpringBoard's own view of the front app) removes nothing
// and moves no other icon, yet still slides away, hides and has its app closed.
TEST_F(ClosingAppsTest, AViewNotInTheColumnMovesNothingElse) {
    auto options = withApps(7);
    options.apps.push_back({"com.apple.mobilesafari", ""});
    options.frontApp = "com.apple.mobilesafari";
    boot(options);
    openAndSettle();
    auto* switcher = SBAppSwitcherController::sharedInstance();
    rt::Ref<SBIconView> outsider(switcher->iconViewForIdentifier("com.apple.mobilesafari"));
    ASSERT_NE(outsider.get(), nullptr);
    const CGAffineTransform outsiderBefore = outsider->transform();
    std::vector<double> ys = translationsY();
    column()->setContentSize(CGSizeMake(1, 1));
    clearLog();

    killApp(outsider.get());
    EXPECT_EQ(iconCount(), 7u);
    EXPECT_EQ(translationsY(), ys);
    EXPECT_EQ(column()->contentSize(), CGSizeMake(80, 960)) << "the content size is set again";
    EXPECT_EQ(outsider->transform(), CGAffineTransformTranslate(outsiderBefore, outsider->frame().size.width + 30, 0));
    settle();
    EXPECT_TRUE(outsider->isHidden());
    EXPECT_EQ(details("app.closed"), std::vector<std::string>{"com.apple.mobilesafari"});
}

// A hold on a column icon reaches SpringBoard's long-press handling, which the system turns into
// closing that app while the panel is open.
TEST_F(ClosingAppsTest, HoldingAColumnIconClosesItsApp) {
    boot(withApps(4));
    openAndSettle();
    clearLog();
    uikit::touch::hold(middleOnScreen(icon(1)), 0.7);
    settle();
    EXPECT_EQ(details("app.closed"), std::vector<std::string>{appId(1)});
    EXPECT_EQ(count("switcher.closeboxes"), 0u);
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"App 0", "App 2", "App 3"}));
}

// The completion holds the icon: a teardown in the middle of the animation does not take the view
// from under it, and the app is still closed.
TEST_F(ClosingAppsTest, TheHeldViewOutlivesATeardownUntilItsAppIsClosed) {
    boot(withApps(3));
    openAndSettle();
    rt::Object* held = icons()->objectAtIndex(1);
    rt::Class* iconViewClass = held->isa();
    const int64_t liveBefore = iconViewClass->liveInstances();
    clearLog();
    killApp(held);
    send<BOOL>("dismissWithAnimation:", BOOL{NO});
    EXPECT_EQ(panelState(), PanelState::Closed);
    // The other two column views went with the panel; the held one waits for its completion.
    EXPECT_EQ(iconViewClass->liveInstances(), liveBefore - 2);
    settle();
    EXPECT_EQ(details("app.closed"), std::vector<std::string>{appId(1)});
    // Now the held view is gone too, and so is SpringBoard's own view of the closed app.
    EXPECT_EQ(iconViewClass->liveInstances(), liveBefore - 4);
}

TEST_F(ClosingAppsTest, HoldingTheDateViewSlidesEveryIconOutTogether) {
    boot(withApps(5));
    openAndSettle();
    std::vector<rt::Ref<UIView>> all;
    for (size_t i = 0; i < iconCount(); ++i) all.emplace_back(icon(i));
    const CGSize content = column()->contentSize();
    clearLog();
    const double t0 = platform::now();
    send<void>("killAllApps");
    EXPECT_EQ(iconCount(), 0u);
    EXPECT_EQ(column()->contentSize(), content) << "the column keeps its pages";
    for (const auto& v : all) {
        EXPECT_EQ(v->transform().tx, 90);
        EXPECT_NE(rt::send<rt::Object*>(v.get(), rt::sel("delegate")), nullptr);
    }
    // A second call of the same press finds nothing left.
    send<void>("killAllApps");
    advanceTo(t0, 0.4995);
    EXPECT_EQ(count("app.closed"), 0u);
    advanceTo(t0, 0.5005);
    EXPECT_EQ(count("app.closed"), 5u);
    for (const auto& v : all) EXPECT_TRUE(v->isHidden());
    settle();
    EXPECT_EQ(count("app.closed"), 5u);
}

// The date view answers during the opening: the slots past the first page still hold the
// switcher's own views, which go the same way, and the end of the opening finds an empty column.
TEST_F(ClosingAppsTest, HoldingTheDateViewDuringTheOpeningClosesEveryApp) {
    boot(withApps(8));
    const double t0 = platform::now();
    gesture();
    advanceTo(t0, 0.3);
    uikit::touch::press(middleOnScreen(view("_dateView")), 1);
    advanceTo(t0, 0.85);
    // The first page's slide-outs take over from their slide-ins, whose completion (the end of the
    // opening) then runs at once, on an empty column.
    EXPECT_EQ(iconCount(), 0u);
    uikit::touch::release();
    settle();
    EXPECT_EQ(panelState(), PanelState::Open);
    EXPECT_EQ(count("app.closed"), 8u);
    EXPECT_EQ(column()->subviews().size(), 6u) << "the end of the opening built pages from nothing";
}

}  // namespace
