#pragma once
// The one picture type of the platform: what the renderer draws into, what an image holds, what
// the artwork and the recorder make. Pixels are premultiplied ARGB32 in native byte order (what
// cairo's image surfaces use), one uint32_t each, rows of exactly `width` pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cg {

struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    Bitmap() = default;
    // A picture of `width` × `height` pixels filled with `fill` (transparent black by default).
    Bitmap(int width, int height, uint32_t fill = 0);
    Bitmap(int width, int height, std::vector<uint32_t> pixels);

    bool empty() const { return width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height); }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// A copy resampled to `width` × `height` (empty for an empty picture or size).
Bitmap scaled(const Bitmap& bitmap, int width, int height);

}  // namespace cg
