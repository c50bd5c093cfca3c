#pragma once
// The simulated screen as pictures in memory: what the views on it paint, from SpringBoard's own
// screen behind the windows to the topmost window.

#include "coregraphics/CGBitmap.h"
#include "render/Renderer.h"

namespace sim {

class Screen {
public:
    Screen() = default;
    ~Screen() { detach(); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Before the device goes: every picture that came from it is dropped.
    void detach();

    // The screen now, at `pixelScale` pixels per point (0: the device's own pixels); valid until
    // the next picture.
    const cg::Bitmap& picture(double pixelScale = 0);
    // The screen now at one pixel per point, drawn by a renderer kept for a recording's frames, so
    // frame after frame reuses the pictures it keeps at that size.
    const cg::Bitmap& frame();

private:
    render::Renderer pictures_;
    render::Renderer frames_;
};

}  // namespace sim
