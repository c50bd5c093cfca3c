/*
 * Traces a rounded rectangle as four quarter arcs, clockwise from the top right corner, in one
 * closed sub-path.
 */
#include "coregraphics/Shapes.h"

#include <algorithm>
#include <numbers>

namespace cg {

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    constexpr double pi = std::numbers::pi;
    // A negative radius becomes 0, which gives square corners.
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

}  // namespace cg
