#include "uikit/Animation.h"

#include "platform/Clock.h"
#include "platform/Process.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace uikit {

namespace {

struct Bezier {
    double x1, y1, x2, y2;
};

// The platform's standard timing functions.
Bezier bezierOf(Curve c) {
    switch (c) {
    case Curve::EaseIn: return {0.42, 0, 1, 1};
    case Curve::EaseOut: return {0, 0, 0.58, 1};
    case Curve::EaseInOut: return {0.42, 0, 0.58, 1};
    case Curve::Linear: return {0, 0, 1, 1};
    }
    return {0, 0, 1, 1};
}

double coord(double t, double p1, double p2) {
    // B(t) with P0 = 0 and P3 = 1.
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}
double slope(double t, double p1, double p2) {
    double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

// Solves x(t) = x for t: Newton's method from a good start, bisection when the slope is too flat.
double solveT(const Bezier& b, double x) {
    double t = x;
    for (int i = 0; i < 8; ++i) {
        double err = coord(t, b.x1, b.x2) - x;
        if (std::fabs(err) < 1e-12) return t;
        double d = slope(t, b.x1, b.x2);
        if (std::fabs(d) < 1e-9) break;
        t -= err / d;
    }
    double lo = 0, hi = 1;
    t = x;
    for (int i = 0; i < 64; ++i) {
        double v = coord(t, b.x1, b.x2);
        if (std::fabs(v - x) < 1e-12) break;
        if (v < x) lo = t; else hi = t;
        t = (lo + hi) / 2;
    }
    return t;
}

struct State {
    std::vector<std::shared_ptr<Transaction>> open;
    // Every transaction not yet finished, so that the end of the process can drop them.
    std::unordered_map<Transaction*, std::shared_ptr<Transaction>> live;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // The end of the process: animations in flight vanish without their completions.
    ~State() {
        for (auto& [raw, txn] : live) {
            txn->finished = true;
            auto views = txn->views;
            for (UIView* v : views) forgetView(*txn, v);
            txn->completion = nullptr;
        }
    }
};
platform::PerBoot<State> perBoot;
State& state() { return *perBoot; }

void dropLive(const std::shared_ptr<Transaction>& txn) {
    state().live.erase(txn.get());
}

void finish(const std::shared_ptr<Transaction>& caller, BOOL finishedFlag) {
    // Whoever handed the transaction in may drop it while its completion runs.
    std::shared_ptr<Transaction> txn = caller;
    if (txn->finished) return;
    txn->finished = true;
    platform::cancel(txn->timer);
    dropLive(txn);
    auto views = txn->views;
    for (UIView* v : views) forgetView(*txn, v);
    txn->views.clear();
    // The completion may drop the last reference to any view (or to objects that own views); it
    // is moved out so that its captures die after it has returned, with the transaction consistent.
    auto completion = std::move(txn->completion);
    txn->completion = nullptr;
    if (completion) completion(finishedFlag);
}

void endNaturally(const std::shared_ptr<Transaction>& txn) {
    if (txn->finished) return;
    finish(txn, txn->interrupted ? NO : YES);
}

}  // namespace

const char* curveName(Curve c) {
    switch (c) {
    case Curve::EaseInOut: return "ease-in-out";
    case Curve::EaseIn: return "ease-in";
    case Curve::EaseOut: return "ease-out";
    case Curve::Linear: return "linear";
    }
    return "?";
}

Curve curveFromOptions(unsigned options) { return Curve((options >> 16) & 3u); }

double curveValue(Curve c, double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    if (c == Curve::Linear) return x;
    Bezier b = bezierOf(c);
    return coord(solveT(b, x), b.y1, b.y2);
}

const char* propertyName(Property p) {
    switch (p) {
    case Property::Center: return "center";
    case Property::Bounds: return "bounds";
    case Property::Transform: return "transform";
    case Property::Alpha: return "alpha";
    case Property::BackgroundColor: return "backgroundColor";
    }
    return "?";
}

AnimValue PropertyAnimation::valueAt(double t) const {
    double begin = start + delay;
    if (t <= begin) return from;
    if (duration <= 0 || t >= begin + duration) return to;
    double p = curveValue(curve, (t - begin) / duration);
    AnimValue out = to;
    for (int i = 0; i < to.n; ++i) out.v[i] = from.v[i] + (to.v[i] - from.v[i]) * p;
    return out;
}

std::shared_ptr<Transaction> currentTransaction() {
    auto& open = state().open;
    return open.empty() ? nullptr : open.back();
}

void forgetView(Transaction& txn, UIView* view) {
    view->animations_.erase(std::remove_if(view->animations_.begin(), view->animations_.end(),
                                           [&](const PropertyAnimation& a) { return a.transaction.get() == &txn; }),
                            view->animations_.end());
    txn.views.erase(std::remove(txn.views.begin(), txn.views.end(), view), txn.views.end());
}

void Transaction::interruptOne(const std::shared_ptr<Transaction>& txn) {
    if (txn->finished) return;
    txn->interrupted = true;
    if (--txn->outstanding > 0 || txn->open) return;
    // Everything it animated has stopped early: its completion comes on the next turn of the run
    // loop, never inside the call that interrupted it.
    platform::cancel(txn->timer);
    txn->timer = platform::schedule(0, [txn] { finish(txn, NO); });
}

size_t pendingTransactions() { return state().live.size(); }

}  // namespace uikit

using namespace uikit;

void UIView::animateWithDurationDelayOptionsAnimationsCompletion(double duration, double delay, unsigned options,
                                                                 std::function<void()> animations,
                                                                 std::function<void(BOOL)> completion) {
    auto txn = std::make_shared<Transaction>();
    txn->start = platform::now();
    txn->duration = duration > 0 ? duration : 0;
    txn->delay = delay > 0 ? delay : 0;
    txn->options = options;
    txn->curve = curveFromOptions(options);
    txn->completion = std::move(completion);
    State& s = state();
    s.live.emplace(txn.get(), txn);
    s.open.push_back(txn);
    if (animations) animations();
    s.open.erase(std::find(s.open.begin(), s.open.end(), txn));
    txn->open = false;
    if (txn->finished) return;
    if (txn->interrupted && txn->outstanding == 0) {
        // Everything it started was already taken over by a nested animation.
        txn->timer = platform::schedule(0, [txn] { finish(txn, NO); });
        return;
    }
    // All of a transaction's animations share its timing, so one timer ends them all.
    txn->timer = platform::schedule(txn->delay + txn->duration, [txn] { endNaturally(txn); });
}

void UIView::animateWithDurationAnimationsCompletion(double duration, std::function<void()> animations,
                                                     std::function<void(BOOL)> completion) {
    animateWithDurationDelayOptionsAnimationsCompletion(duration, 0, UIViewAnimationOptionCurveEaseInOut,
                                                        std::move(animations), std::move(completion));
}

void UIView::animateWithDurationAnimations(double duration, std::function<void()> animations) {
    animateWithDurationAnimationsCompletion(duration, std::move(animations), nullptr);
}
