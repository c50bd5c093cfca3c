#pragma once
// Where a touch goes. A named target is the centre of one of the controller's views as it is on
// screen at the clock's instant (its presentation geometry, mid-animation included); a view that
// is absent, hidden, transparent, in no window on screen, or whose centre lies outside the screen
// or outside a scroll view it is in, is not on screen, and touching it is an error.

#include "Scenario.h"

#include "coregraphics/CGGeometry.h"

namespace sim {

// The point to touch, in screen points; throws CommandError saying why the target is not there.
CGPoint resolveTarget(const Target& target);

}  // namespace sim
