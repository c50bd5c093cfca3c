#pragma once
// Internal: how recognizers and the touch sequence in progress talk to each other.

class UIGestureRecognizer;

namespace uikit::detail {
// Whether the recognizer sees the touch sequence in progress.
bool isParticipating(const UIGestureRecognizer* r);
// A recognizer changed state: settles waits, exclusivity and cancellation of the view's touches.
void recognizerChanged(UIGestureRecognizer* r);
}  // namespace uikit::detail
