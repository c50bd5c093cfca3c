#pragma once
// Gesture recognizers. Every recognizer on the view a touch sequence hit-tested into, and on each of
// its ancestors, sees the sequence. States move only along the platform's allowed transitions;
// actions are runtime sends to the target (selectors ending in ':' get the recognizer as sender).
// A recognizer that requires another to fail waits, once it would recognize, until the other has
// failed, and fails if the other recognizes.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

#include <vector>

class UIView;

enum class UIGestureRecognizerState : int {
    Possible = 0,
    Began = 1,
    Changed = 2,
    Ended = 3,
    Cancelled = 4,
    Failed = 5,
    Recognized = Ended,
};
const char* stateName(UIGestureRecognizerState s);
bool isAllowedTransition(UIGestureRecognizerState from, UIGestureRecognizerState to);

class UIGestureRecognizer : public rt::Object {
    RT_OBJECT(UIGestureRecognizer, rt::Object)
public:
    UIGestureRecognizer() = default;
    UIGestureRecognizer(rt::Object* target, rt::SEL action) { initWithTargetAction(target, action); }
    ~UIGestureRecognizer() override;

    UIGestureRecognizer* initWithTargetAction(rt::Object* target, rt::SEL action);
    void addTargetAction(rt::Object* target, rt::SEL action);
    struct Target {
        rt::Object* target;  // not retained, as on the platform
        rt::SEL action;
    };
    const std::vector<Target>& targets() const { return targets_; }

    UIGestureRecognizerState state() const { return state_; }
    UIView* view() const { return view_; }
    BOOL isEnabled() const { return enabled_; }
    void setEnabled(BOOL e) { enabled_ = e; }
    BOOL cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(BOOL c) { cancelsTouchesInView_ = c; }
    void requireGestureRecognizerToFail(UIGestureRecognizer* other);
    UIGestureRecognizer* requiredToFail() const { return requiredToFail_.get(); }

    // The centroid of the current (or last) touches, in `view`'s coordinates (null: the screen).
    CGPoint locationInView(const UIView* view) const;
    NSUInteger numberOfTouches() const { return touches_.size(); }

    // Continuous recognizers (long press, pan) report Began, Changed, Ended and Cancelled;
    // discrete ones (tap) only Recognized.
    virtual bool isContinuous() const { return false; }
    // Whether, still Possible when a touch sequence ends, the recognizer waits for another
    // sequence (a tap of a multi-tap) instead of failing.
    virtual bool awaitsAnotherSequence() const { return false; }

    // ---- Driven by the touch system; `points` are the screen positions of every finger ----
    void deliverBegan(const std::vector<CGPoint>& points);
    void deliverMoved(const std::vector<CGPoint>& points);
    void deliverEnded(const std::vector<CGPoint>& points);
    void deliverCancelled();
    // Back to Possible for the next sequence.
    virtual void reset();

    // Moves to `s` if the transition is allowed (false otherwise) and sends the actions the new
    // state calls for. A recognizer that would begin or recognize while the one it requires to fail
    // is still undecided is held back (isWaiting) until that one fails, and fails if it recognizes.
    bool setState(UIGestureRecognizerState s);
    bool isFinished() const;
    bool isWaiting() const { return waiting_; }
    // Ends a wait: with the other's failure the held-back states are entered (and reported),
    // otherwise this recognizer fails.
    void endWait(bool otherFailed);

protected:
    virtual void touchesBegan(const std::vector<CGPoint>& points) {}
    virtual void touchesMoved(const std::vector<CGPoint>& points) {}
    virtual void touchesEnded(const std::vector<CGPoint>& points) {}
    virtual void touchesCancelled();
    // One timer per recognizer; cancelled on reset and when the recognizer goes away.
    void startTimer(double delay, void (*fire)(UIGestureRecognizer*));
    void stopTimer();
    static CGPoint centroid(const std::vector<CGPoint>& points);
    // How far any finger has moved from where it came down.
    CGFloat movedSinceStart(const std::vector<CGPoint>& points) const;

    std::vector<CGPoint> startTouches_;

private:
    friend class UIView;
    void sendActions();

    std::vector<Target> targets_;
    UIGestureRecognizerState state_ = UIGestureRecognizerState::Possible;
    std::vector<UIGestureRecognizerState> queued_;
    UIView* view_ = nullptr;
    BOOL enabled_ = YES;
    BOOL cancelsTouchesInView_ = YES;
    rt::Ref<UIGestureRecognizer> requiredToFail_;
    std::vector<CGPoint> touches_;
    bool waiting_ = false;
    uint64_t timer_ = 0;
};

namespace uikit {
// A finger that moves further than this is no longer tapping or holding still.
constexpr CGFloat kAllowableMovement = 10;
// A touch held longer than this is not a tap.
constexpr double kMaximumTapDuration = 0.35;
}  // namespace uikit

class UITapGestureRecognizer : public UIGestureRecognizer {
    RT_OBJECT(UITapGestureRecognizer, UIGestureRecognizer)
public:
    UITapGestureRecognizer() = default;
    UITapGestureRecognizer(rt::Object* target, rt::SEL action) : UIGestureRecognizer(target, action) {}

    NSUInteger numberOfTapsRequired() const { return taps_; }
    void setNumberOfTapsRequired(NSUInteger n) { taps_ = n; }
    NSUInteger numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(NSUInteger n) { touchesRequired_ = n; }

    bool awaitsAnotherSequence() const override { return tapsSoFar_ > 0 && tapsSoFar_ < taps_; }
    void reset() override;

protected:
    void touchesBegan(const std::vector<CGPoint>& points) override;
    void touchesMoved(const std::vector<CGPoint>& points) override;
    void touchesEnded(const std::vector<CGPoint>& points) override;

private:
    NSUInteger taps_ = 1, touchesRequired_ = 1;
    NSUInteger tapsSoFar_ = 0;
    NSUInteger maxFingers_ = 0;
};

class UILongPressGestureRecognizer : public UIGestureRecognizer {
    RT_OBJECT(UILongPressGestureRecognizer, UIGestureRecognizer)
public:
    UILongPressGestureRecognizer() = default;
    UILongPressGestureRecognizer(rt::Object* target, rt::SEL action) : UIGestureRecognizer(target, action) {}

    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double d) { minimumPressDuration_ = d; }
    NSUInteger numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(NSUInteger n) { touchesRequired_ = n; }
    CGFloat allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(CGFloat m) { allowableMovement_ = m; }
    bool isContinuous() const override { return true; }

protected:
    void touchesBegan(const std::vector<CGPoint>& points) override;
    void touchesMoved(const std::vector<CGPoint>& points) override;
    void touchesEnded(const std::vector<CGPoint>& points) override;

private:
    double minimumPressDuration_ = 0.5;
    NSUInteger touchesRequired_ = 1;
    CGFloat allowableMovement_ = uikit::kAllowableMovement;
};

class UIPanGestureRecognizer : public UIGestureRecognizer {
    RT_OBJECT(UIPanGestureRecognizer, UIGestureRecognizer)
public:
    UIPanGestureRecognizer() = default;
    UIPanGestureRecognizer(rt::Object* target, rt::SEL action) : UIGestureRecognizer(target, action) {}
    bool isContinuous() const override { return true; }

    // Movement since the pan began, in the coordinates of the view's superview.
    CGSize translation() const { return translation_; }
    // Points per second over the last movement.
    CGSize velocity() const { return velocity_; }
    void reset() override;

protected:
    void touchesBegan(const std::vector<CGPoint>& points) override;
    void touchesMoved(const std::vector<CGPoint>& points) override;
    void touchesEnded(const std::vector<CGPoint>& points) override;
    // Whether a movement of `d` (superview coordinates) may start the pan.
    virtual bool shouldBeginWith(CGSize d) const { return true; }
    CGSize translation_{}, velocity_{};
    CGPoint lastPoint_{};
    double lastTime_ = 0;
};
