#pragma once
// Small drawing helpers shared by everything that draws with cairo: the renderer, SpringBoard's
// pictures and the build's artwork.

#include <cairo.h>

namespace cg {

// Adds a closed rectangle with corners of radius r (clamped to half the shorter side) as a new
// sub-path.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

}  // namespace cg
