#pragma once
// Views: geometry, hierarchy, hit-testing and the block animations that run on the virtual clock.
//
// Geometry follows the platform: a view has a center (in its superview's bounds coordinates), a
// bounds rectangle (whose origin is the scroll offset of its contents) and a transform applied
// about the center. `frame` is the untransformed rectangle (center and bounds size): moving a view
// by a translation leaves its frame as it was created, which the panel code relies on.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"
#include "uikit/UIColor.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIView;
class UIWindow;
class UIGestureRecognizer;
namespace cg {
class Context;
}

// Animation options, the platform's values.
enum : unsigned {
    UIViewAnimationOptionAllowUserInteraction = 1u << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1u << 2,
    UIViewAnimationOptionCurveEaseInOut = 0u << 16,
    UIViewAnimationOptionCurveEaseIn = 1u << 16,
    UIViewAnimationOptionCurveEaseOut = 2u << 16,
    UIViewAnimationOptionCurveLinear = 3u << 16,
};

namespace uikit {

enum class Curve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };
const char* curveName(Curve c);
Curve curveFromOptions(unsigned options);
// Progress (0..1) at time fraction x (0..1) on the curve's cubic Bézier timing function.
double curveValue(Curve c, double x);

// The animatable properties of a view.
enum class Property { Center, Bounds, Transform, Alpha, BackgroundColor };
const char* propertyName(Property p);

struct AnimValue {
    double v[6] = {0, 0, 0, 0, 0, 0};
    int n = 0;
};

struct Transaction;
void forgetView(Transaction& txn, UIView* view);

// One property of one view in flight. The view's model value is already `to`.
struct PropertyAnimation {
    Property property;
    AnimValue from, to;
    double start = 0, delay = 0, duration = 0;
    Curve curve = Curve::EaseInOut;
    std::shared_ptr<Transaction> transaction;

    double end() const { return start + delay + duration; }
    AnimValue valueAt(double t) const;
};

}  // namespace uikit

class UIView : public rt::Object {
    RT_OBJECT(UIView, rt::Object)
public:
    UIView();
    explicit UIView(CGRect frame);
    ~UIView() override;

    // The platform's initializer: sets the frame and returns the view.
    virtual UIView* initWithFrame(CGRect frame);

    // ---- Geometry (model values) ----
    CGRect frame() const;
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    virtual void setBounds(CGRect bounds);
    CGPoint center() const { return center_; }
    void setCenter(CGPoint center);
    CGAffineTransform transform() const { return transform_; }
    void setTransform(CGAffineTransform t);

    BOOL isHidden() const { return hidden_; }
    virtual void setHidden(BOOL hidden) { hidden_ = hidden; }
    CGFloat alpha() const { return alpha_; }
    void setAlpha(CGFloat alpha);
    BOOL isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(BOOL enabled) { userInteractionEnabled_ = enabled; }
    UIColor* backgroundColor() const { return backgroundColor_.get(); }
    void setBackgroundColor(UIColor* color);
    NSInteger tag() const { return tag_; }
    void setTag(NSInteger tag) { tag_ = tag; }
    // Whether subviews are cut off at the bounds (scroll views are).
    BOOL clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(BOOL clips) { clipsToBounds_ = clips; }
    // A promise that the view's drawing covers its bounds with opaque colour, so what lies under it
    // need not be drawn. Off unless a view says so.
    BOOL isOpaque() const { return opaque_; }
    void setOpaque(BOOL opaque) { opaque_ = opaque; }

    // ---- Drawing ----
    // Paints this view's own look into `context`, in its bounds coordinates, as it is at the
    // clock's instant (`bounds` is the presentation bounds); the subviews are painted afterwards,
    // over it. UIView paints its background colour; a class with a look of its own overrides this,
    // painting what it holds and asking nobody else.
    virtual void draw(cg::Context& context, CGRect bounds) const;

    // ---- Hierarchy ----
    UIView* superview() const { return superview_; }
    const std::vector<rt::Ref<UIView>>& subviews() const { return subviews_; }
    // The window this view is in (itself for a window), or null.
    UIWindow* window() const;
    void addSubview(UIView* view);
    void insertSubviewAtIndex(UIView* view, NSInteger index);
    void bringSubviewToFront(UIView* view);
    void sendSubviewToBack(UIView* view);
    void removeFromSuperview();
    bool isDescendantOfView(const UIView* other) const;

    virtual void layoutSubviews() {}
    void setNeedsLayout() {}
    void layoutIfNeeded() { layoutSubviews(); }

    // ---- Gesture recognizers (owned by the view) ----
    void addGestureRecognizer(UIGestureRecognizer* recognizer);
    void removeGestureRecognizer(UIGestureRecognizer* recognizer);
    const std::vector<rt::Ref<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // ---- Hit-testing, in the presentation geometry ----
    // The deepest view under `point` (in this view's bounds coordinates) that takes touches.
    virtual UIView* hitTest(CGPoint point);
    virtual bool pointInside(CGPoint point) const;
    // Converts between this view's coordinates and another's (null: the screen), presentation geometry.
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;

    // ---- Presentation (what is on screen at the clock's instant) ----
    CGPoint presentationCenter() const;
    CGRect presentationBounds() const;
    CGRect presentationFrame() const;
    CGAffineTransform presentationTransform() const;
    CGFloat presentationAlpha() const;
    RGBA presentationBackgroundColor() const;
    // Maps this view's bounds coordinates to its superview's / to the screen, presentation geometry.
    CGAffineTransform presentationToSuperview() const;
    CGAffineTransform presentationToScreen() const;
    // The bounding box of the view's bounds on screen.
    CGRect presentationFrameOnScreen() const;
    // The property animations still in flight on this view.
    const std::vector<uikit::PropertyAnimation>& animations() const { return animations_; }
    bool isAnimating() const { return !animations_.empty(); }

    // ---- Block animations on the virtual clock ----
    static void animateWithDurationDelayOptionsAnimationsCompletion(double duration, double delay, unsigned options,
                                                                    std::function<void()> animations,
                                                                    std::function<void(BOOL finished)> completion);
    static void animateWithDurationAnimationsCompletion(double duration, std::function<void()> animations,
                                                        std::function<void(BOOL finished)> completion);
    static void animateWithDurationAnimations(double duration, std::function<void()> animations);
    // Stops every animation of this view; their completions run (finished NO) on the next turn.
    void removeAllAnimations();

    // ---- Touches (sent by the touch system to the view a touch sequence hit-tested into) ----
    virtual void touchesBegan(CGPoint location) {}
    virtual void touchesMoved(CGPoint location) {}
    virtual void touchesEnded(CGPoint location) {}
    virtual void touchesCancelled() {}

    // A short description for dumps: class and a word of content where it has one.
    virtual std::string dumpDetail() const { return {}; }

protected:
    // Called after the view joined or left a window.
    virtual void didMoveToWindow() {}
    void applyProperty(uikit::Property p, const uikit::AnimValue& value);
    uikit::AnimValue modelValue(uikit::Property p) const;
    uikit::AnimValue presentationValue(uikit::Property p) const;

    CGPoint center_{};
    CGRect bounds_{};
    CGAffineTransform transform_{};
    CGFloat alpha_ = 1;
    BOOL hidden_ = NO;
    BOOL userInteractionEnabled_ = YES;
    rt::Ref<UIColor> backgroundColor_;
    NSInteger tag_ = 0;
    BOOL clipsToBounds_ = NO;
    BOOL opaque_ = NO;

private:
    friend struct uikit::Transaction;
    friend void uikit::forgetView(uikit::Transaction&, UIView*);
    friend class UIWindow;
    struct Before {
        uikit::AnimValue model, presentation;
    };
    Before willChange(uikit::Property p) const;
    void didChange(uikit::Property p, const Before& before);
    void detachAll();
    void notifyMovedToWindow();
    void interruptSubtreeAnimations();

    UIView* superview_ = nullptr;
    std::vector<rt::Ref<UIView>> subviews_;
    std::vector<rt::Ref<UIGestureRecognizer>> recognizers_;
    std::vector<uikit::PropertyAnimation> animations_;
};

namespace uikit {
// Number of animation transactions still waiting for their end.
size_t pendingTransactions();
}  // namespace uikit
