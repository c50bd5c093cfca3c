/*
 * Checks the screen's window list, the key window, the screen, device and application set up per
 * process, and how a point on the screen is resolved to a view. Each fixture comes from
 * ToolkitTest, so every test starts in a new process with a 320 × 480 screen at scale 1 and
 * nothing on it. The hit tests build small view trees with known frames and compare
 * `uikit::hitTestScreen` with the view expected under a point. They cover hiding, alpha,
 * interaction, window levels, a view shown mid-animation and scroll offsets.
 */
#include "Support.h"

using namespace uikit_test;

namespace {

class WindowTest : public ToolkitTest {};

TEST_F(WindowTest, ScreenShowsVisibleWindowsByLevelThenByOrderShownAndHoldsThemWeakly) {
    auto a = showWindow(0);
    auto panel = showWindow(9999);
    auto b = showWindow(0);
    auto hiddenOne = rt::make<UIWindow>(UIScreen::mainScreen()->bounds());  // never shown
    // Level decides order before showing does: the panel was shown second, but its level of 9999
    // puts it after both level-0 windows. `hiddenOne` was never made visible, so it is not listed.
    // The key window is `b`, the last made key.
    EXPECT_EQ(uikit::windowsOnScreen(), (std::vector<UIWindow*>{a.get(), b.get(), panel.get()}));
    EXPECT_EQ(uikit::keyWindow(), b.get());

    // Showing again brings a window to the top of its level.
    a->setHidden(YES);
    EXPECT_EQ(uikit::windowsOnScreen(), (std::vector<UIWindow*>{b.get(), panel.get()}));
    // `a` comes back above `b` inside level 0, not at its old place, and the panel stays above
    // both.
    a->makeKeyAndVisible();
    EXPECT_EQ(uikit::windowsOnScreen(), (std::vector<UIWindow*>{b.get(), a.get(), panel.get()}));

    // The last release takes a window, and its views, off the screen.
    auto view = rt::make<UIView>(CGRectMake(0, 0, 10, 10));
    panel->addSubview(view.get());
    EXPECT_EQ(view->window(), panel.get());
    // This Ref is the panel's last holder, so the window goes away and drops its subviews. `view`
    // itself stays alive through its own Ref, with no superview and no window.
    panel = nullptr;
    EXPECT_EQ(uikit::windowsOnScreen(), (std::vector<UIWindow*>{b.get(), a.get()}));
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_EQ(view->window(), nullptr);
}

TEST_F(WindowTest, ANewProcessLeavesNoWindowOnScreen) {
    auto w = showWindow();
    // The reset clears the screen even though `w` still holds the window.
    platform::resetProcess();
    EXPECT_TRUE(uikit::windowsOnScreen().empty());
    EXPECT_EQ(uikit::keyWindow(), nullptr);
}

TEST_F(WindowTest, ScreenDeviceAndApplicationAreConfiguredPerProcess) {
    // This overrides the 320 × 480 at scale 1 set in SetUp; the reset below is expected to bring
    // back 320 × 480 and a new shared application.
    uikit::configureScreen({768, 1024}, 2);
    uikit::configureDevice("5.1.1", "iPad");
    expectRect(UIScreen::mainScreen()->bounds(), 0, 0, 768, 1024);
    EXPECT_EQ(UIScreen::mainScreen()->scale(), 2);
    EXPECT_EQ(UIDevice::currentDevice()->systemVersion(), "5.1.1");
    EXPECT_EQ(UIDevice::currentDevice()->model(), "iPad");
    // The application's SpringBoard-only queries answer by selector; the plain one has no front app.
    UIApplication* app = UIApplication::sharedApplication();
    // These go through runtime dispatch by selector, not the C++ members. The plain application
    // answers null for the front application and 1.0 for the backlight level.
    EXPECT_EQ((rt::send<rt::Object*>(app, rt::sel("_accessibilityFrontMostApplication"))), nullptr);
    EXPECT_EQ((rt::send<float>(app, rt::sel("currentBacklightLevel"))), 1.0f);
    // The class-side `sharedApplication` selector returns the same instance as the C++ accessor.
    EXPECT_EQ((rt::sendClass<rt::Object*>(UIApplication::classObject(), rt::sel("sharedApplication"))), app);

    platform::resetProcess();
    expectRect(UIScreen::mainScreen()->bounds(), 0, 0, 320, 480);
    EXPECT_NE(UIApplication::sharedApplication(), nullptr);
}

// Board overrides the two virtual queries; sending their selectors to it must reach the overrides,
// so selector dispatch goes through the subclass.
TEST_F(WindowTest, ASubclassReplacesTheSharedApplicationAndAnswersBySelector) {
    struct Board : UIApplication {
        rt::Ref<rt::Object> front = rt::make<rt::Object>();
        rt::Object* _accessibilityFrontMostApplication() override { return front.get(); }
        float currentBacklightLevel() override { return 0.25f; }
    };
    auto board = rt::make<Board>();
    UIApplication::setSharedApplication(board);
    EXPECT_EQ(UIApplication::sharedApplication(), board.get());
    EXPECT_EQ((rt::send<rt::Object*>(board.get(), rt::sel("_accessibilityFrontMostApplication"))), board->front.get());
    EXPECT_EQ((rt::send<float>(board.get(), rt::sel("currentBacklightLevel"))), 0.25f);
}

class HitTest : public ToolkitTest {};

// On screen, back covers (0,0)-(200,200), front (50,50)-(150,150), child (60,60)-(80,80) and
// overhang (140,140)-(180,180). At (145,145) front and overhang overlap, and overhang, added
// later, wins. (155,155) lies inside overhang's frame but outside front's bounds, so the search
// never reaches overhang and stops at back. The image view and label fully cover child at (65,65),
// yet child is still returned.
TEST_F(HitTest, SkipsHiddenTransparentNonInteractiveAndOutOfBoundsViews) {
    auto window = showWindow();
    auto back = rt::make<UIView>(CGRectMake(0, 0, 200, 200));
    window->addSubview(back.get());
    auto front = rt::make<UIView>(CGRectMake(50, 50, 100, 100));
    back->addSubview(front.get());
    auto child = rt::make<UIView>(CGRectMake(10, 10, 20, 20));
    front->addSubview(child.get());
    auto overhang = rt::make<UIView>(CGRectMake(90, 90, 40, 40));  // reaches past front's bounds
    front->addSubview(overhang.get());

    struct Case {
        const char* name;
        std::function<void()> change;
        CGPoint at;
        UIView* expected;
    } cases[] = {
        {"deepest view", [] {}, {65, 65}, child.get()},
        {"a view above its elder sibling", [] {}, {145, 145}, overhang.get()},
        {"outside the parent's bounds", [] {}, {155, 155}, back.get()},
        {"hidden", [&] { front->setHidden(YES); }, {65, 65}, back.get()},
        {"alpha below 0.01", [&] { front->setAlpha(0.005); }, {65, 65}, back.get()},
        {"alpha at 0.01", [&] { front->setAlpha(0.01); }, {65, 65}, child.get()},
        {"interaction off hides the subviews too", [&] { front->setUserInteractionEnabled(NO); }, {65, 65}, back.get()},
        {"image view ignores touches", [&] {
             auto iv = rt::make<UIImageView>(CGRectMake(0, 0, 20, 20));
             child->addSubview(iv.get());
         }, {65, 65}, child.get()},
        {"label ignores touches", [&] {
             auto label = rt::make<UILabel>(CGRectMake(0, 0, 20, 20));
             child->addSubview(label.get());
         }, {65, 65}, child.get()},
        {"outside the window", [] {}, {400, 10}, nullptr},
    };
    // Each case starts from the same tree: front shown, opaque and interactive, and child with no
    // subviews.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        front->setHidden(NO);
        front->setAlpha(1);
        front->setUserInteractionEnabled(YES);
        // The list is copied first because removeFromSuperview changes child's subviews while the
        // loop runs.
        for (auto& s : std::vector<rt::Ref<UIView>>(child->subviews())) s->removeFromSuperview();
        c.change();
        EXPECT_EQ(uikit::hitTestScreen(c.at), c.expected);
    }
}

// The high window at level 10 is searched first. With its interaction off or hidden, the point
// falls to the low window, which has no subviews and so answers itself.
TEST_F(HitTest, TopWindowFirstAndHiddenWindowsPassTouchesOn) {
    auto low = showWindow(0);
    auto high = showWindow(10);
    auto small = rt::make<UIView>(CGRectMake(0, 0, 50, 50));
    high->addSubview(small.get());
    high->setUserInteractionEnabled(NO);
    EXPECT_EQ(uikit::hitTestScreen({10, 10}), low.get());
    high->setUserInteractionEnabled(YES);
    EXPECT_EQ(uikit::hitTestScreen({10, 10}), small.get());
    high->setHidden(YES);
    EXPECT_EQ(uikit::hitTestScreen({10, 10}), low.get());
}

// The frame spans x 240–300, and the +80 translation shows the icon at 320–380, off the screen.
// The linear 1 s animation back to identity changes the model at once, but hit testing follows
// what is shown. At t = 0.5 the icon is shown at 280–340, so x 250 misses and x 285 hits. At t = 1
// it is back at 240–300.
TEST_F(HitTest, UsesWhereAMovingViewIsShownNotWhereItWillEnd) {
    auto window = showWindow();
    auto icon = rt::make<UIView>(CGRectMake(240, 10, 60, 62));
    window->addSubview(icon.get());
    icon->setTransform(CGAffineTransformMakeTranslation(80, 0));  // waiting off to the right
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, UIViewAnimationOptionCurveLinear,
        [&] { icon->setTransform(CGAffineTransformTranslate(icon->transform(), -80, 0)); }, nullptr);
    // The model is in place at once, the icon is not.
    EXPECT_EQ(uikit::hitTestScreen({250, 20}), window.get());
    platform::advance(0.5);
    EXPECT_EQ(uikit::hitTestScreen({250, 20}), window.get());
    EXPECT_EQ(uikit::hitTestScreen({285, 20}), icon.get());
    platform::advance(0.5);
    EXPECT_EQ(uikit::hitTestScreen({250, 20}), icon.get());
}

// With offset 0, second's content y of 490 puts it below the 480-point column, so (250,20) lands
// on the column. An offset of 480 shows it at screen y 10, x 240–300.
TEST_F(HitTest, ScrollOffsetShiftsSubviewsAndBoundsClip) {
    auto window = showWindow();
    auto column = rt::make<UIScrollView>(CGRectMake(240, 0, 80, 480));
    column->setContentSize({80, 960});
    window->addSubview(column.get());
    auto second = rt::make<UIView>(CGRectMake(0, 490, 60, 62));  // on the second page
    column->addSubview(second.get());
    EXPECT_EQ(uikit::hitTestScreen({250, 20}), column.get());
    column->setContentOffset({0, 480});
    EXPECT_EQ(uikit::hitTestScreen({250, 20}), second.get());
    expectRect(second->presentationFrameOnScreen(), 240, 10, 60, 62);
    // A subview placed outside the scroll view's bounds takes no touch there.
    auto outside = rt::make<UIView>(CGRectMake(-100, 480, 50, 50));
    column->addSubview(outside.get());
    EXPECT_EQ(uikit::hitTestScreen({160, 10}), window.get());
    // A nil target view gives screen coordinates: 490 minus the offset of 480 gives 10.
    EXPECT_EQ(column->convertPointToView({0, 490}, nullptr).y, 10);
}

TEST_F(HitTest, HierarchyOperationsKeepOrderAndOwnership) {
    auto parent = rt::make<UIView>(CGRectMake(0, 0, 10, 10));
    auto a = rt::make<UIView>(), b = rt::make<UIView>(), c = rt::make<UIView>();
    parent->addSubview(a.get());
    parent->addSubview(b.get());
    // Index 0 is the bottom, so c goes beneath a and b.
    parent->insertSubviewAtIndex(c.get(), 0);
    auto order = [&] {
        std::vector<UIView*> out;
        for (auto& s : parent->subviews()) out.push_back(s.get());
        return out;
    };
    EXPECT_EQ(order(), (std::vector<UIView*>{c.get(), a.get(), b.get()}));
    parent->bringSubviewToFront(c.get());
    EXPECT_EQ(order(), (std::vector<UIView*>{a.get(), b.get(), c.get()}));
    parent->addSubview(a.get());  // re-adding moves it to the top
    EXPECT_EQ(order(), (std::vector<UIView*>{b.get(), c.get(), a.get()}));
    // The two counts here are the local Ref and the parent's.
    EXPECT_EQ(a->retainCount(), 2u);
    auto other = rt::make<UIView>();
    other->addSubview(a.get());  // moving to another parent leaves the first
    EXPECT_EQ(order(), (std::vector<UIView*>{b.get(), c.get()}));
    // Still 2: the first parent gave up its reference when other took one.
    EXPECT_EQ(a->retainCount(), 2u);
    // `a` is now other's subview, so adding other under `a` would make a loop and leaves other
    // with no superview.
    a->addSubview(other.get());  // a cycle is refused
    EXPECT_EQ(other->superview(), nullptr);
}

}  // namespace
