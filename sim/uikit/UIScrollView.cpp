/*
 * Implements a scroll view whose content offset is its bounds origin, moved by its own pan
 * recognizer. The recognizer's target-action reaches handlePan through the "handlePan:" selector,
 * which registerScrollMethods must add to the class before any pan fires. A drag runs dragBegan,
 * then dragMoved for each change, then dragEnded or dragCancelled. Those last two call settle,
 * which animates to a target offset and, after the same duration, clears decelerating_ and tells
 * the delegate that scrolling has ended. settleTimer_ is shared by dragBegan, settle and the
 * destructor, so at most one end report is pending at a time.
 */
#include "uikit/UIScrollView.h"

#include "uikit/Registry.h"
#include "uikit/UIGestureRecognizer.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

// The scroll view's own pan: it only starts along an axis the content can scroll.
class ScrollPan : public UIPanGestureRecognizer {
public:
    explicit ScrollPan(UIScrollView* owner) : owner_(owner) {}

protected:
    // The larger part of the movement picks the axis, and a tie counts as horizontal. A movement
    // of (3, -5) is vertical and begins only if the content is taller than the view.
    bool shouldBeginWith(CGSize d) const override {
        if (!owner_->isScrollEnabled()) return false;
        CGPoint max = owner_->maximumContentOffset();
        bool horizontal = std::fabs(d.width) >= std::fabs(d.height);
        return horizontal ? max.x > 0 : max.y > 0;
    }

private:
    UIScrollView* owner_;
};

void handlePan(rt::Object* self, rt::SEL, rt::Object* sender) {
    // Settling calls out (animations, the delegate's timer); the view stays for the whole step.
    rt::Ref<UIScrollView> sv(static_cast<UIScrollView*>(self));
    auto* pan = static_cast<UIPanGestureRecognizer*>(sender);
    switch (pan->state()) {
    case UIGestureRecognizerState::Began:
        // The first report already carries movement, so it is applied right after the drag start
        // is recorded.
        sv->dragBegan();
        sv->dragMoved(pan->translation());
        break;
    case UIGestureRecognizerState::Changed: sv->dragMoved(pan->translation()); break;
    case UIGestureRecognizerState::Ended: sv->dragEnded(pan->translation(), pan->velocity()); break;
    case UIGestureRecognizerState::Cancelled: sv->dragCancelled(); break;
    default: break;
    }
}

}  // namespace

void uikit::detail::registerScrollMethods() {
    rt::addMethod(UIScrollView::classObject(), "handlePan:", &handlePan);
}

UIScrollView::UIScrollView() {
    clipsToBounds_ = YES;
    pan_ = rt::makeAs<ScrollPan>(UIPanGestureRecognizer::classObject(), this);
    pan_->addTargetAction(this, rt::sel("handlePan:"));
    addGestureRecognizer(pan_.get());
}

UIScrollView::UIScrollView(CGRect frame) : UIScrollView() { setFrame(frame); }

UIScrollView::~UIScrollView() {
    // The timer's closure holds this view without a reference, so the timer must not fire after
    // destruction.
    if (settleTimer_) platform::cancel(settleTimer_);
}

UIGestureRecognizer* UIScrollView::panGestureRecognizer() const { return pan_.get(); }

CGPoint UIScrollView::maximumContentOffset() const {
    // How far the content can scroll: content 1000 wide in a view 320 wide gives 680, and content
    // smaller than the view gives 0.
    return {std::max<CGFloat>(0, contentSize_.width - bounds_.size.width),
            std::max<CGFloat>(0, contentSize_.height - bounds_.size.height)};
}

CGPoint UIScrollView::clampOffset(CGPoint p) const {
    CGPoint max = maximumContentOffset();
    return {std::clamp<CGFloat>(p.x, 0, max.x), std::clamp<CGFloat>(p.y, 0, max.y)};
}

void UIScrollView::setContentOffset(CGPoint offset) { setBounds({offset, bounds_.size}); }

void UIScrollView::setContentOffsetAnimated(CGPoint offset, BOOL animated) {
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    // Starting from the current state makes an animation that replaces another continue from the
    // offset on screen.
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        uikit::kScrollSettleDuration, 0, UIViewAnimationOptionCurveEaseOut | UIViewAnimationOptionBeginFromCurrentState,
        [this, offset] { setContentOffset(offset); }, nullptr);
}

void UIScrollView::dragBegan() {
    // Catching a settling view stops it where it is shown; it does not report coming to rest.
    if (settleTimer_) {
        platform::cancel(settleTimer_);
        settleTimer_ = 0;
        // The shown offset must be read before the animations are removed, because afterwards the
        // presentation value falls back to the model target.
        CGPoint shown = presentationContentOffset();
        removeAllAnimations();
        setContentOffset(shown);
    }
    decelerating_ = NO;
    dragging_ = YES;
    dragStartOffset_ = contentOffset();
}

void UIScrollView::dragMoved(CGSize t) {
    // Offsets follow the translation measured from where the drag began: from offset 100, a
    // downward translation of 40 gives 60. An axis that cannot scroll keeps its starting value.
    CGPoint max = maximumContentOffset();
    // A finger moving right or down brings earlier content into view.
    CGPoint p{max.x > 0 ? dragStartOffset_.x - t.width : dragStartOffset_.x,
              max.y > 0 ? dragStartOffset_.y - t.height : dragStartOffset_.y};
    // Without bouncing, the offset stops at the edges. With bouncing it may go past them until
    // dragEnded settles it back in range.
    if (!bounces_) p = clampOffset(p);
    setContentOffset(p);
}

void UIScrollView::dragEnded(CGSize t, CGSize v) {
    // Applies the final translation before deciding where to settle.
    dragMoved(t);
    dragging_ = NO;
    CGPoint at = contentOffset();
    CGPoint target = clampOffset(at);
    // A release speed above 50 counts as a flick.
    bool moving = std::hypot(v.width, v.height) > 50;
    if (paging_) {
        // The page under the view, or the next one in the flick's direction; never more than one
        // page from where the drag began.
        auto page = [](CGFloat offset, CGFloat size, CGFloat start, CGFloat velocity, CGFloat max) -> CGFloat {
            if (size <= 0) return 0;
            double current = offset / size, from = std::round(start / size);
            // Worked case: page width 320, drag started at 320 (page 1), released at 500 (1.5625
            // pages). A velocity of -400 uses ceil, giving page 2 and offset 640; a velocity of
            // +400 uses floor, giving page 1; a slow release rounds to page 2. The final cap stops
            // at the last whole page, and the 1e-9 keeps an exact multiple such as 960/320 from
            // flooring to 2.
            double p = std::fabs(velocity) > 300 ? (velocity < 0 ? std::ceil(current) : std::floor(current))
                                                 : std::round(current);
            p = std::clamp(p, from - 1, from + 1);
            return std::clamp<CGFloat>(p * size, 0, std::floor(max / size + 1e-9) * size);
        };
        CGPoint max = maximumContentOffset();
        target = {page(at.x, bounds_.size.width, dragStartOffset_.x, v.width, max.x),
                  page(at.y, bounds_.size.height, dragStartOffset_.y, v.height, max.y)};
    } else if (moving) {
        // A flick carries the offset on by the distance the release velocity covers in half the
        // settle duration, then clamps it to the content.
        target = clampOffset({at.x - v.width * uikit::kScrollSettleDuration / 2,
                              at.y - v.height * uikit::kScrollSettleDuration / 2});
    } else if (target == at) {
        // A slow release that is already in range does not settle, so no end report is sent.
        return;
    }
    settle(target);
}

void UIScrollView::dragCancelled() {
    dragging_ = NO;
    // Cancelling always settles, even when the offset is already in range, so the delegate still
    // gets its end report.
    settle(clampOffset(contentOffset()));
}

void UIScrollView::settle(CGPoint target) {
    decelerating_ = YES;
    setContentOffsetAnimated(target, YES);
    // Replacing a pending timer means only the last settle reports.
    if (settleTimer_) platform::cancel(settleTimer_);
    settleTimer_ = platform::schedule(uikit::kScrollSettleDuration, [this] {
        // The delegate may release the scroll view (a panel closed from its page change); both
        // stay alive until it returns.
        rt::Ref<UIScrollView> keep(this);
        rt::Ref<rt::Object> delegate(delegate_);
        settleTimer_ = 0;
        decelerating_ = NO;
        static rt::Message<void(rt::Object*)> didEnd("scrollViewDidEndDecelerating:");
        didEnd(delegate.get(), this);
    });
}

std::string UIScrollView::dumpDetail() const {
    // snprintf cuts off any output longer than the buffer.
    char buf[96];
    std::snprintf(buf, sizeof buf, "offset %g,%g content %gx%g", contentOffset().x, contentOffset().y,
                  contentSize_.width, contentSize_.height);
    return buf;
}
