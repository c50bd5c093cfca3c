/*
 * Draws springboard icons and wallpaper with a Core Graphics–style context. `stableHash` turns
 * strings into repeatable numbers, and `tileColor` maps them to a palette. `drawIcon` builds a
 * cache key and lets `drawCached` call `paintIcon`, which clips to a rounded square and draws
 * either the icon's picture or a coloured tile with an initial.
 */
#include "springboard/Painting.h"

#include <algorithm>

namespace sb::paint {

namespace {

void paintIcon(cg::Context& ctx, const std::shared_ptr<const cg::Bitmap>& picture, const std::string& name,
               const std::string& key, double x, double y, double side) {
    const CGRect square{{x, y}, {side, side}};
    // The rounded clip is saved and later restored, so it does not leak into the caller's drawing.
    ctx.save();
    ctx.addRoundedRect(square, side * 0.18);
    ctx.clip();
    if (picture) {
        ctx.drawImage(picture, square);
    } else {
        // Without a picture, the tile's colour comes from the key, or from the name when the key
        // is empty. The gradient runs from the colour raised by 0.2 (capped at 1) down to the
        // colour times 0.8.
        const RGBA c = tileColor(key.empty() ? name : key);
        ctx.setGradient(cg::Gradient::linear(
            {0, y}, {0, y + side},
            {{0, {std::min(1.0, c.r + 0.2), std::min(1.0, c.g + 0.2), std::min(1.0, c.b + 0.2), 1}},
             {1, {c.r * 0.8, c.g * 0.8, c.b * 0.8, 1}}}));
        ctx.paint();
        // A tile with an empty name shows "?".
        const std::string initial = name.empty() ? "?" : name.substr(0, 1);
        ctx.drawText(initial, square, {side * 0.5, true}, {1, 1, 1, 1}, cg::TextAlignment::Center);
    }
    // Gloss.
    ctx.setGradient(cg::Gradient::linear({0, y}, {0, y + side * 0.5}, {{0, {1, 1, 1, 0.30}}, {1, {1, 1, 1, 0.04}}}));
    ctx.fillRect({{x, y}, {side, side * 0.5}});
    ctx.restore();
}

}  // namespace

// Xors in each byte and then multiplies, with 32-bit unsigned wraparound, so the same text always
// yields the same value.
uint32_t stableHash(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

RGBA tileColor(const std::string& key) {
    static const RGBA palette[] = {
        {0.20, 0.55, 0.95, 1}, {0.30, 0.75, 0.35, 1}, {0.95, 0.55, 0.15, 1}, {0.85, 0.25, 0.30, 1},
        {0.55, 0.35, 0.85, 1}, {0.15, 0.70, 0.75, 1}, {0.90, 0.75, 0.20, 1}, {0.45, 0.50, 0.60, 1},
    };
    // There are eight palette entries, so the index is the hash mod 8.
    return palette[stableHash(key) % (sizeof palette / sizeof palette[0])];
}

void drawIcon(cg::Context& ctx, const std::shared_ptr<const cg::Bitmap>& picture, const std::string& name,
              const std::string& key, CGFloat x, CGFloat y, CGFloat side) {
    // An icon is the same picture wherever it shows at one size: keyed by what it shows, not by
    // the view showing it.
    const std::string cacheKey = picture ? "icon:" + std::to_string(reinterpret_cast<uintptr_t>(picture.get()))
                                         : "tile:" + name + ":" + key;
    // The side is part of the key, so each size is cached separately. The callback draws in the
    // square given by the smaller side of the rectangle it receives.
    ctx.drawCached(
        cacheKey + ":" + std::to_string(side), {}, {{x, y}, {side, side}}, false,
        [&](cg::Context& c, CGRect r) {
            // A kept picture is square only when its pixels are; draw it in the square it got.
            paintIcon(c, picture, name, key, r.origin.x, r.origin.y, std::min(r.size.width, r.size.height));
        },
        picture);
}

void drawWallpaper(cg::Context& ctx, CGFloat w, CGFloat h, bool dark) {
    if (dark) {
        ctx.setGradient(cg::Gradient::linear({0, 0}, {w * 0.3, h}, {{0, {0.05, 0.07, 0.15, 1}}, {1, {0.10, 0.05, 0.18, 1}}}));
    } else {
        ctx.setGradient(cg::Gradient::linear(
            {0, 0}, {w * 0.3, h}, {{0, {0.10, 0.32, 0.62, 1}}, {0.55, {0.26, 0.22, 0.55, 1}}, {1, {0.55, 0.25, 0.40, 1}}}));
    }
    ctx.paint();
    // Soft light.
    const double blobs[][3] = {{0.2, 0.25, 0.45}, {0.85, 0.55, 0.35}, {0.4, 0.85, 0.5}};
    for (const auto& blob : blobs) {
        const double cx = blob[0] * w, cy = blob[1] * h, r = blob[2] * w;
        // Each blob is scaled by the width and height. Blob 0, for example, is centred at (0.2w,
        // 0.25h) with radius 0.45w, and fades to transparent at its edge.
        ctx.setGradient(cg::Gradient::radial({cx, cy}, r, {{0, {1, 1, 1, dark ? 0.05 : 0.14}}, {1, {1, 1, 1, 0}}}));
        ctx.paint();
    }
}

}  // namespace sb::paint
