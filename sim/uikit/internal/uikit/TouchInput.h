#pragma once
// Fingers on the simulated screen, for tests and the simulator. Points are screen coordinates.
// Each gesture advances the virtual clock as a finger would; several fingers touch a few points
// apart around the given point. One touch sequence at a time: starting a new one while fingers are
// down first lifts them. The first finger's view hears the touches; every finger holds the view it
// came down on (and the controls around it) until the sequence ends, and a view or gesture that
// leaves the screen meanwhile is cancelled rather than triggered.

#include "coregraphics/CGGeometry.h"

#include <vector>

class UIView;

namespace uikit::touch {

// How long a finger rests on the glass during a tap.
constexpr double kTapDuration = 0.05;
// Spacing of the fingers of a multi-finger touch.
constexpr CGFloat kFingerSpacing = 6;
// A release "outside" lands at least this far beyond the touched view.
constexpr CGFloat kTouchOutsideDistance = 100;

// Where each of `fingers` fingers lands around `p`.
std::vector<CGPoint> fingerPoints(CGPoint p, int fingers);

// Down, kTapDuration, up at the same place.
void tap(CGPoint p, int fingers = 1);
// Down, held `seconds`, up at the same place.
void hold(CGPoint p, double seconds, int fingers = 1);
// Down and stays down (advances nothing).
void press(CGPoint p, int fingers = 1);
// Lifts the fingers of a press: inside at the press point, outside far beyond the touched view.
void release(bool inside = true);
// The system takes the touches away (a call comes in): everything sees a cancel.
void cancel();
// Down at `from`, moves by (dx, dy) in `steps` equal steps over `seconds`, then lifts.
void drag(CGPoint from, CGFloat dx, CGFloat dy, double seconds, int steps = 10);

// Low-level: one event each.
void down(const std::vector<CGPoint>& points);
void move(const std::vector<CGPoint>& points);
void up(const std::vector<CGPoint>& points);

bool isTouching();
// The view the sequence in progress hit-tested into; null when none is in progress or it hit nothing.
UIView* touchedView();

}  // namespace uikit::touch
