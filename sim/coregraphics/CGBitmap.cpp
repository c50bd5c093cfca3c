/*
 * Builds bitmaps, clamping negative sizes to zero, and rescales one by drawing it through a scaled
 * Context with the good filter.
 */
#include "coregraphics/CGBitmap.h"

#include "coregraphics/CGContext.h"

namespace cg {

Bitmap::Bitmap(int w, int h, uint32_t fill)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0), pixels(size_t(width) * size_t(height), fill) {}

Bitmap::Bitmap(int w, int h, std::vector<uint32_t> p) : width(w), height(h), pixels(std::move(p)) {}

Bitmap scaled(const Bitmap& bitmap, int width, int height) {
    if (bitmap.empty() || width <= 0 || height <= 0) return {};
    Bitmap out(width, height);
    Context ctx(out);
    // Scale is target over source per axis, e.g. 200×100 to 100×100 gives 0.5 and 1.0.
    ctx.scale(double(width) / bitmap.width, double(height) / bitmap.height);
    ctx.drawBitmap(bitmap, {0, 0}, Filter::Good);
    return out;
}

}  // namespace cg
