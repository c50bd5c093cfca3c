#pragma once
// A scroll view: its bounds origin is the content offset, so the offset shifts its subviews. A
// finger dragged across it scrolls it (its own pan recognizer); a paged view settles on a multiple
// of its frame size after release and tells its delegate `scrollViewDidEndDecelerating:` when the
// settling ends.

#include "uikit/UIView.h"

class UIGestureRecognizer;

namespace uikit {
// How long a released drag takes to come to rest on its page.
constexpr double kScrollSettleDuration = 0.3;
}  // namespace uikit

class UIScrollView : public UIView {
    RT_OBJECT(UIScrollView, UIView)
public:
    UIScrollView();
    explicit UIScrollView(CGRect frame);
    ~UIScrollView() override;

    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size) { contentSize_ = size; }
    CGPoint contentOffset() const { return bounds_.origin; }
    void setContentOffset(CGPoint offset);
    // Animated: the offset moves over kScrollSettleDuration, ease-out.
    void setContentOffsetAnimated(CGPoint offset, BOOL animated);
    // The offset shown now (follows an animated scroll).
    CGPoint presentationContentOffset() const { return presentationBounds().origin; }

    BOOL isPagingEnabled() const { return paging_; }
    void setPagingEnabled(BOOL p) { paging_ = p; }
    BOOL bounces() const { return bounces_; }
    void setBounces(BOOL b) { bounces_ = b; }
    BOOL isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(BOOL e) { scrollEnabled_ = e; }
    BOOL showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(BOOL s) { showsVertical_ = s; }
    BOOL showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(BOOL s) { showsHorizontal_ = s; }
    BOOL scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(BOOL s) { scrollsToTop_ = s; }

    // Held weakly, as on the platform.
    rt::Object* delegate() const { return delegate_; }
    void setDelegate(rt::Object* d) { delegate_ = d; }

    BOOL isDragging() const { return dragging_; }
    BOOL isDecelerating() const { return decelerating_; }
    UIGestureRecognizer* panGestureRecognizer() const;

    // The largest offset the content allows (0 when the content is smaller than the frame).
    CGPoint maximumContentOffset() const;
    std::string dumpDetail() const override;

    // Drag steps, driven by the pan recognizer. `translation` is the finger's movement since the
    // drag began, in the scroll view's superview coordinates.
    void dragBegan();
    void dragMoved(CGSize translation);
    void dragEnded(CGSize translation, CGSize velocity);
    void dragCancelled();

private:
    CGPoint clampOffset(CGPoint p) const;
    void settle(CGPoint target);

    CGSize contentSize_{};
    BOOL paging_ = NO, bounces_ = YES, scrollEnabled_ = YES;
    BOOL showsVertical_ = YES, showsHorizontal_ = YES, scrollsToTop_ = YES;
    BOOL dragging_ = NO, decelerating_ = NO;
    rt::Object* delegate_ = nullptr;
    CGPoint dragStartOffset_{};
    uint64_t settleTimer_ = 0;
    rt::Ref<UIGestureRecognizer> pan_;
};
