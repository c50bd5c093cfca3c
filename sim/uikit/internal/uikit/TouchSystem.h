#pragma once
// Internal: how recognizers and the touch sequence in progress talk to each other.

class UIGestureRecognizer;
class UIView;

namespace uikit::detail {
// Whether the recognizer sees the touch sequence in progress.
bool isParticipating(const UIGestureRecognizer* r);
// A recognizer changed state: settles waits, exclusivity and cancellation of the view's touches.
void recognizerChanged(UIGestureRecognizer* r);
// Whether the view is in a window on screen, where a finger can still be resting on it.
bool isOnScreen(const UIView* view);
}  // namespace uikit::detail
