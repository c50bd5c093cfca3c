/*
 * Two renderers draw the simulated screen: one for pictures at any scale, one kept for recording
 * frames.
 */
#include "Screen.h"

namespace sim {

void Screen::detach() {
    pictures_.clearCaches();
    frames_.clearCaches();
}

const cg::Bitmap& Screen::picture(double pixelScale) { return pictures_.draw(pixelScale); }

const cg::Bitmap& Screen::frame() { return frames_.draw(1.0); }

}  // namespace sim
