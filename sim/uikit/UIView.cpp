/*
 * Holds a view's model geometry, transform, alpha and background colour, records implicit
 * animations of them, and answers what is shown now, where it is, and which view a point hits.
 * Every property setter wraps its assignment in willChange and didChange. Inside an animation
 * transaction these take a snapshot of the old values and add or merge a PropertyAnimation in
 * animations_, registering the view with the transaction; outside one they do nothing. The
 * presentation getters evaluate the matching animation at the current clock time, and coordinate
 * conversion, drawing and hit-testing all use those shown values. The hierarchy code keeps
 * subviews_ and superview_ in step, stopping animations and sending window notifications when a
 * subtree leaves.
 */
#include "uikit/UIView.h"

#include "uikit/Animation.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIWindow.h"

#include "coregraphics/CGContext.h"
#include "platform/Clock.h"

#include <algorithm>

using uikit::AnimValue;
using uikit::Property;

namespace {

// Each value is packed with its component count: 2 for a point, 4 for a rect or colour, 6 for a
// transform.
AnimValue pointValue(CGPoint p) { return AnimValue{{p.x, p.y}, 2}; }
AnimValue rectValue(CGRect r) { return AnimValue{{r.origin.x, r.origin.y, r.size.width, r.size.height}, 4}; }
AnimValue transformValue(CGAffineTransform t) { return AnimValue{{t.a, t.b, t.c, t.d, t.tx, t.ty}, 6}; }
AnimValue colorValue(const UIColor* c) {
    // A null colour is packed as a default-constructed RGBA.
    RGBA v = c ? c->rgba() : RGBA{};
    return AnimValue{{v.r, v.g, v.b, v.a}, 4};
}
CGPoint asPoint(const AnimValue& v) { return {v.v[0], v.v[1]}; }
CGRect asRect(const AnimValue& v) { return {{v.v[0], v.v[1]}, {v.v[2], v.v[3]}}; }
CGAffineTransform asTransform(const AnimValue& v) { return {v.v[0], v.v[1], v.v[2], v.v[3], v.v[4], v.v[5]}; }

}  // namespace

UIView::UIView() = default;

UIView::UIView(CGRect frame) { setFrame(frame); }

UIView::~UIView() {
    // Animations of a view that goes away end with it; their completions still run.
    auto animations = std::move(animations_);
    animations_.clear();
    for (auto& a : animations) {
        uikit::forgetView(*a.transaction, this);
        uikit::Transaction::interruptOne(a.transaction);
    }
    for (auto& r : recognizers_) {
        // Recognizers lose their view and are reset before the view goes.
        r->view_ = nullptr;
        r->reset();
    }
    detachAll();
}

void UIView::detachAll() {
    // Same move-out pattern: the subviews are detached while the list is already empty.
    auto subs = std::move(subviews_);
    subviews_.clear();
    for (auto& s : subs) {
        s->superview_ = nullptr;
        s->interruptSubtreeAnimations();
        // Each child is cut loose, stops its subtree's animations and is told that its window
        // changed.
        s->notifyMovedToWindow();
    }
}

UIView* UIView::initWithFrame(CGRect frame) {
    setFrame(frame);
    return this;
}

// ---- Geometry ----

CGRect UIView::frame() const {
    // The frame is derived, not stored: center (100, 50) with size 40x20 gives origin (80, 40).
    // The transform is not applied here.
    return CGRect{{center_.x - bounds_.size.width / 2, center_.y - bounds_.size.height / 2}, bounds_.size};
}

void UIView::setFrame(CGRect f) {
    // Negative sizes are normalised: origin (10, 10) with size (-4, 6) becomes x 6 and width 4,
    // with center (8, 13). Center and bounds both go through their setters, so inside a
    // transaction both animate.
    CGFloat w = std::fabs(f.size.width), h = std::fabs(f.size.height);
    CGFloat x = f.size.width < 0 ? f.origin.x + f.size.width : f.origin.x;
    CGFloat y = f.size.height < 0 ? f.origin.y + f.size.height : f.origin.y;
    setCenter({x + w / 2, y + h / 2});
    setBounds({bounds_.origin, {w, h}});
}

void UIView::setBounds(CGRect b) {
    // The snapshot is taken before the assignment so an animation can start from the old value;
    // every setter follows this order.
    Before before = willChange(Property::Bounds);
    bounds_ = b;
    didChange(Property::Bounds, before);
}

void UIView::setCenter(CGPoint c) {
    Before before = willChange(Property::Center);
    center_ = c;
    didChange(Property::Center, before);
}

void UIView::setTransform(CGAffineTransform t) {
    Before before = willChange(Property::Transform);
    transform_ = t;
    didChange(Property::Transform, before);
}

void UIView::setAlpha(CGFloat a) {
    Before before = willChange(Property::Alpha);
    // Alpha is kept between 0 and 1.
    alpha_ = std::clamp<CGFloat>(a, 0, 1);
    didChange(Property::Alpha, before);
}

void UIView::setBackgroundColor(UIColor* color) {
    Before before = willChange(Property::BackgroundColor);
    backgroundColor_ = color;
    didChange(Property::BackgroundColor, before);
}

AnimValue UIView::modelValue(Property p) const {
    switch (p) {
    case Property::Center: return pointValue(center_);
    case Property::Bounds: return rectValue(bounds_);
    case Property::Transform: return transformValue(transform_);
    case Property::Alpha: return AnimValue{{alpha_}, 1};
    case Property::BackgroundColor: return colorValue(backgroundColor_.get());
    }
    // Reached only for a value outside the enum.
    return {};
}

AnimValue UIView::presentationValue(Property p) const {
    for (const auto& a : animations_)
        if (a.property == p) return a.valueAt(platform::now());
    return modelValue(p);
}

// Writes through the setters, so inside a transaction an applied value is itself animated.
void UIView::applyProperty(Property p, const AnimValue& v) {
    switch (p) {
    case Property::Center: setCenter(asPoint(v)); break;
    case Property::Bounds: setBounds(asRect(v)); break;
    case Property::Transform: setTransform(asTransform(v)); break;
    case Property::Alpha: setAlpha(v.v[0]); break;
    case Property::BackgroundColor:
        // Builds a new colour object from the components.
        setBackgroundColor(rt::make<UIColor>(RGBA{v.v[0], v.v[1], v.v[2], v.v[3]}).get());
        break;
    }
}

UIView::Before UIView::willChange(Property p) const {
    // Outside a transaction no snapshot is taken, and didChange returns before using it.
    if (!uikit::currentTransaction()) return {};
    return Before{modelValue(p), presentationValue(p)};
}

void UIView::didChange(Property p, const Before& before) {
    auto txn = uikit::currentTransaction();
    if (!txn) return;
    uikit::PropertyAnimation anim;
    anim.property = p;
    // With BeginFromCurrentState the animation starts from what is shown; otherwise it starts from
    // the old model value.
    anim.from = (txn->options & UIViewAnimationOptionBeginFromCurrentState) ? before.presentation : before.model;
    anim.to = modelValue(p);
    anim.start = txn->start;
    anim.delay = txn->delay;
    anim.duration = txn->duration;
    anim.curve = txn->curve;
    anim.transaction = txn;
    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [&](const uikit::PropertyAnimation& a) { return a.property == p; });
    if (it != animations_.end()) {
        if (it->transaction == txn) {
            // Set twice in one block: one animation from the first value shown to the last set.
            it->to = anim.to;
            return;
        }
        // A later animation of the same property takes over from the earlier one.
        auto old = it->transaction;
        animations_.erase(it);
        if (std::none_of(animations_.begin(), animations_.end(),
                         [&](const uikit::PropertyAnimation& a) { return a.transaction == old; }))
            old->views.erase(std::remove(old->views.begin(), old->views.end(), this), old->views.end());
        uikit::Transaction::interruptOne(old);
    }
    animations_.push_back(std::move(anim));
    // Counts the animations still running in the transaction; each view is listed in it only once.
    txn->outstanding++;
    if (std::find(txn->views.begin(), txn->views.end(), this) == txn->views.end()) txn->views.push_back(this);
}

void UIView::interruptSubtreeAnimations() {
    // The recursion reaches the whole subtree.
    removeAllAnimations();
    for (auto& s : subviews_) s->interruptSubtreeAnimations();
}

void UIView::removeAllAnimations() {
    auto animations = std::move(animations_);
    animations_.clear();
    for (auto& a : animations) {
        uikit::forgetView(*a.transaction, this);
        uikit::Transaction::interruptOne(a.transaction);
    }
}

// ---- Presentation ----

CGPoint UIView::presentationCenter() const { return asPoint(presentationValue(Property::Center)); }
CGRect UIView::presentationBounds() const { return asRect(presentationValue(Property::Bounds)); }
CGAffineTransform UIView::presentationTransform() const { return asTransform(presentationValue(Property::Transform)); }
CGFloat UIView::presentationAlpha() const { return presentationValue(Property::Alpha).v[0]; }
RGBA UIView::presentationBackgroundColor() const {
    AnimValue v = presentationValue(Property::BackgroundColor);
    return RGBA{v.v[0], v.v[1], v.v[2], v.v[3]};
}

CGRect UIView::presentationFrame() const {
    CGPoint c = presentationCenter();
    CGRect b = presentationBounds();
    return CGRect{{c.x - b.size.width / 2, c.y - b.size.height / 2}, b.size};
}

CGAffineTransform UIView::presentationToSuperview() const {
    // The transform applies about the center; the bounds origin is where the content starts.
    CGPoint c = presentationCenter();
    CGRect b = presentationBounds();
    // Worked case: bounds origin (0, 100), size 320x480, center (160, 240), identity transform.
    // The point (0, 100) moves by (-160, -340) and then by (160, 240), landing at (0, 0), so the
    // bounds origin works as a scroll offset.
    CGAffineTransform toCenter = CGAffineTransformMakeTranslation(-(b.origin.x + b.size.width / 2),
                                                                  -(b.origin.y + b.size.height / 2));
    return CGAffineTransformConcat(CGAffineTransformConcat(toCenter, presentationTransform()),
                                   CGAffineTransformMakeTranslation(c.x, c.y));
}

CGAffineTransform UIView::presentationToScreen() const {
    CGAffineTransform t = presentationToSuperview();
    // Ancestors are applied outward, each one after the transforms below it.
    for (const UIView* v = superview_; v; v = v->superview_) t = CGAffineTransformConcat(t, v->presentationToSuperview());
    return t;
}

CGRect UIView::presentationFrameOnScreen() const {
    CGAffineTransform t = presentationToScreen();
    CGRect b = presentationBounds();
    CGPoint corners[4] = {
        CGPointApplyAffineTransform({CGRectGetMinX(b), CGRectGetMinY(b)}, t),
        CGPointApplyAffineTransform({CGRectGetMaxX(b), CGRectGetMinY(b)}, t),
        CGPointApplyAffineTransform({CGRectGetMinX(b), CGRectGetMaxY(b)}, t),
        CGPointApplyAffineTransform({CGRectGetMaxX(b), CGRectGetMaxY(b)}, t),
    };
    // Builds the smallest axis-aligned rectangle around the four transformed corners, so a rotated
    // view gets an enclosing box.
    CGFloat minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const CGPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    CGPoint screen = CGPointApplyAffineTransform(point, presentationToScreen());
    // A null view means screen coordinates.
    if (!view) return screen;
    // Conversions pass through screen space and use shown geometry, not model geometry.
    return CGPointApplyAffineTransform(screen, CGAffineTransformInvert(view->presentationToScreen()));
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    CGPoint screen = view ? CGPointApplyAffineTransform(point, view->presentationToScreen()) : point;
    return CGPointApplyAffineTransform(screen, CGAffineTransformInvert(presentationToScreen()));
}

// ---- Hierarchy ----

UIWindow* UIView::window() const {
    const UIView* v = this;
    while (v->superview_) v = v->superview_;
    // The topmost ancestor, passed to rt::cast as a UIWindow.
    return rt::cast<UIWindow>(const_cast<UIView*>(v));
}

void UIView::addSubview(UIView* view) { insertSubviewAtIndex(view, NSInteger(subviews_.size())); }

void UIView::insertSubviewAtIndex(UIView* view, NSInteger index) {
    // Refuses null, the view itself and any of its ancestors, because adding an ancestor would
    // create a cycle.
    if (!view || view == this || isDescendantOfView(view)) return;
    // This reference keeps the view alive while it is out of every subviews list.
    rt::Ref<UIView> keep(view);
    UIWindow* oldWindow = view->window();
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), keep);
        subviews_.erase(it);
    } else if (view->superview_) {
        UIView* old = view->superview_;
        auto it = std::find(old->subviews_.begin(), old->subviews_.end(), keep);
        old->subviews_.erase(it);
    }
    // The index is clamped after removal, so an index past the end appends; a move within the same
    // parent counts against the shortened list.
    index = std::clamp<NSInteger>(index, 0, NSInteger(subviews_.size()));
    subviews_.insert(subviews_.begin() + index, keep);
    view->superview_ = this;
    // Notifications go out only when the window actually changes, and moves inside one window
    // leave animations running.
    if (view->window() != oldWindow) view->notifyMovedToWindow();
}

void UIView::bringSubviewToFront(UIView* view) {
    // Passes the count from before removal, which the clamp turns into the last position.
    if (view && view->superview_ == this) insertSubviewAtIndex(view, NSInteger(subviews_.size()));
}

void UIView::sendSubviewToBack(UIView* view) {
    if (view && view->superview_ == this) insertSubviewAtIndex(view, 0);
}

void UIView::removeFromSuperview() {
    UIView* parent = superview_;
    if (!parent) return;
    // The parent's list may hold the last reference to this view.
    rt::Ref<UIView> keep(this);
    auto it = std::find(parent->subviews_.begin(), parent->subviews_.end(), keep);
    if (it != parent->subviews_.end()) parent->subviews_.erase(it);
    superview_ = nullptr;
    // Leaving the hierarchy stops every animation in the subtree before the window notifications
    // are sent.
    interruptSubtreeAnimations();
    notifyMovedToWindow();
}

bool UIView::isDescendantOfView(const UIView* other) const {
    for (const UIView* v = this; v; v = v->superview_)
        if (v == other) return true;
    return false;
}

void UIView::notifyMovedToWindow() {
    didMoveToWindow();
    for (auto& s : subviews_) s->notifyMovedToWindow();
}

// ---- Gesture recognizers ----

void UIView::addGestureRecognizer(UIGestureRecognizer* r) {
    if (!r) return;
    rt::Ref<UIGestureRecognizer> keep(r);
    // A recognizer belongs to one view at a time: it is taken from its previous view and added
    // here only once.
    if (r->view_ && r->view_ != this) r->view_->removeGestureRecognizer(r);
    if (std::find(recognizers_.begin(), recognizers_.end(), keep) == recognizers_.end()) recognizers_.push_back(keep);
    r->view_ = this;
}

void UIView::removeGestureRecognizer(UIGestureRecognizer* r) {
    auto it = std::find(recognizers_.begin(), recognizers_.end(), rt::Ref<UIGestureRecognizer>(r));
    if (it == recognizers_.end()) return;
    r->view_ = nullptr;
    // Reset after detaching, as in the destructor.
    r->reset();
    recognizers_.erase(it);
}

// ---- Drawing ----

void UIView::draw(cg::Context& context, CGRect bounds) const {
    RGBA background = presentationBackgroundColor();
    // A nearly transparent background is not drawn.
    if (background.a <= 0.001) return;
    context.setColor(background);
    context.fillRect(bounds);
}

// ---- Hit-testing ----

bool UIView::pointInside(CGPoint p) const { return CGRectContainsPoint(presentationBounds(), p); }

UIView* UIView::hitTest(CGPoint p) {
    // Hidden views, views without interaction and views shown below alpha 0.01 hit nothing, and
    // neither do their subviews.
    if (hidden_ || !userInteractionEnabled_ || presentationAlpha() < 0.01) return nullptr;
    // p is in this view's bounds coordinates, so a subview lying outside those bounds cannot be
    // hit.
    if (!pointInside(p)) return nullptr;
    // Later subviews are drawn on top, so they are tried first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        UIView* s = it->get();
        // Maps the point into the subview's bounds coordinates.
        CGPoint local = CGPointApplyAffineTransform(p, CGAffineTransformInvert(s->presentationToSuperview()));
        if (UIView* hit = s->hitTest(local)) return hit;
    }
    // No subview took the point, so this view is the hit.
    return this;
}
