/*
 * Renders the springboard's artwork as bitmaps in code: app icons, switcher and brightness glyphs,
 * slider parts and album covers. Each public function hands `paint` a lambda that draws into a new
 * bitmap at the requested pixel size, and `toImage` wraps a result as a UIImage. App icons and
 * album covers derive their colours and shapes from `stableHash` of a string, so the same
 * identifier or seed always gives the same picture.
 */
#include "springboard/Artwork.h"
#include "springboard/Painting.h"

#include "coregraphics/CGContext.h"
#include "uikit/UIImage.h"

#include <cmath>
#include <functional>

namespace sb::artwork {

namespace {

using Painter = std::function<void(cg::Context&, double w, double h)>;

// A zero or negative size gives an empty bitmap without calling the painter, and `toImage` turns
// that into null.
cg::Bitmap paint(int width, int height, const Painter& painter) {
    if (width <= 0 || height <= 0) return {};
    cg::Bitmap out(width, height);
    cg::Context ctx(out);
    ctx.setFineAntialiasing();
    painter(ctx, width, height);
    return out;
}

using paint::stableHash;

RGBA hsv(double hue, double s, double v) {
    double h = std::fmod(hue, 1.0) * 6;
    int i = int(h);
    double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    return {table[i % 6][0], table[i % 6][1], table[i % 6][2], 1};
}

const RGBA kWhite{1, 1, 1, 1};

}  // namespace

// The corner radius of 0.18 of the side matches the tile drawn by paint::drawIcon.
cg::Bitmap appIcon(const std::string& identifier, int px) {
    const uint32_t h = stableHash(identifier);
    return paint(px, px, [&](cg::Context& ctx, double w, double) {
        // Both the hue and the shape come from one hash. For example, h = 1000 gives hue 280/360,
        // and (1000 >> 9) % 4 = 1, which is the stroked ring.
        const double hue = (h % 360) / 360.0;
        ctx.addRoundedRect({{0, 0}, {w, w}}, w * 0.18);
        ctx.setGradient(cg::Gradient::linear({0, 0}, {0, w}, {{0, hsv(hue, 0.55, 0.95)}, {1, hsv(hue, 0.75, 0.65)}}));
        ctx.fill();
        // A white mark: one of four shapes, so neighbouring icons differ in form as well as colour.
        ctx.setColor({1, 1, 1, 0.9});
        // The mark is centred, and r is its half-size: a radius for the circles, and a half-side
        // for the square and the triangle.
        const double c = w / 2, r = w * 0.24;
        switch ((h >> 9) % 4) {
            case 0:
                ctx.addCircle(c, c, r);
                ctx.fill();
                break;
            case 1:
                ctx.setLineWidth(w * 0.08);
                ctx.addCircle(c, c, r);
                ctx.stroke();
                break;
            case 2:
                ctx.fillRoundedRect({{c - r, c - r}, {2 * r, 2 * r}}, r * 0.3);
                break;
            default:
                ctx.moveTo(c, c - r);
                ctx.lineTo(c + r, c + r * 0.8);
                ctx.lineTo(c - r, c + r * 0.8);
                ctx.closePath();
                ctx.fill();
                break;
        }
        // A gloss over the top half.
        ctx.addRoundedRect({{0, 0}, {w, w / 2}}, w * 0.18);
        // This starts at 0.35 alpha and fades to 0.05, so only the top half brightens.
        ctx.setGradient(cg::Gradient::linear({0, 0}, {0, w / 2}, {{0, {1, 1, 1, 0.35}}, {1, {1, 1, 1, 0.05}}}));
        ctx.fill();
    });
}

// The speaker's body, cone and waves are all drawn in white; the height argument goes unused
// because the icon is square.
cg::Bitmap switcherVolumeIcon(int px) {
    return paint(px, px, [](cg::Context& ctx, double w, double) {
        ctx.setColor(kWhite);
        // Speaker body and cone.
        ctx.fillRect({{w * 0.10, w * 0.38}, {w * 0.18, w * 0.24}});
        ctx.moveTo(w * 0.28, w * 0.38);
        ctx.lineTo(w * 0.50, w * 0.18);
        ctx.lineTo(w * 0.50, w * 0.82);
        ctx.lineTo(w * 0.28, w * 0.62);
        ctx.closePath();
        ctx.fill();
        // Two sound waves.
        ctx.setLineWidth(w * 0.07);
        // Each arc is stroked on its own. The arcs span a quarter turn (−π/4 to π/4) around a
        // point just right of the cone, at radii 0.16w and 0.30w.
        for (double r : {0.16, 0.30}) {
            ctx.addArc(w * 0.52, w * 0.5, w * r, -M_PI / 4, M_PI / 4);
            ctx.stroke();
        }
    });
}

cg::Bitmap brightnessIcon(int px) {
    return paint(px, px, [](cg::Context& ctx, double w, double) {
        ctx.setColor(kWhite);
        const double c = w / 2;
        ctx.addCircle(c, c, w * 0.2);
        ctx.fill();
        ctx.setLineWidth(w * 0.07);
        ctx.setRoundLineCaps();
        // Eight rays at 45° steps run from 0.30w to 0.44w out from the centre, which leaves a gap
        // around the 0.2w disc.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            ctx.moveTo(c + std::cos(a) * w * 0.30, c + std::sin(a) * w * 0.30);
            ctx.lineTo(c + std::cos(a) * w * 0.44, c + std::sin(a) * w * 0.44);
            ctx.stroke();
        }
    });
}

cg::Bitmap sliderThumb(int px) {
    return paint(px, px, [](cg::Context& ctx, double w, double) {
        // The radius is one pixel short of half the width, so the 1-pixel outline stays inside the
        // bitmap.
        ctx.addCircle(w / 2, w / 2, w / 2 - 1);
        ctx.setGradient(cg::Gradient::linear({0, 0}, {0, w}, {{0, kWhite}, {1, {0.78, 0.78, 0.80, 1}}}));
        // Filling while keeping the path lets the stroke below outline the same circle.
        ctx.fillKeepingPath();
        ctx.setColor({0, 0, 0, 0.35});
        ctx.setLineWidth(1);
        ctx.stroke();
    });
}

cg::Bitmap sliderTrack(bool minimum, int width, int height) {
    return paint(width, height, [minimum](cg::Context& ctx, double w, double h) {
        // The track is 35% of the height, but never under 2. For example, h = 10 gives 3.5, and h
        // = 4 gives 2.
        const double th = std::max(2.0, h * 0.35);
        // The half-pixel inset and the width of w − 1 keep the 1-pixel outline within the bitmap
        // horizontally.
        ctx.addRoundedRect({{0.5, (h - th) / 2}, {w - 1, th}}, th / 2);
        ctx.setColor(minimum ? RGBA{0.20, 0.45, 0.90, 1} : RGBA{0.85, 0.85, 0.87, 1});
        ctx.fillKeepingPath();
        ctx.setColor({0, 0, 0, 0.4});
        ctx.setLineWidth(1);
        ctx.stroke();
    });
}

cg::Bitmap albumCover(const std::string& seed, int px) {
    const uint32_t h = stableHash(seed);
    return paint(px, px, [h](cg::Context& ctx, double w, double) {
        // The two gradient hues come from different parts of one hash: h % 360 and (h / 360) %
        // 360.
        ctx.setGradient(cg::Gradient::linear({0, 0}, {w, w},
                                             {{0, hsv((h % 360) / 360.0, 0.6, 0.85)},
                                              {1, hsv(((h / 360) % 360) / 360.0, 0.7, 0.35)}}));
        ctx.fillRect({{0, 0}, {w, w}});
        ctx.setColor({0, 0, 0, 0.55});
        // A dark disc with a light centre dot sits over the diagonal gradient.
        ctx.addCircle(w / 2, w / 2, w * 0.32);
        ctx.fill();
        ctx.setColor({1, 1, 1, 0.8});
        ctx.addCircle(w / 2, w / 2, w * 0.05);
        ctx.fill();
    });
}

rt::Ref<UIImage> toImage(cg::Bitmap bitmap, CGFloat scale, std::string source) {
    if (bitmap.empty()) return nullptr;
    return rt::make<UIImage>(std::move(bitmap), scale, std::move(source));
}

}  // namespace sb::artwork
