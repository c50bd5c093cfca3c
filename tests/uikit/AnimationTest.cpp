/*
 * Unit tests for view animation. The four timing curves are checked against an independent Bézier
 * sampler, and then the model/presentation split: a property takes its end value as soon as the
 * animations block runs, while the presentation value follows the curve once the delay has passed.
 * Later tests cover which properties get timelines, and when completions fire and with what
 * finished flag: taken over, removed from the hierarchy, released, dropped on a process reset, or
 * run to their end. Time moves only through platform::advance and platform::runDue, so each
 * instant checked is exact within kTol.
 */
#include "Support.h"

#include <cmath>

using namespace uikit_test;

namespace {

// The timing function's value at time fraction x, found by sampling the parametric curve densely
// (an independent route from the toolkit's solver).
double sampledCurve(double x1, double y1, double x2, double y2, double x) {
    // One coordinate of a cubic Bézier whose end points are 0 and 1; the term for the start point
    // vanishes because that point is 0.
    auto bez = [](double t, double p1, double p2) {
        double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // Steps of 1/200000 in t, with straight-line interpolation between neighbouring samples.
    const int n = 200000;
    double prevT = 0, prevX = 0;
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, bx = bez(t, x1, x2);
        // The first sample whose x reaches the target. t is interpolated between it and the
        // previous sample, and y is evaluated at that t; for x = 0 this gives f = 0, t = 0 and y =
        // 0.
        if (bx >= x) {
            double f = (x - prevX) / (bx - prevX);
            return bez(prevT + f * (t - prevT), y1, y2);
        }
        prevT = t;
        prevX = bx;
    }
    // Reached only for x above 1, because the curve's x is exactly 1 at t = 1.
    return 1;
}

// The control points are the standard values of the named ease-in, ease-out, ease-in-out and
// linear timing functions.
TEST(CurveTest, EachCurveFollowsItsCubicBezierTimingFunction) {
    struct Case {
        uikit::Curve curve;
        double x1, y1, x2, y2;
    } cases[] = {
        {uikit::Curve::EaseIn, 0.42, 0, 1, 1},
        {uikit::Curve::EaseOut, 0, 0, 0.58, 1},
        {uikit::Curve::EaseInOut, 0.42, 0, 0.58, 1},
        {uikit::Curve::Linear, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(uikit::curveName(c.curve));
        // The points include both ends, where every curve must give exactly 0 and 1.
        for (double x : {0.0, 0.01, 0.1, 0.25, 0.5, 0.75, 0.9, 0.99, 1.0})
            EXPECT_NEAR(uikit::curveValue(c.curve, x), sampledCurve(c.x1, c.y1, c.x2, c.y2, x), 1e-6) << "x " << x;
    }
    // Landmarks that tell the curves apart.
    EXPECT_NEAR(uikit::curveValue(uikit::Curve::EaseInOut, 0.5), 0.5, 1e-9);
    // Ease-in starts slowly and stays below 0.35 halfway through; ease-out is already past 0.65.
    EXPECT_LT(uikit::curveValue(uikit::Curve::EaseIn, 0.5), 0.35);
    EXPECT_GT(uikit::curveValue(uikit::Curve::EaseOut, 0.5), 0.65);
    // Unrelated option bits such as AllowUserInteraction do not change which curve is chosen.
    EXPECT_EQ(uikit::curveFromOptions(UIViewAnimationOptionCurveEaseIn | UIViewAnimationOptionAllowUserInteraction),
              uikit::Curve::EaseIn);
    EXPECT_EQ(uikit::curveFromOptions(UIViewAnimationOptionCurveLinear), uikit::Curve::Linear);
}

class AnimationTest : public ToolkitTest {};

TEST_F(AnimationTest, ModelValueAtOncePresentationFollowsTheCurveAfterTheDelay) {
    struct Case {
        unsigned options;
        uikit::Curve curve;
    } cases[] = {
        {UIViewAnimationOptionCurveEaseIn, uikit::Curve::EaseIn},
        {UIViewAnimationOptionCurveEaseOut, uikit::Curve::EaseOut},
        {UIViewAnimationOptionCurveEaseInOut, uikit::Curve::EaseInOut},
        {UIViewAnimationOptionCurveLinear, uikit::Curve::Linear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(uikit::curveName(c.curve));
        // Each curve gets a fresh process, so the clock starts at 0 and the instants below are
        // absolute.
        platform::resetProcess();
        // The view starts 220 points off the left edge, so a translation of 220 brings it fully
        // into view.
        auto v = rt::make<UIView>(CGRectMake(-220, 100, 220, 380));
        std::vector<std::pair<double, BOOL>> done;
        UIView::animateWithDurationDelayOptionsAnimationsCompletion(
            0.5, 0.2, c.options, [&] { v->setTransform(CGAffineTransformTranslate(v->transform(), 220, 0)); },
            [&](BOOL finished) { done.push_back({platform::now(), finished}); });

        // The model has its end value before any time passes; the frame stays the created one.
        EXPECT_EQ(v->transform().tx, 220);
        // A transform never changes the stored frame; only the presentation moves.
        expectRect(v->frame(), -220, 100, 220, 380);
        EXPECT_EQ(v->presentationTransform().tx, 0);

        // At 0.15 the animation is still inside its 0.2 s delay.
        platform::advance(0.15);  // still inside the delay
        EXPECT_EQ(v->presentationTransform().tx, 0);
        for (double at : {0.3, 0.45, 0.6}) {
            // advance takes a duration, so the step is the target instant minus now.
            platform::advance(at - platform::now());
            // The curve's input is the fraction of the duration elapsed after the delay: 0.2 at
            // 0.3, 0.5 at 0.45, 0.8 at 0.6.
            double expected = 220 * uikit::curveValue(c.curve, (at - 0.2) / 0.5);
            EXPECT_NEAR(v->presentationTransform().tx, expected, 1e-6) << "at " << at;
            expectRect(v->presentationFrameOnScreen(), -220 + expected, 100, 220, 380);
        }
        EXPECT_TRUE(done.empty());
        // 0.7 is the delay plus the duration.
        platform::advance(0.7 - platform::now());
        ASSERT_EQ(done.size(), 1u);
        EXPECT_NEAR(done[0].first, 0.7, kTol);
        EXPECT_EQ(done[0].second, YES);
        EXPECT_FALSE(v->isAnimating());
        EXPECT_EQ(v->presentationTransform().tx, 220);
        // Five more seconds prove the completion is not run again.
        platform::advance(5);
        EXPECT_EQ(done.size(), 1u);
    }
}

TEST_F(AnimationTest, EveryAnimatablePropertyRecordsItsTimeline) {
    auto v = rt::make<UIView>(CGRectMake(0, 0, 100, 100));
    v->setBackgroundColor(UIColor::clearColor().get());
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, UIViewAnimationOptionCurveLinear,
        [&] {
            v->setFrame(CGRectMake(100, 200, 50, 60));
            v->setAlpha(0);
            v->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.7).get());
        },
        nullptr);
    // A frame change is recorded as center and bounds; together with alpha and colour that makes
    // four timelines.
    ASSERT_EQ(v->animations().size(), 4u);  // center, bounds, alpha, colour
    for (const auto& a : v->animations()) {
        EXPECT_EQ(a.start, 0);
        EXPECT_EQ(a.delay, 0);
        EXPECT_EQ(a.duration, 1.0);
        EXPECT_EQ(a.curve, uikit::Curve::Linear);
    }
    platform::advance(0.5);
    // Halfway and linear: center goes from (50, 50) toward (125, 230), giving (87.5, 140), and the
    // size goes from 100×100 toward 50×60, giving 75×80, so the origin is (87.5 − 37.5, 140 − 40)
    // = (50, 100).
    expectRect(v->presentationFrame(), 50, 100, 75, 80);
    EXPECT_NEAR(v->presentationAlpha(), 0.5, 1e-9);
    // Colour alpha goes from clear (0) toward 0.7, so it is 0.35 halfway.
    EXPECT_NEAR(v->presentationBackgroundColor().a, 0.35, 1e-9);
    expectRect(v->frame(), 100, 200, 50, 60);
    EXPECT_EQ(v->alpha(), 0);
}

TEST_F(AnimationTest, DefaultCurveOfTheShortFormIsEaseInOutWithoutDelay) {
    auto v = rt::make<UIView>(CGRectMake(0, 0, 10, 10));
    int runs = 0;
    UIView::animateWithDurationAnimationsCompletion(
        0.5, [&] { v->setCenter({105, 5}); }, [&](BOOL) { ++runs; });
    ASSERT_EQ(v->animations().size(), 1u);
    EXPECT_EQ(v->animations()[0].curve, uikit::Curve::EaseInOut);
    platform::advance(0.25);
    // The center moves from 5 to 105; ease-in-out gives 0.5 at the midpoint, hence 55.
    EXPECT_NEAR(v->presentationCenter().x, 55, 1e-9);  // ease-in-out is symmetric about the middle
    platform::advance(0.25);
    EXPECT_EQ(runs, 1);
}

TEST_F(AnimationTest, CompletionRunsOnceWhenALaterAnimationTakesTheProperty) {
    auto v = rt::make<UIView>(CGRectMake(0, 0, 10, 10));
    std::vector<std::pair<double, BOOL>> first, second;
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, UIViewAnimationOptionCurveLinear, [&] { v->setTransform(CGAffineTransformMakeTranslation(100, 0)); },
        [&](BOOL f) { first.push_back({platform::now(), f}); });
    platform::advance(0.5);
    // At 0.5 the second animation takes over the transform, which interrupts the first.
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, UIViewAnimationOptionCurveLinear, [&] { v->setTransform(CGAffineTransformMakeTranslation(0, 0)); },
        [&](BOOL f) { second.push_back({platform::now(), f}); });
    // Interrupted: reported on the next turn of the run loop, not inside the call.
    EXPECT_TRUE(first.empty());
    // runDue runs what is due without moving the clock.
    platform::runDue();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].second, NO);
    EXPECT_NEAR(first[0].first, 0.5, kTol);
    // Without BeginFromCurrentState the new animation starts from the model value (100), as the
    // platform does, not from where the view was shown (50).
    EXPECT_NEAR(v->presentationTransform().tx, 100, 1e-9);
    platform::advance(0.5);
    // Linear from 100 toward 0, halfway through: 50.
    EXPECT_NEAR(v->presentationTransform().tx, 50, 1e-9);
    platform::advance(0.5);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].second, YES);
    // The first completion is not reported a second time when the second animation ends.
    EXPECT_EQ(first.size(), 1u);
}

TEST_F(AnimationTest, BeginFromCurrentStateStartsWhereTheViewIsShown) {
    auto v = rt::make<UIView>(CGRectMake(0, 0, 10, 10));
    // Linear from 1 to 0, so the shown alpha is 0.75 at 0.25.
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, UIViewAnimationOptionCurveLinear, [&] { v->setAlpha(0); }, nullptr);
    platform::advance(0.25);
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, UIViewAnimationOptionCurveLinear | UIViewAnimationOptionBeginFromCurrentState,
        [&] { v->setAlpha(1); }, nullptr);
    // With BeginFromCurrentState the new animation starts from the shown 0.75, heading to 1.
    EXPECT_NEAR(v->presentationAlpha(), 0.75, 1e-9);
    platform::advance(0.5);
    // Halfway through: 0.75 + 0.25 × 0.5 = 0.875.
    EXPECT_NEAR(v->presentationAlpha(), 0.875, 1e-9);
}

TEST_F(AnimationTest, CompletionWaitsForEveryAnimationOfItsBlock) {
    auto a = rt::make<UIView>(CGRectMake(0, 0, 10, 10));
    auto b = rt::make<UIView>(CGRectMake(0, 0, 10, 10));
    std::vector<BOOL> done;
    // One completion covers both views' animations.
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, 0,
        [&] {
            a->setAlpha(0.5);
            b->setAlpha(0.5);
        },
        [&](BOOL f) { done.push_back(f); });
    // One of the two is taken over half way; the other runs to its end.
    platform::advance(0.5);
    // This takes over a's alpha; b's animation runs on to 1.0.
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(0.1, 0, 0, [&] { a->setAlpha(1); }, nullptr);
    platform::advance(0.4);
    EXPECT_TRUE(done.empty());
    platform::advance(0.1);
    ASSERT_EQ(done.size(), 1u);
    // It is reported only when b ends at 1.0, and with NO because a was taken over.
    EXPECT_EQ(done[0], NO);
}

TEST_F(AnimationTest, RemovalFromTheHierarchyInterruptsTheSubtreesAnimations) {
    auto parent = rt::make<UIView>(CGRectMake(0, 0, 100, 100));
    auto child = rt::make<UIView>(CGRectMake(0, 0, 10, 10));
    parent->addSubview(child.get());
    std::vector<std::pair<double, BOOL>> done;
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0.5, 0, [&] { child->setCenter({50, 50}); }, [&](BOOL f) { done.push_back({platform::now(), f}); });
    platform::advance(0.3);
    // The parent has no superview, so removing it does nothing and the child stays attached to it.
    parent->removeFromSuperview();  // not in anything: nothing happens
    platform::runDue();
    EXPECT_TRUE(done.empty());
    // Detaching the child interrupts its animation, even inside the delay.
    child->removeFromSuperview();
    platform::runDue();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].second, NO);
    EXPECT_NEAR(done[0].first, 0.3, kTol);
    EXPECT_FALSE(child->isAnimating());
    // After the interruption the presentation jumps to the model value.
    EXPECT_EQ(child->presentationCenter().x, 50);
    platform::advance(2);
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(AnimationTest, CompletionHoldingTheLastReferenceReleasesTheViewSafely) {
    auto before = rt::liveInstancesOfKind(UIView::classObject());
    int runs = 0;
    {
        auto window = showWindow();
        auto v = rt::make<UIView>(CGRectMake(0, 0, 10, 10));
        window->addSubview(v.get());
        rt::Ref<UIView> captured = v;
        UIView::animateWithDurationDelayOptionsAnimationsCompletion(
            0.5, 0, 0, [&] { v->setAlpha(0); },
            [captured, &runs](BOOL) {
                ++runs;
                captured->removeFromSuperview();
            });
        // Only the completion keeps the view now; the window goes too.
    }
    // The view outlives the scope even though both the window and v are gone.
    EXPECT_GT(rt::liveInstancesOfKind(UIView::classObject()), before);
    platform::advance(1);
    EXPECT_EQ(runs, 1);
    // Once the completion has run and been destroyed, the last reference to the view goes with it.
    EXPECT_EQ(rt::liveInstancesOfKind(UIView::classObject()), before);
    EXPECT_EQ(uikit::pendingTransactions(), 0u);
}

TEST_F(AnimationTest, ReleasingAnAnimatedWindowTakesItOffScreenAtOnceAndReportsInterruption) {
    // The window is held only by this Ref, so clearing it below releases it.
    auto window = showWindow(9999);
    auto icon = rt::make<UIView>(CGRectMake(0, 0, 60, 62));
    window->addSubview(icon.get());
    std::vector<std::pair<double, BOOL>> done;
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        0.5, 0, 0,
        [&] {
            window->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.7).get());
            icon->setTransform(CGAffineTransformMakeTranslation(80, 0));
        },
        [&](BOOL f) { done.push_back({platform::now(), f}); });
    platform::advance(0.2);
    icon = nullptr;
    window = nullptr;
    // The window leaves the screen at the moment it is released, with no time passing.
    EXPECT_TRUE(uikit::windowsOnScreen().empty());
    // advance(0) lets the run loop deliver the interruption without moving the clock.
    platform::advance(0);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].second, NO);
    EXPECT_NEAR(done[0].first, 0.2, kTol);
}

TEST_F(AnimationTest, BlockWithoutChangesCompletesWhenItsTimeIsUp) {
    std::vector<double> at;
    // An empty block still completes with YES once its delay and duration have passed: 0.112 +
    // 0.375 = 0.487.
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(0.375, 0.112, 0, [] {}, [&](BOOL f) {
        EXPECT_EQ(f, YES);
        at.push_back(platform::now());
    });
    // Null blocks are accepted, and there is no completion to report.
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(0.5, 0, 0, nullptr, nullptr);
    platform::advance(1);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_NEAR(at[0], 0.487, kTol);
}

TEST_F(AnimationTest, StaggeredCompletionsArriveInTimeOrder) {
    // The closing of a page of five icons: slide-outs staggered by 0.112 s, 0.375 s each.
    std::vector<rt::Ref<UIView>> icons;
    std::vector<std::pair<int, double>> ends;
    for (int k = 0; k < 5; ++k) {
        icons.push_back(rt::make<UIView>(CGRectMake(0, 0, 60, 62)));
        // Each icon's delay is k × 0.112, so the icons start one after another.
        UIView::animateWithDurationDelayOptionsAnimationsCompletion(
            0.375, k * 0.112, UIViewAnimationOptionCurveEaseIn,
            [&, k] { icons[k]->setTransform(CGAffineTransformTranslate(icons[k]->transform(), 80, 0)); },
            [&, k](BOOL) { ends.push_back({k, platform::now()}); });
    }
    platform::advance(2);
    ASSERT_EQ(ends.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(ends[k].first, k);
        // For example, k = 4 ends at 0.448 + 0.375 = 0.823.
        EXPECT_NEAR(ends[k].second, k * 0.112 + 0.375, kTol);
    }
}

TEST_F(AnimationTest, ANewProcessDropsAnimationsWithoutRunningTheirCompletions) {
    auto v = rt::make<UIView>(CGRectMake(0, 0, 10, 10));
    int runs = 0;
    UIView::animateWithDurationAnimationsCompletion(0.5, [&] { v->setAlpha(0); }, [&](BOOL) { ++runs; });
    // The reset drops the animation without calling its completion.
    platform::resetProcess();
    EXPECT_FALSE(v->isAnimating());
    EXPECT_EQ(uikit::pendingTransactions(), 0u);
    platform::advance(1);
    EXPECT_EQ(runs, 0);
}

TEST_F(AnimationTest, TranslationsAddUpWhileTheFrameKeepsItsCreatedValue) {
    auto window = showWindow();
    // The label starts 245 points to the left, so a translation of 245 brings it on screen.
    auto v = rt::make<UIView>(CGRectMake(-245, 390, 225, 23));
    window->addSubview(v.get());
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        0.5, 0, UIViewAnimationOptionCurveEaseOut,
        [&] { v->setTransform(CGAffineTransformTranslate(v->transform(), 245, 0)); }, nullptr);
    // The first animation has fully finished before the second starts.
    platform::advance(1);
    // Translating by −245 from the current 245 sets the model value back to 0.
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        0.5, 0, UIViewAnimationOptionCurveEaseIn,
        [&] { v->setTransform(CGAffineTransformTranslate(v->transform(), -245, 0)); }, nullptr);
    EXPECT_EQ(v->transform().tx, 0);
    expectRect(v->frame(), -245, 390, 225, 23);
    platform::advance(0.25);
    // Ease-in at the halfway fraction: the shown translation has come down from 245 by 245 ×
    // curveValue(EaseIn, 0.5).
    double shown = 245 - 245 * uikit::curveValue(uikit::Curve::EaseIn, 0.5);
    expectRect(v->presentationFrameOnScreen(), -245 + shown, 390, 225, 23);
}

}  // namespace
