/*
 * Scrolls a paged pane and a vertical column in a shown window with simulated drags. It checks
 * where the content settles, when the delegate hears that deceleration ended, and how scrolling
 * interacts with buttons inside the content. The fixture's pane is 220 points wide over 440 points
 * of content, so its x offset runs 0–220, bouncing is off, and a Recorder is its delegate. Time
 * moves only through platform::advance, so checks sit just before or just after
 * kScrollSettleDuration.
 */
#include "Support.h"

using namespace uikit_test;

namespace {

// The controls pane: two pages of 220 points, paged, its controller as delegate.
class ScrollViewTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        window = showWindow(9999);
        delegate = rt::make<Recorder>();
        // This registers the delegate selector with the recorder. The returned selector is not
        // kept.
        Recorder::listen("scrollViewDidEndDecelerating:");
        pane = rt::make<UIScrollView>(CGRectMake(0, 100, 220, 380));
        pane->setContentSize({440, 380});
        pane->setPagingEnabled(YES);
        pane->setBounces(NO);
        pane->setDelegate(delegate.get());
        window->addSubview(pane.get());
    }
    rt::Ref<UIWindow> window;
    rt::Ref<Recorder> delegate;
    rt::Ref<UIScrollView> pane;
};

// Each case starts a second after the last so earlier settling has finished, then drags from x 180
// in 10 steps. A 150-point drag passes half the 220-point page. A 60-point drag turns the page
// only when quick (0.1 s), not over 0.6 s. From the last page a further drag stays at 220, the
// largest offset.
TEST_F(ScrollViewTest, PagedDragSettlesOnAPageAndTellsTheDelegateWhenAtRest) {
    struct Case {
        const char* name;
        CGFloat startOffset, dx;
        double seconds;
        CGFloat page;
    } cases[] = {
        {"past half way", 0, -150, 0.5, 220},
        {"short slow drag springs back", 0, -60, 0.6, 0},
        {"short quick flick turns the page", 0, -60, 0.1, 220},
        {"back to the first page", 220, 150, 0.5, 0},
        {"cannot go past the last page", 220, -200, 0.3, 220},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::advance(1);
        delegate->calls.clear();
        pane->setContentOffset({c.startOffset, 0});
        uikit::touch::drag({180, 300}, c.dx, 0, c.seconds, 10);
        double released = platform::now();
        EXPECT_TRUE(pane->isDecelerating());
        EXPECT_EQ(pane->contentOffset().x, c.page);  // the model is at the page at once
        EXPECT_TRUE(delegate->calls.empty());
        // The delegate call comes exactly kScrollSettleDuration after release: none 0.01 s before,
        // one call 0.09 s after.
        platform::advance(uikit::kScrollSettleDuration - 0.01);
        EXPECT_TRUE(delegate->calls.empty());
        platform::advance(0.1);
        ASSERT_EQ(delegate->calls.size(), 1u);
        EXPECT_NEAR(delegate->calls[0].time, released + uikit::kScrollSettleDuration, 1e-9);
        EXPECT_EQ(delegate->calls[0].sender, pane.get());
        EXPECT_FALSE(pane->isDecelerating());
        EXPECT_EQ(pane->presentationContentOffset().x, c.page);
        EXPECT_EQ(pane->contentOffset().y, 0);  // the content is no taller than the pane
    }
}

// After the 10-point move within the slop, the move to x 100 gives 180 − 100 = 80, so the whole
// distance from the down point counts once dragging starts. Dragging right to x 300 would give
// −120, which is held at 0.
TEST_F(ScrollViewTest, OffsetFollowsTheFingerWhileDragging) {
    uikit::touch::down({{180, 300}});
    platform::advance(0.1);
    uikit::touch::move({{170, 300}});  // within the slop: no scrolling yet
    EXPECT_EQ(pane->contentOffset().x, 0);
    uikit::touch::move({{100, 302}});
    EXPECT_TRUE(pane->isDragging());
    EXPECT_EQ(pane->contentOffset().x, 80);
    uikit::touch::move({{300, 302}});  // no bouncing: held at the first page
    EXPECT_EQ(pane->contentOffset().x, 0);
    uikit::touch::cancel();
    EXPECT_FALSE(pane->isDragging());
}

TEST_F(ScrollViewTest, NoInteractionNoScrolling) {
    pane->setUserInteractionEnabled(NO);
    uikit::touch::drag({180, 300}, -150, 0, 0.3);
    platform::advance(1);
    EXPECT_EQ(pane->contentOffset().x, 0);
    EXPECT_TRUE(delegate->calls.empty());
}

// With the offset at 220, the button at content x 250–325 shows at window x 30–105, y 100–175,
// under the touch at (60, 130). The drag lets down through but none of the up events, and the pane
// settles back at 0.
TEST_F(ScrollViewTest, DraggingCancelsTheTouchesOfAControlInTheContent) {
    auto target = rt::make<Recorder>();
    auto button = rt::make<UIButton>(CGRectMake(250, 0, 75, 75));
    pane->addSubview(button.get());
    button->addTargetActionForControlEvents(target.get(), Recorder::listen("down"), UIControlEventTouchDown);
    button->addTargetActionForControlEvents(target.get(), Recorder::listen("up"), 192);
    pane->setContentOffset({220, 0});
    uikit::touch::drag({60, 130}, 150, 0, 0.3);
    EXPECT_EQ(target->selectors(), (std::vector<std::string>{"down"}));
    platform::advance(1);
    EXPECT_EQ(pane->contentOffset().x, 0);
    EXPECT_EQ(delegate->count("scrollViewDidEndDecelerating:"), 1u);
}

// The torch at content x 365–440 shows at x 145–220 with the offset at 220, under the press at
// (180, 130). Whether the finger lifts inside or outside, the 192 wiring sends flashOff, and the
// held press scrolls nothing.
TEST_F(ScrollViewTest, ReleasingOutsideAControlInTheContentDoesNotScroll) {
    auto target = rt::make<Recorder>();
    auto torch = rt::make<UIButton>(CGRectMake(365, 0, 75, 75));
    pane->addSubview(torch.get());
    torch->addTargetActionForControlEvents(target.get(), Recorder::listen("flashOn"), UIControlEventTouchDown);
    torch->addTargetActionForControlEvents(target.get(), Recorder::listen("flashOff"), 192);
    pane->setContentOffset({220, 0});
    for (bool inside : {false, true}) {
        target->calls.clear();
        uikit::touch::press({180, 130});
        platform::advance(1);
        uikit::touch::release(inside);
        EXPECT_EQ(target->selectors(), (std::vector<std::string>{"flashOn", "flashOff"}));
        EXPECT_EQ(pane->contentOffset().x, 220);
    }
    platform::advance(1);
    EXPECT_TRUE(delegate->calls.empty());
}

// The animated set moves the model offset at once, while the presentation offset eases from 0. A
// retain count of 1 shows the pane does not retain its delegate. The later drag starts a
// deceleration, and freeing the pane before it ends sends nothing.
TEST_F(ScrollViewTest, AnimatedOffsetAndTheDelegateIsNotRetained) {
    pane->setContentOffsetAnimated({220, 0}, YES);
    EXPECT_EQ(pane->contentOffset().x, 220);
    EXPECT_EQ(pane->presentationContentOffset().x, 0);
    platform::advance(uikit::kScrollSettleDuration / 2);
    EXPECT_GT(pane->presentationContentOffset().x, 110);  // ease-out: past half way at half time
    platform::advance(1);
    EXPECT_EQ(pane->presentationContentOffset().x, 220);
    EXPECT_TRUE(delegate->calls.empty());  // a scroll in code does not decelerate
    EXPECT_EQ(delegate->retainCount(), 1u);

    // The pane goes away while settling: nothing is sent to anything.
    uikit::touch::drag({180, 300}, 150, 0, 0.3);
    pane->removeFromSuperview();
    pane = nullptr;
    platform::advance(1);
    EXPECT_TRUE(delegate->calls.empty());
}

// The button covering the content takes the touch. Once the drag begins the pane is removed and
// freed, and the rest of the touch must neither reach it nor leave a finger counted as touching.
TEST_F(ScrollViewTest, AScrollViewThatGoesAwayUnderTheFingerHearsNothingMore) {
    auto content = rt::make<UIButton>(CGRectMake(0, 0, 220, 380));
    pane->addSubview(content.get());
    uikit::touch::down({{180, 300}});
    uikit::touch::move({{120, 300}});
    EXPECT_TRUE(pane->isDragging());
    pane->removeFromSuperview();
    pane = nullptr;  // the finger still rests on the button it held
    uikit::touch::move({{60, 300}});
    uikit::touch::up({{60, 300}});
    platform::advance(1);
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_FALSE(uikit::touch::isTouching());
}

// The 480-point column over 1440 points of content has three pages, so its largest offset is 1440
// − 480 = 960. Each 300-point upward drag passes half a page and turns one page.
TEST_F(ScrollViewTest, VerticalColumnPagesByItsHeight) {
    auto column = rt::make<UIScrollView>(CGRectMake(240, 0, 80, 480));
    column->setContentSize({80, 1440});
    column->setPagingEnabled(YES);
    window->addSubview(column.get());
    uikit::touch::drag({280, 400}, 0, -300, 0.5);
    EXPECT_EQ(column->contentOffset().y, 480);
    EXPECT_EQ(column->contentOffset().x, 0);
    uikit::touch::drag({280, 400}, 20, -300, 0.5);
    EXPECT_EQ(column->contentOffset().y, 960);
    EXPECT_EQ(column->maximumContentOffset().y, 960);
}

}  // namespace
