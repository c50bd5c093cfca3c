#include "render/Renderer.h"

#include "coregraphics/CGContext.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// What the screen shows where nothing is drawn.
constexpr uint32_t kBlack = 0xFF000000;

// Whether `v` paints every pixel of the screen, so nothing drawn before needs clearing.
bool coversTheScreen(const UIView* v, CGRect screen) {
    if (!v || v->isHidden() || !v->isOpaque() || v->presentationAlpha() < 1) return false;
    if (!CGAffineTransformIsIdentity(v->presentationTransform())) return false;
    const CGRect f = v->presentationFrame();
    return f.origin.x <= 0 && f.origin.y <= 0 && CGRectGetMaxX(f) >= screen.size.width &&
           CGRectGetMaxY(f) >= screen.size.height;
}

// A view and its subviews: the view's own look, then its subviews over it, cut off at its bounds
// when it clips, the whole composited at the view's alpha.
void composite(cg::Context& ctx, const UIView* v) {
    if (v->isHidden()) return;
    const double alpha = v->presentationAlpha();
    if (alpha < 0.01) return;
    ctx.save();
    ctx.concat(v->presentationToSuperview());
    const bool layer = alpha < 0.99;
    if (layer) ctx.beginTransparencyLayer();
    const CGRect bounds = v->presentationBounds();
    v->draw(ctx, bounds);
    if (v->clipsToBounds()) ctx.clipToRect(bounds);
    for (const auto& sub : v->subviews()) composite(ctx, sub.get());
    if (layer) ctx.endTransparencyLayer(alpha);
    ctx.restore();
}

}  // namespace

const cg::Bitmap& Renderer::draw(double pixelScale) {
    const UIScreen* screen = UIScreen::mainScreen();
    const CGSize size = screen->bounds().size;
    const double scale = pixelScale > 0 ? pixelScale : screen->scale();
    const int w = std::max(1, int(std::lround(size.width * scale)));
    const int h = std::max(1, int(std::lround(size.height * scale)));
    const UIView* backdrop = uikit::screenBackdrop();
    if (frame_.width != w || frame_.height != h) frame_ = cg::Bitmap(w, h, kBlack);
    else if (!coversTheScreen(backdrop, screen->bounds())) std::fill(frame_.pixels.begin(), frame_.pixels.end(), kBlack);

    cg::Context ctx(frame_, &cache_);
    ctx.scale(scale, scale);
    if (backdrop) composite(ctx, backdrop);
    for (const UIWindow* window : uikit::windowsOnScreen()) composite(ctx, window);
    // The backlight: a dimmer screen is drawn darker, never blacker than 40 %.
    const double dim = (1 - std::clamp(double(screen->brightness()), 0.0, 1.0)) * 0.6;
    if (dim > 0.001) {
        ctx.setColor({0, 0, 0, dim});
        ctx.paint();
    }
    cache_.endFrame();
    return frame_;
}

}  // namespace render
