/*
 * Runs the gesture recognizer state machine that the touch sequence drives, with tap, long-press
 * and pan subclasses. The touch side calls the deliver methods, which record the points and
 * forward them to the subclass hooks. The hooks change state through setState, which rejects
 * transitions the table forbids, sends actions, and reports each change through recognizerChanged
 * so the sequence can settle exclusivity and waits. A recognizer that must wait for another to
 * fail queues its states instead of applying them; endWait then replays the queue or fails it.
 * Timers that fire after the view has left the screen cancel the gesture instead.
 */
#include "uikit/UIGestureRecognizer.h"

#include "uikit/TouchSystem.h"
#include "uikit/UIView.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

using S = UIGestureRecognizerState;

// Returns a lowercase name for each state, and "?" for a value outside the enum.
const char* stateName(S s) {
    switch (s) {
    case S::Possible: return "possible";
    case S::Began: return "began";
    case S::Changed: return "changed";
    case S::Ended: return "ended";
    case S::Cancelled: return "cancelled";
    case S::Failed: return "failed";
    }
    return "?";
}

// From Possible, only Began, Ended or Failed are allowed. Began and Changed may go on to Changed,
// Ended or Cancelled. Finished states may only return to Possible. So Possible to Changed is
// refused, and setState then returns false.
bool isAllowedTransition(S from, S to) {
    switch (from) {
    case S::Possible: return to == S::Began || to == S::Ended || to == S::Failed;
    case S::Began:
    case S::Changed: return to == S::Changed || to == S::Ended || to == S::Cancelled;
    case S::Ended:
    case S::Cancelled:
    case S::Failed: return to == S::Possible;
    }
    return false;
}

namespace {
// Began, Changed and Ended count as recognized; Cancelled and Failed do not.
bool hasRecognized(S s) { return s == S::Began || s == S::Changed || s == S::Ended; }
}  // namespace

// The pending callback captures this, so it is cancelled before the recognizer goes.
UIGestureRecognizer::~UIGestureRecognizer() { stopTimer(); }

UIGestureRecognizer* UIGestureRecognizer::initWithTargetAction(rt::Object* target, rt::SEL action) {
    // A null action adds no target.
    if (action) addTargetAction(target, action);
    return this;
}

void UIGestureRecognizer::addTargetAction(rt::Object* target, rt::SEL action) {
    // A target and action pair already present is not added again.
    for (const auto& t : targets_)
        if (t.target == target && t.action == action) return;
    targets_.push_back({target, action});
}

void UIGestureRecognizer::requireGestureRecognizerToFail(UIGestureRecognizer* other) {
    // Requiring itself to fail clears the requirement, so a recognizer never waits on its own
    // failure.
    requiredToFail_ = other == this ? nullptr : other;
}

bool UIGestureRecognizer::isFinished() const {
    return state_ == S::Ended || state_ == S::Cancelled || state_ == S::Failed;
}

CGPoint UIGestureRecognizer::centroid(const std::vector<CGPoint>& points) {
    if (points.empty()) return {};
    CGPoint c{};
    for (const CGPoint& p : points) {
        c.x += p.x;
        c.y += p.y;
    }
    // The points are averaged: (0,0) and (10,20) give (5,10). No points gives the origin.
    return {c.x / points.size(), c.y / points.size()};
}

CGFloat UIGestureRecognizer::movedSinceStart(const std::vector<CGPoint>& points) const {
    CGFloat worst = 0;
    // Fingers are matched by index and the largest displacement wins. Fingers present on only one
    // side are ignored.
    for (size_t i = 0; i < points.size() && i < startTouches_.size(); ++i)
        worst = std::max(worst, std::hypot(points[i].x - startTouches_[i].x, points[i].y - startTouches_[i].y));
    return worst;
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    CGPoint screen = centroid(touches_);
    // With no view, the location stays in screen coordinates.
    return view ? view->convertPointFromView(screen, nullptr) : screen;
}

void UIGestureRecognizer::startTimer(double delay, void (*fire)(UIGestureRecognizer*)) {
    // A recognizer has at most one timer; starting another cancels the one pending.
    stopTimer();
    timer_ = platform::schedule(delay, [this, fire] {
        // timer_ is cleared before fire runs, so a stopTimer or startTimer called inside fire
        // cannot touch the timer that is already firing.
        timer_ = 0;
        // The recognizer may end up releasing itself (its action closes what its view is in).
        rt::Ref<UIGestureRecognizer> keep(this);
        // A view that left the screen while the finger rested on it has no gesture to report.
        if (view_ && !uikit::detail::isOnScreen(view_)) {
            deliverCancelled();
            return;
        }
        fire(this);
    });
}

void UIGestureRecognizer::stopTimer() {
    if (timer_) platform::cancel(timer_);
    timer_ = 0;
}

// A recognizer whose view has gone hears nothing more: its targets may have gone with the view.
void UIGestureRecognizer::deliverBegan(const std::vector<CGPoint>& points) {
    if (!view_) return;
    touches_ = points;
    startTouches_ = points;
    // Points are recorded at every touch-down, even if the recognizer is waiting or decided, and
    // movement is measured from this touch-down. Only a Possible recognizer that is not waiting
    // gets the hook.
    if (state_ == S::Possible && !waiting_) touchesBegan(points);
}

void UIGestureRecognizer::deliverMoved(const std::vector<CGPoint>& points) {
    if (!view_) return;
    touches_ = points;
    // A finished recognizer gets no more hooks, but touches_ still follows the fingers, so
    // locationInView stays current.
    if (!isFinished()) touchesMoved(points);
}

void UIGestureRecognizer::deliverEnded(const std::vector<CGPoint>& points) {
    if (!view_) return;
    touches_ = points;
    if (!isFinished()) touchesEnded(points);
}

void UIGestureRecognizer::deliverCancelled() {
    // A recognizer already finished is not cancelled again.
    if (view_ && !isFinished()) touchesCancelled();
}

void UIGestureRecognizer::touchesCancelled() {
    // A waiting recognizer simply fails, and its queued states are dropped.
    if (waiting_) {
        endWait(false);
        return;
    }
    // An undecided recognizer fails, and a recognized one is cancelled; the table forbids
    // Cancelled from Possible.
    setState(state_ == S::Possible ? S::Failed : S::Cancelled);
}

void UIGestureRecognizer::reset() {
    // Going back to Possible is done directly, bypassing the transition table. The timer, the wait
    // and the start points are cleared.
    stopTimer();
    state_ = S::Possible;
    waiting_ = false;
    queued_.clear();
    startTouches_.clear();
}

bool UIGestureRecognizer::setState(S s) {
    // The actions and recognizerChanged below may drop the last reference to the recognizer.
    rt::Ref<UIGestureRecognizer> keep(this);
    if (waiting_) {
        if (s == S::Failed || s == S::Cancelled) {
            // Gave up before it could be reported: to the outside it never began.
            endWait(false);
            return true;
        }
        // While waiting, each new state is checked against the last queued state, not against
        // state_. After a queued Began, Changed is accepted and Possible is refused.
        if (!isAllowedTransition(queued_.back(), s)) return false;
        queued_.push_back(s);
        return true;
    }
    if (!isAllowedTransition(state_, s)) return false;
    // Only the first recognition, Began or Ended from Possible, consults the recognizer it
    // requires to fail.
    if (state_ == S::Possible && (s == S::Began || s == S::Ended) && requiredToFail_) {
        UIGestureRecognizer* other = requiredToFail_.get();
        // If the other has already recognized, this one fails straight away and never reports.
        if (hasRecognized(other->state_)) {
            state_ = S::Failed;
            uikit::detail::recognizerChanged(this);
            return true;
        }
        // If the other is still undecided within the current touches, the state is queued and the
        // recognizer waits. If the other has failed or is not taking part, recognition goes ahead
        // below.
        if (uikit::detail::isParticipating(other) && other->state_ == S::Possible) {
            waiting_ = true;
            queued_ = {s};
            uikit::detail::recognizerChanged(this);
            return true;
        }
    }
    state_ = s;
    // A continuous recognizer sends actions on Began, Changed, Ended and Cancelled; a discrete one
    // only on Ended. Failed never sends.
    if (isContinuous() ? (s == S::Began || s == S::Changed || s == S::Ended || s == S::Cancelled) : s == S::Ended)
        sendActions();
    uikit::detail::recognizerChanged(this);
    return true;
}

void UIGestureRecognizer::endWait(bool otherFailed) {
    // Calling this when not waiting does nothing, so a second endWait is harmless.
    if (!waiting_) return;
    rt::Ref<UIGestureRecognizer> keep(this);
    waiting_ = false;
    // The queue is taken out before any state is applied.
    auto queued = std::move(queued_);
    queued_.clear();
    if (!otherFailed) {
        // Failing stops the timer, so a pending long-press timer cannot fire afterwards.
        stopTimer();
        state_ = S::Failed;
        uikit::detail::recognizerChanged(this);
        return;
    }
    for (S s : queued) {
        // Queued states are applied in order, with the same sending rule as setState. Only one
        // recognizerChanged follows the whole replay.
        state_ = s;
        if (isContinuous() || s == S::Ended) sendActions();
    }
    uikit::detail::recognizerChanged(this);
}

void UIGestureRecognizer::sendActions() {
    // An action may take the recognizer's view, and with it the recognizer, away; both the
    // recognizer and the target it is calling stay alive until that call returns.
    rt::Ref<UIGestureRecognizer> keep(this);
    // A copy is iterated, so an action can change the targets mid-send.
    auto targets = targets_;
    for (const auto& t : targets) {
        // Targets commonly are the view or its owner: once the view has gone (an earlier action
        // closed what it was in), so may they have.
        if (!view_) return;
        rt::Ref<rt::Object> target(t.target);
        const std::string& name = t.action->name;
        // A selector ending in a colon gets the recognizer as its argument.
        if (!name.empty() && name.back() == ':')
            rt::send<void, rt::Object*>(target.get(), t.action, this);
        else
            rt::send<void>(target.get(), t.action);
    }
}

// ---- Tap ----

void UITapGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    // The tap count and the finger peak start again from zero.
    tapsSoFar_ = 0;
    maxFingers_ = 0;
}

void UITapGestureRecognizer::touchesBegan(const std::vector<CGPoint>& points) {
    // The largest finger count seen during the tap is what touchesEnded judges.
    maxFingers_ = std::max<NSUInteger>(maxFingers_, points.size());
    // More fingers than required fails at once.
    if (points.size() > touchesRequired_) {
        setState(S::Failed);
        return;
    }
    // A finger that stays down too long is holding, not tapping.
    startTimer(uikit::kMaximumTapDuration, [](UIGestureRecognizer* r) {
        if (r->state() == S::Possible) r->setState(S::Failed);
    });
}

void UITapGestureRecognizer::touchesMoved(const std::vector<CGPoint>& points) {
    maxFingers_ = std::max<NSUInteger>(maxFingers_, points.size());
    // The tap fails on too many fingers, or on movement beyond kAllowableMovement from the start
    // points.
    if (points.size() > touchesRequired_ || movedSinceStart(points) > uikit::kAllowableMovement) setState(S::Failed);
}

void UITapGestureRecognizer::touchesEnded(const std::vector<CGPoint>& points) {
    stopTimer();
    // The peak finger count must equal the required count exactly. If two fingers are required but
    // only one ever touched, the peak is 1, so the tap fails.
    if (maxFingers_ != touchesRequired_ || movedSinceStart(points) > uikit::kAllowableMovement) {
        setState(S::Failed);
        return;
    }
    // The peak is cleared so each tap of a multi-tap is judged on its own fingers.
    maxFingers_ = 0;
    // For a double tap, the first lift gives a count of 1, below 2, so a gap timer starts; the
    // second lift gives 2 and recognizes. The next touch-down's startTimer replaces the gap timer
    // with the hold timer.
    if (++tapsSoFar_ >= taps_) {
        setState(S::Recognized);
        return;
    }
    // The next tap has to follow soon.
    startTimer(uikit::kMaximumTapDuration, [](UIGestureRecognizer* r) {
        if (r->state() == S::Possible) r->setState(S::Failed);
    });
}

// ---- Long press ----

void UILongPressGestureRecognizer::touchesBegan(const std::vector<CGPoint>& points) {
    // A long press needs exactly the required number of fingers.
    if (points.size() != touchesRequired_) {
        setState(S::Failed);
        return;
    }
    startTimer(minimumPressDuration_, [](UIGestureRecognizer* r) {
        // If still undecided after minimumPressDuration, the press begins; setState may queue that
        // Began if the press must wait.
        if (r->state() == S::Possible) r->setState(S::Began);
    });
}

void UILongPressGestureRecognizer::touchesMoved(const std::vector<CGPoint>& points) {
    if (state() == S::Possible) {
        // A waiting press has already queued Began, so movement queues Changed.
        if (isWaiting()) {
            setState(S::Changed);
        } else if (points.size() != touchesRequired_ || movedSinceStart(points) > allowableMovement_) {
            stopTimer();
            setState(S::Failed);
        }
        return;
    }
    // Once begun, every move reports Changed.
    setState(S::Changed);
}

void UILongPressGestureRecognizer::touchesEnded(const std::vector<CGPoint>& points) {
    stopTimer();
    // Lifting before the timer fires fails the press. A waiting press instead queues Ended.
    if (state() == S::Possible && !isWaiting()) {
        setState(S::Failed);
        return;
    }
    setState(S::Ended);
}

// ---- Pan ----

void UIPanGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    translation_ = {};
    velocity_ = {};
}

void UIPanGestureRecognizer::touchesBegan(const std::vector<CGPoint>& points) {
    // These give the baseline for the first velocity sample.
    lastPoint_ = centroid(points);
    lastTime_ = platform::now();
    translation_ = {};
    velocity_ = {};
}

void UIPanGestureRecognizer::touchesMoved(const std::vector<CGPoint>& points) {
    CGPoint c = centroid(points);
    CGPoint start = centroid(startTouches_);
    // Velocity comes from the last step alone: 10 points in 0.05 s gives 200 per second. When no
    // time has passed, the previous velocity is kept.
    double dt = platform::now() - lastTime_;
    if (dt > 0) velocity_ = {(c.x - lastPoint_.x) / dt, (c.y - lastPoint_.y) / dt};
    lastPoint_ = c;
    lastTime_ = platform::now();
    // Translation is measured from the centroid of the start touches, not from the last point.
    translation_ = {c.x - start.x, c.y - start.y};
    if (state() == S::Possible && !isWaiting()) {
        // The pan begins only once the centroid has moved beyond kAllowableMovement and
        // shouldBeginWith agrees; a translation of (6, 8) has length 10.
        if (std::hypot(translation_.width, translation_.height) > uikit::kAllowableMovement &&
            shouldBeginWith(translation_))
            setState(S::Began);
        return;
    }
    // After beginning, or while waiting, every move reports Changed.
    setState(S::Changed);
}

void UIPanGestureRecognizer::touchesEnded(const std::vector<CGPoint>& points) {
    // A pan that never began fails when the fingers lift.
    if (state() == S::Possible && !isWaiting()) {
        setState(S::Failed);
        return;
    }
    setState(S::Ended);
}
