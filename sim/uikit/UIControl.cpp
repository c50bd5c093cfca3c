/*
 * Implements touch tracking and target-action dispatch for controls. Buttons keep per-state images
 * and titles, and sliders map a horizontal touch position to a value in their range. Each touch
 * handler sets the tracking and highlight flags, calls the subclass hook (beginTracking,
 * continueTracking or endTracking), then sends the event matching where the finger is.
 * touchesBegan must come first, since the move, end and cancel handlers do nothing unless tracking
 * is set. Sending works on a copy of the targets and rechecks each entry, so actions may add or
 * remove targets, or release the control, mid-send.
 */
#include "uikit/UIButton.h"
#include "uikit/UIControl.h"
#include "uikit/UISlider.h"

#include <algorithm>
#include <cmath>

void UIControl::addTargetActionForControlEvents(rt::Object* target, rt::SEL action, unsigned events) {
    // A null action or an empty event mask registers nothing.
    if (!action || !events) return;
    for (auto& t : targets_)
        if (t.target == target && t.action == action) {
            // Adding the same target and action again merges the new events into the existing
            // entry, so that pair is still sent only once per event.
            t.events |= events;
            return;
        }
    targets_.push_back({target, action, events});
}

void UIControl::removeTargetActionForControlEvents(rt::Object* target, rt::SEL action, unsigned events) {
    for (auto& t : targets_)
        if ((!target || t.target == target) && (!action || t.action == action)) t.events &= ~events;
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](const uikit::TargetAction& t) { return !t.events; }),
                   targets_.end());
}

void UIControl::sendActionsForControlEvents(unsigned events) {
    // The action may release the control (or its owner); it stays alive until the sends are done,
    // and each target for the length of its own action. A target taken off the control by an
    // earlier action of the same event is not sent to: its owner may have gone with it.
    rt::Ref<UIControl> keep(this);
    // Iterating a copy lets an action add or remove targets without invalidating the loop.
    auto targets = targets_;
    for (const auto& t : targets) {
        // An entry an earlier action removed, or narrowed to other events, is skipped.
        if (!(t.events & events) || !stillRegistered(t, events)) continue;
        rt::Ref<rt::Object> target(t.target);
        const std::string& name = t.action->name;
        // A selector ending in a colon gets the control as its sender; any other selector is sent
        // with no argument.
        if (!name.empty() && name.back() == ':')
            rt::send<void, rt::Object*>(target.get(), t.action, this);
        else
            rt::send<void>(target.get(), t.action);
    }
}

bool UIControl::stillRegistered(const uikit::TargetAction& t, unsigned events) const {
    return std::any_of(targets_.begin(), targets_.end(), [&](const uikit::TargetAction& x) {
        // A match needs the same target and action, still registered for at least one of the
        // events being sent.
        return x.target == t.target && x.action == t.action && (x.events & events);
    });
}

UIControlState UIControl::state() const {
    UIControlState s = UIControlStateNormal;
    if (highlighted_) s |= UIControlStateHighlighted;
    // Highlighted and disabled are separate bits, so a highlighted disabled control reports both.
    if (!enabled_) s |= UIControlStateDisabled;
    return s;
}

bool UIControl::touchInside(CGPoint p) const {
    CGRect b = presentationBounds();
    const CGFloat m = uikit::kTouchUpInsideMargin;
    // The bounds are grown by the margin on every side, so a lift just past an edge, within
    // kTouchUpInsideMargin, still counts as inside.
    return CGRectContainsPoint(CGRectMake(b.origin.x - m, b.origin.y - m, b.size.width + 2 * m, b.size.height + 2 * m), p);
}

// Each touch handler keeps the control alive to its end: an action it sends may drop the control's
// last owner, and the handler still reads its state afterwards.
void UIControl::touchesBegan(CGPoint p) {
    // A disabled control does not start tracking, so its later move, end and cancel calls all
    // return at once.
    if (!enabled_) return;
    rt::Ref<UIControl> keep(this);
    tracking_ = YES;
    highlighted_ = YES;
    // wasInside_ starts true, so the first move outside reports DragExit.
    wasInside_ = true;
    beginTracking(p);
    sendActionsForControlEvents(UIControlEventTouchDown);
}

void UIControl::touchesMoved(CGPoint p) {
    if (!tracking_) return;
    rt::Ref<UIControl> keep(this);
    bool inside = touchInside(p);
    highlighted_ = inside;
    unsigned events = inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    // Enter and exit are added only on a crossing. Moving from inside to outside sends
    // DragOutside|DragExit; further moves outside send DragOutside alone.
    if (inside != wasInside_) events |= inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
    wasInside_ = inside;
    continueTracking(p);
    sendActionsForControlEvents(events);
}

void UIControl::touchesEnded(CGPoint p) {
    if (!tracking_) return;
    rt::Ref<UIControl> keep(this);
    tracking_ = NO;
    highlighted_ = NO;
    // endTracking runs before the touch-up is sent, so a slider's held-back ValueChanged reaches
    // targets before the touch-up event.
    endTracking(p);
    // Inside or outside is decided by where the finger lifts, using the margin in touchInside.
    sendActionsForControlEvents(touchInside(p) ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelled() {
    // Cancelling skips endTracking and sends only TouchCancel.
    if (!tracking_) return;
    rt::Ref<UIControl> keep(this);
    tracking_ = NO;
    highlighted_ = NO;
    sendActionsForControlEvents(UIControlEventTouchCancel);
}

// ---- UIButton ----

rt::Ref<UIButton> UIButton::buttonWithType(int type) {
    auto b = rt::make<UIButton>();
    b->type_ = type;
    return b;
}

namespace {
template <class Map>
auto forState(const Map& m, UIControlState state) -> decltype(m.begin()->second.get()) {
    auto it = m.find(state);
    if (it != m.end() && it->second) return it->second.get();
    it = m.find(UIControlStateNormal);
    return it != m.end() ? it->second.get() : nullptr;
}
template <class Map>
void setForState(Map& m, UIImage* image, UIControlState state) {
    // A null image erases the state's entry, so later lookups fall back to Normal.
    if (image) m[state] = image;
    else m.erase(state);
}
}  // namespace

void UIButton::setBackgroundImageForState(UIImage* image, UIControlState state) { setForState(backgrounds_, image, state); }
UIImage* UIButton::backgroundImageForState(UIControlState state) const { return forState(backgrounds_, state); }
void UIButton::setImageForState(UIImage* image, UIControlState state) { setForState(images_, image, state); }
UIImage* UIButton::imageForState(UIControlState state) const { return forState(images_, state); }
void UIButton::setTitleForState(std::string title, UIControlState state) { titles_[state] = std::move(title); }
std::string UIButton::titleForState(UIControlState state) const {
    auto it = titles_.find(state);
    // Only a missing entry falls back to Normal. An empty title set for a state still overrides
    // the Normal title.
    if (it == titles_.end()) it = titles_.find(UIControlStateNormal);
    return it != titles_.end() ? it->second : std::string();
}

std::string UIButton::dumpDetail() const {
    // A background image's source takes precedence over the title. A title is shown quoted, and no
    // title gives an empty string.
    if (UIImage* bg = currentBackgroundImage()) return bg->source();
    std::string t = currentTitle();
    return t.empty() ? std::string() : "\"" + t + "\"";
}

// ---- UISlider ----

void UISlider::setValue(float v) { value_ = std::clamp(v, min_, max_); }

void UISlider::setValueAnimated(float v, BOOL animated) {
    // The thumb's travel is drawn from the value; a jump is all the virtual screen needs.
    (void)animated;
    setValue(v);
}

void UISlider::setMinimumValue(float v) {
    min_ = v;
    // Raising the minimum above the maximum pulls the maximum along, then re-clamps the value. For
    // range 0…1 with value 0.5, setting the minimum to 2 leaves range 2…2 and value 2.
    if (max_ < min_) max_ = min_;
    setValue(value_);
}

void UISlider::setMaximumValue(float v) {
    max_ = v;
    // Lowering the maximum below the minimum pulls the minimum down, and the value is re-clamped
    // the same way.
    if (min_ > max_) min_ = max_;
    setValue(value_);
}

void UISlider::setThumbImageForState(UIImage* i, UIControlState s) { setForState(thumbs_, i, s); }
UIImage* UISlider::thumbImageForState(UIControlState s) const { return forState(thumbs_, s); }
void UISlider::setMinimumTrackImageForState(UIImage* i, UIControlState s) { setForState(minTracks_, i, s); }
UIImage* UISlider::minimumTrackImageForState(UIControlState s) const { return forState(minTracks_, s); }
void UISlider::setMaximumTrackImageForState(UIImage* i, UIControlState s) { setForState(maxTracks_, i, s); }
UIImage* UISlider::maximumTrackImageForState(UIControlState s) const { return forState(maxTracks_, s); }

float UISlider::valueForLocation(CGFloat x) const {
    CGRect b = bounds();
    // A zero or negative width gives the minimum, so the division below never sees a zero width.
    if (b.size.width <= 0) return min_;
    double f = std::clamp((x - b.origin.x) / b.size.width, 0.0, 1.0);
    // The position's fraction of the width, clamped to 0…1, is scaled into the range. With width
    // 200 at x 0 and range 0…10, x = 50 gives 2.5; points past either edge give the ends of the
    // range.
    return float(min_ + (max_ - min_) * f);
}

void UISlider::continueTracking(CGPoint p) {
    float v = valueForLocation(p.x);
    // A move that leaves the value unchanged sends nothing.
    if (v == value_) return;
    value_ = v;
    // A continuous slider reports each change at once. Any other slider notes the change and
    // reports it once, at endTracking.
    if (continuous_) sendActionsForControlEvents(UIControlEventValueChanged);
    else changedWhileTracking_ = true;
}

void UISlider::endTracking(CGPoint p) {
    if (changedWhileTracking_) {
        changedWhileTracking_ = false;
        sendActionsForControlEvents(UIControlEventValueChanged);
    }
}

std::string UISlider::dumpDetail() const {
    char buf[32];
    // The value is printed to three decimal places.
    std::snprintf(buf, sizeof buf, "value %.3f", double(value_));
    return buf;
}
