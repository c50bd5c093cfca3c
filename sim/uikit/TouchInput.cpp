#include "uikit/TouchInput.h"

#include "uikit/Registry.h"
#include "uikit/TouchSystem.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

#include "platform/Clock.h"

#include <algorithm>

namespace {

using S = UIGestureRecognizerState;

// The touch sequence in progress: the view it hit-tested into (held for the sequence, as the
// platform's touch objects hold their view) and every recognizer on that view and its ancestors.
struct Sequence {
    bool active = false;
    rt::Ref<UIView> view;
    std::vector<rt::Ref<UIGestureRecognizer>> recognizers;
    std::vector<CGPoint> points;
    bool viewCancelled = false;
    bool resolving = false;
    bool again = false;
};
Sequence& seq() {
    static Sequence* s = new Sequence();
    return *s;
}
// Multi-tap recognizers still counting taps from an earlier sequence.
std::vector<rt::Ref<UIGestureRecognizer>>& carried() {
    static auto* c = new std::vector<rt::Ref<UIGestureRecognizer>>();
    return *c;
}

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

void resolve() {
    Sequence& s = seq();
    if (!s.active) return;
    if (s.resolving) {
        s.again = true;
        return;
    }
    s.resolving = true;
    do {
        s.again = false;
        auto recognizers = s.recognizers;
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
            if (r->cancelsTouchesInView()) cancelViewTouches();
        }
    } while (s.again);
    s.resolving = false;
}

void endSequence() {
    Sequence& s = seq();
    auto recognizers = std::move(s.recognizers);
    s.recognizers.clear();
    carried().clear();
    for (auto& r : recognizers) {
        if (r->state() == S::Possible && !r->isWaiting() && r->awaitsAnotherSequence()) carried().push_back(r);
        else r->reset();
    }
    s.active = false;
    s.view = nullptr;
    s.viewCancelled = false;
}

}  // namespace

namespace uikit::detail {

bool isParticipating(const UIGestureRecognizer* r) {
    Sequence& s = seq();
    if (!s.active) return false;
    return std::any_of(s.recognizers.begin(), s.recognizers.end(), [&](const auto& x) { return x.get() == r; });
}

void recognizerChanged(UIGestureRecognizer* r) {
    if (isParticipating(r)) {
        resolve();
        return;
    }
    // A multi-tap that timed out between sequences starts over.
    if (r->isFinished()) {
        rt::Ref<UIGestureRecognizer> keep(r);
        auto& c = carried();
        c.erase(std::remove(c.begin(), c.end(), keep), c.end());
        r->reset();
    }
}

void resetTouches() {
    Sequence& s = seq();
    s.active = false;
    s.view = nullptr;
    s.recognizers.clear();
    s.points.clear();
    s.viewCancelled = false;
    carried().clear();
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
    uikit::detail::registerResets();
    Sequence& s = seq();
    if (s.active) up(s.points);
    if (points.empty()) return;
    s.active = true;
    s.points = points;
    s.viewCancelled = false;
    s.view = uikit::hitTestScreen(points.front());
    for (UIView* v = s.view.get(); v; v = v->superview())
        for (const auto& r : v->gestureRecognizers())
            if (r->isEnabled()) s.recognizers.push_back(r);
    for (auto& r : carried())
        if (std::find(s.recognizers.begin(), s.recognizers.end(), r) == s.recognizers.end()) {
            // The next tap landed elsewhere.
            r->reset();
        }
    carried().clear();
    auto recognizers = s.recognizers;
    for (auto& r : recognizers) r->deliverBegan(points);
    resolve();
    if (s.active && s.view && !s.viewCancelled) {
        rt::Ref<UIView> view = s.view;
        view->touchesBegan(localPoint(view.get(), points));
    }
}

void move(const std::vector<CGPoint>& points) {
    Sequence& s = seq();
    if (!s.active) return;
    s.points = points;
    auto recognizers = s.recognizers;
    for (auto& r : recognizers) r->deliverMoved(points);
    resolve();
    if (s.active && s.view && !s.viewCancelled) {
        rt::Ref<UIView> view = s.view;
        view->touchesMoved(localPoint(view.get(), points));
    }
}

void up(const std::vector<CGPoint>& points) {
    Sequence& s = seq();
    if (!s.active) return;
    s.points = points;
    auto recognizers = s.recognizers;
    for (auto& r : recognizers) r->deliverEnded(points);
    resolve();
    if (s.view && !s.viewCancelled) {
        rt::Ref<UIView> view = s.view;
        view->touchesEnded(localPoint(view.get(), points));
    }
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
    // Far enough beyond the touched view that no control counts it as inside.
    CGRect frame = s.view ? s.view->presentationFrameOnScreen() : CGRectZero;
    CGFloat dx = frame.size.width + 4 * kTouchOutsideDistance;
    std::vector<CGPoint> out;
    for (const CGPoint& p : s.points) out.push_back({p.x + dx, p.y + frame.size.height + 4 * kTouchOutsideDistance});
    touch::move(out);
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
