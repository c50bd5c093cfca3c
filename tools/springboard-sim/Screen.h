#pragma once
// The simulated screen as pictures in memory: what SpringBoard shows behind (its home screen with
// the installed apps, the app in front, or the lock screen), then every window on screen.

#include "render/Renderer.h"
#include "runtime/Object.h"
#include "springboard/SBAwayViews.h"

namespace sim {

class Screen {
public:
    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // After a boot: the lock screen's clock, whose time and date the home screen's status bar shows.
    void attach();
    // Before the device goes: every picture that came from it is dropped.
    void detach();

    // The screen now, at `pixelScale` pixels per point (0: the device's own pixels).
    render::Image picture(double pixelScale = 0);
    // Draws the screen now at one pixel per point into a renderer kept for a recording's frames,
    // so frame after frame reuses its cached home screen.
    const render::Renderer& frame();

private:
    render::Backdrop backdrop() const;

    rt::Ref<SBAwayDateView> clockView_;
    render::Renderer pictures_;
    render::Renderer frames_;
};

}  // namespace sim
