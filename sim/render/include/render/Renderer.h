#pragma once
// Draws the simulated screen as it is at the clock's instant: the screen's backdrop (what the
// system shows behind every window), then every window on screen by level, each view in its
// presentation geometry, clipped, transformed and composited; the screen's brightness dims the
// result. The views paint themselves; the renderer knows none of their classes. Drawing and
// encoding are separate steps, so a recording or a benchmark can draw many frames and encode only
// what it keeps.

#include "coregraphics/CGBitmap.h"
#include "coregraphics/CGDrawingCache.h"

class UIView;

namespace render {

class Renderer {
public:
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the main screen at `pixelScale` pixels per point (0: the screen's own scale) and
    // returns the frame, valid until the next draw.
    const cg::Bitmap& draw(double pixelScale = 0);
    const cg::Bitmap& frame() const { return frame_; }

    // Drops every kept picture and what the pictures hold (before the device they came from goes).
    void clearCaches() { cache_.clear(); }

private:
    cg::Bitmap frame_;
    cg::DrawingCache cache_;
};

}  // namespace render
