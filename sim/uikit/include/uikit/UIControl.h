#pragma once
// Controls send actions by selector to their targets on control events. A selector ending in ':'
// is sent as `void(rt::Object* sender)`, any other as `void()`.

#include "uikit/UIView.h"

#include <vector>

enum : unsigned {
    UIControlEventTouchDown = 1u << 0,
    UIControlEventTouchDownRepeat = 1u << 1,
    UIControlEventTouchDragInside = 1u << 2,
    UIControlEventTouchDragOutside = 1u << 3,
    UIControlEventTouchDragEnter = 1u << 4,
    UIControlEventTouchDragExit = 1u << 5,
    UIControlEventTouchUpInside = 1u << 6,
    UIControlEventTouchUpOutside = 1u << 7,
    UIControlEventTouchCancel = 1u << 8,
    UIControlEventValueChanged = 1u << 12,
    UIControlEventAllTouchEvents = 0x0FFFu,
    UIControlEventAllEvents = 0xFFFFFFFFu,
};

using UIControlState = unsigned;
enum : unsigned {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1u << 0,
    UIControlStateDisabled = 1u << 1,
    UIControlStateSelected = 1u << 2,
};

namespace uikit {
struct TargetAction {
    rt::Object* target;  // not retained, as on the platform
    rt::SEL action;
    unsigned events;
};
// A release this far outside a control's bounds still counts as inside, as on the platform.
constexpr CGFloat kTouchUpInsideMargin = 70;
}  // namespace uikit

class UIControl : public UIView {
    RT_OBJECT(UIControl, UIView)
public:
    UIControl() = default;
    explicit UIControl(CGRect frame) : UIView(frame) {}

    void addTargetActionForControlEvents(rt::Object* target, rt::SEL action, unsigned events);
    void removeTargetActionForControlEvents(rt::Object* target, rt::SEL action, unsigned events);
    const std::vector<uikit::TargetAction>& targetActions() const { return targets_; }
    // Sends every action registered for any of `events`, in the order added.
    void sendActionsForControlEvents(unsigned events);

    BOOL isEnabled() const { return enabled_; }
    void setEnabled(BOOL e) { enabled_ = e; }
    BOOL isHighlighted() const { return highlighted_; }
    void setHighlighted(BOOL h) { highlighted_ = h; }
    BOOL isTracking() const { return tracking_; }
    UIControlState state() const;

    void touchesBegan(CGPoint location) override;
    void touchesMoved(CGPoint location) override;
    void touchesEnded(CGPoint location) override;
    void touchesCancelled() override;

protected:
    // Tracking hooks for subclasses (the slider follows the finger).
    virtual void beginTracking(CGPoint location) {}
    virtual void continueTracking(CGPoint location) {}
    virtual void endTracking(CGPoint location) {}
    bool touchInside(CGPoint location) const;

    BOOL enabled_ = YES;
    BOOL highlighted_ = NO;
    BOOL tracking_ = NO;

private:
    bool stillRegistered(const uikit::TargetAction& t, unsigned events) const;

    std::vector<uikit::TargetAction> targets_;
    bool wasInside_ = false;
};
