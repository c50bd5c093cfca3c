#include "uikit/TouchInput.h"

#include "uikit/TouchSystem.h"
#include "uikit/UIControl.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

#include "platform/Clock.h"
#include "platform/Process.h"

#include <algorithm>

namespace {

using S = UIGestureRecognizerState;

// The touch sequence in progress: the view the first finger hit-tested into, which hears the
// touches, and every recognizer on that view and its ancestors. As the platform's touch objects
// hold their views, the sequence holds, from touch-down until the fingers lift or are cancelled,
// the view under each finger and each control in that view's chain of superviews: whatever the
// touch's handling calls out to (an action that closes a panel, a completion that tears one down)
// cannot free what the touch is still delivering to.
struct Sequence {
    bool active = false;
    rt::Ref<UIView> view;
    std::vector<rt::Ref<UIView>> held;
    std::vector<rt::Ref<UIGestureRecognizer>> recognizers;
    std::vector<CGPoint> points;
    bool viewCancelled = false;
    bool resolving = false;
    bool again = false;
};
platform::PerBoot<Sequence> sequence;
Sequence& seq() { return *sequence; }
// Multi-tap recognizers still counting taps from an earlier sequence.
platform::PerBoot<std::vector<rt::Ref<UIGestureRecognizer>>> carriedOver;
std::vector<rt::Ref<UIGestureRecognizer>>& carried() { return *carriedOver; }

bool recognized(S s) { return s == S::Began || s == S::Changed || s == S::Ended; }

CGPoint localPoint(UIView* view, const std::vector<CGPoint>& points) {
    return view->convertPointFromView(points.empty() ? CGPoint{} : points.front(), nullptr);
}

void cancelViewTouches() {
    Sequence& s = seq();
    if (s.viewCancelled || !s.view) return;
    s.viewCancelled = true;
    rt::Ref<UIView> view = s.view;
    view->touchesCancelled();
}

// The touched view hears a movement or the lift-off only while it is still in a window on screen.
// One taken off screen while the finger was down (removed from its window, its window closed or
// gone) has its touches cancelled instead, as the platform does: the finger no longer rests on
// anything the user sees, so a control ends its tracking with a touch-cancel and never reports a
// touch-up inside (or outside) from a place that is not on screen. It is noticed at the next event
// of the touch, never inside the teardown that took the view away, where the control's targets may
// be going away themselves. Recognizers follow the same rule (cancelOffScreenRecognizers).
template <class Deliver>
void deliverToView(Deliver deliver) {
    Sequence& s = seq();
    if (!s.view || s.viewCancelled) return;
    rt::Ref<UIView> view = s.view;
    if (!uikit::detail::isOnScreen(view.get())) {
        cancelViewTouches();
        return;
    }
    deliver(view.get());
}

// A recognizer whose view left the screen while the finger was down is cancelled: a gesture on
// something no longer shown is no gesture (a tap on an icon of a panel that has just gone must not
// launch its app).
void cancelOffScreenRecognizers(const std::vector<rt::Ref<UIGestureRecognizer>>& recognizers) {
    for (auto& r : recognizers)
        if (r->view() && !uikit::detail::isOnScreen(r->view())) r->deliverCancelled();
}

// What a touch holds: the view under each finger and every control in that view's chain.
std::vector<rt::Ref<UIView>> viewsHeldBy(const std::vector<CGPoint>& points) {
    std::vector<rt::Ref<UIView>> held;
    auto hold = [&](UIView* v) {
        if (std::find(held.begin(), held.end(), rt::Ref<UIView>(v)) == held.end()) held.emplace_back(v);
    };
    for (const CGPoint& p : points) {
        UIView* hit = uikit::hitTestScreen(p);
        if (!hit) continue;
        hold(hit);
        for (UIView* v = hit->superview(); v; v = v->superview())
            if (rt::cast<UIControl>(v)) hold(v);
    }
    return held;
}

// Recognizers with a say now: those of the sequence in progress and those carried over from an
// earlier one (a multi-tap still counting, or one waiting for it).
std::vector<rt::Ref<UIGestureRecognizer>> involved() {
    Sequence& s = seq();
    std::vector<rt::Ref<UIGestureRecognizer>> all;
    if (s.active) all = s.recognizers;
    for (auto& c : carried())
        if (std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
    return all;
}

// Carried recognizers that have come to a decision are done with.
void dropDecidedCarried() {
    auto& c = carried();
    auto keep = std::move(c);
    c.clear();
    for (auto& r : keep) {
        if (r->isWaiting() || (r->state() == S::Possible && r->awaitsAnotherSequence())) c.push_back(r);
        else if (!seq().active || !uikit::detail::isParticipating(r.get())) r->reset();
    }
}

void resolve() {
    Sequence& s = seq();
    if (s.resolving) {
        s.again = true;
        return;
    }
    s.resolving = true;
    do {
        s.again = false;
        auto recognizers = involved();
        for (auto& r : recognizers) {
            if (!r->isWaiting()) continue;
            UIGestureRecognizer* other = r->requiredToFail();
            if (!other || !uikit::detail::isParticipating(other) || other->state() == S::Failed) r->endWait(true);
            else if (recognized(other->state())) r->endWait(false);
        }
        for (auto& r : recognizers) {
            if (!recognized(r->state())) continue;
            // One gesture at a time: the others give up, and the view loses the touches.
            for (auto& o : recognizers) {
                if (o == r) continue;
                if (o->isWaiting()) o->endWait(false);
                else if (o->state() == S::Possible) o->setState(S::Failed);
            }
            if (s.active && r->cancelsTouchesInView()) cancelViewTouches();
        }
    } while (s.again);
    s.resolving = false;
    if (!s.active) dropDecidedCarried();
}

void endSequence() {
    Sequence& s = seq();
    // What the touch held goes when this returns, with the sequence already over: a view freed
    // here finds no touch in progress.
    rt::Ref<UIView> view = std::move(s.view);
    auto held = std::move(s.held);
    s.held.clear();
    auto recognizers = std::move(s.recognizers);
    s.recognizers.clear();
    s.active = false;
    s.viewCancelled = false;
    auto isCarried = [](const rt::Ref<UIGestureRecognizer>& r) {
        auto& c = carried();
        return std::find(c.begin(), c.end(), r) != c.end();
    };
    for (auto& r : recognizers)
        if (r->state() == S::Possible && !r->isWaiting() && r->awaitsAnotherSequence() && !isCarried(r))
            carried().push_back(r);
    // One that waits for a carried recognizer waits on with it.
    for (auto& r : recognizers)
        if (r->isWaiting() && r->requiredToFail() && isCarried(rt::Ref<UIGestureRecognizer>(r->requiredToFail())) &&
            !isCarried(r))
            carried().push_back(r);
    for (auto& r : recognizers)
        if (!isCarried(r)) r->reset();
}

}  // namespace

namespace uikit::detail {

bool isOnScreen(const UIView* view) {
    const UIWindow* window = view ? view->window() : nullptr;
    return window && window->isVisible();
}

bool isParticipating(const UIGestureRecognizer* r) {
    auto all = involved();
    return std::any_of(all.begin(), all.end(), [&](const auto& x) { return x.get() == r; });
}

void recognizerChanged(UIGestureRecognizer* r) {
    if (isParticipating(r)) {
        resolve();
        return;
    }
    // Outside any touch sequence a recognizer that has decided starts over.
    if (r->isFinished()) r->reset();
}

}  // namespace uikit::detail

namespace uikit::touch {

std::vector<CGPoint> fingerPoints(CGPoint p, int fingers) {
    std::vector<CGPoint> out;
    fingers = std::max(1, fingers);
    for (int i = 0; i < fingers; ++i) {
        // Side by side, centred on p.
        CGFloat offset = (i - (fingers - 1) / 2.0) * kFingerSpacing;
        out.push_back({p.x + offset, p.y});
    }
    return out;
}

void down(const std::vector<CGPoint>& points) {
    Sequence& s = seq();
    if (s.active) up(s.points);
    if (points.empty()) return;
    rt::Ref<UIView> view = uikit::hitTestScreen(points.front());
    auto held = viewsHeldBy(points);
    std::vector<rt::Ref<UIGestureRecognizer>> recognizers;
    for (UIView* v = view.get(); v; v = v->superview())
        for (const auto& r : v->gestureRecognizers())
            if (r->isEnabled()) recognizers.push_back(r);
    // A multi-tap whose next touch lands elsewhere has failed; whatever waited for it decides now,
    // before the new sequence starts.
    auto inNew = [&](const rt::Ref<UIGestureRecognizer>& r) {
        return std::find(recognizers.begin(), recognizers.end(), r) != recognizers.end();
    };
    for (auto& r : std::vector<rt::Ref<UIGestureRecognizer>>(carried()))
        if (!inNew(r) && r->state() == S::Possible && !r->isWaiting()) r->setState(S::Failed);
    resolve();
    for (auto& r : std::vector<rt::Ref<UIGestureRecognizer>>(carried()))
        if (!inNew(r)) {
            auto& c = carried();
            c.erase(std::find(c.begin(), c.end(), r));
            r->reset();
        }

    s.active = true;
    s.points = points;
    s.viewCancelled = false;
    s.view = view;
    s.held = std::move(held);
    s.recognizers = recognizers;
    for (auto& r : recognizers) r->deliverBegan(points);
    resolve();
    if (s.active) deliverToView([&](UIView* v) { v->touchesBegan(localPoint(v, points)); });
}

void move(const std::vector<CGPoint>& points) {
    Sequence& s = seq();
    if (!s.active) return;
    s.points = points;
    auto recognizers = s.recognizers;
    cancelOffScreenRecognizers(recognizers);
    for (auto& r : recognizers) r->deliverMoved(points);
    resolve();
    if (s.active) deliverToView([&](UIView* view) { view->touchesMoved(localPoint(view, points)); });
}

void up(const std::vector<CGPoint>& points) {
    Sequence& s = seq();
    if (!s.active) return;
    s.points = points;
    auto recognizers = s.recognizers;
    cancelOffScreenRecognizers(recognizers);
    for (auto& r : recognizers) r->deliverEnded(points);
    resolve();
    deliverToView([&](UIView* view) { view->touchesEnded(localPoint(view, points)); });
    // Whatever has not recognized by the time the fingers lift has failed.
    for (auto& r : recognizers)
        if (r->state() == S::Possible && !r->isWaiting() && !r->awaitsAnotherSequence()) r->setState(S::Failed);
    resolve();
    endSequence();
}

void cancel() {
    Sequence& s = seq();
    if (!s.active) return;
    auto recognizers = s.recognizers;
    for (auto& r : recognizers) r->deliverCancelled();
    cancelViewTouches();
    endSequence();
}

void tap(CGPoint p, int fingers) { hold(p, kTapDuration, fingers); }

void hold(CGPoint p, double seconds, int fingers) {
    auto points = fingerPoints(p, fingers);
    down(points);
    platform::advance(seconds);
    up(points);
}

void press(CGPoint p, int fingers) { down(fingerPoints(p, fingers)); }

void release(bool inside) {
    Sequence& s = seq();
    if (!s.active) return;
    if (inside) {
        up(s.points);
        return;
    }
    // The finger lifts far enough beyond the touched view that no control counts it as inside; it
    // is not dragged there, so nothing under it starts scrolling.
    CGRect frame = s.view ? s.view->presentationFrameOnScreen() : CGRectZero;
    CGFloat dx = frame.size.width + 4 * kTouchOutsideDistance;
    std::vector<CGPoint> out;
    for (const CGPoint& p : s.points) out.push_back({p.x + dx, p.y + frame.size.height + 4 * kTouchOutsideDistance});
    up(out);
}

void drag(CGPoint from, CGFloat dx, CGFloat dy, double seconds, int steps) {
    steps = std::max(1, steps);
    down({from});
    for (int i = 1; i <= steps; ++i) {
        platform::advance(seconds / steps);
        double f = double(i) / steps;
        touch::move({{from.x + dx * f, from.y + dy * f}});
    }
    up({{from.x + dx, from.y + dy}});
}

bool isTouching() { return seq().active; }

UIView* touchedView() { return seq().active ? seq().view.get() : nullptr; }

}  // namespace uikit::touch
