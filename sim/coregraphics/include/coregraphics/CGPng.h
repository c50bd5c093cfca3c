#pragma once
// The one PNG encoder: screenshots, contact sheets, the artwork and drawn covers.

#include "coregraphics/CGBitmap.h"

#include <cstdint>
#include <vector>

namespace cg {

// The PNG file of a bitmap (empty for an empty bitmap). A picture without any transparency is
// stored as RGB, others as straight (not premultiplied) RGBA; either way a decoder gets back the
// pixels it was given.
std::vector<uint8_t> encodePng(const Bitmap& bitmap);

}  // namespace cg
