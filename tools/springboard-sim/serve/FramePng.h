#pragma once
// Frames for the live page as PNG, encoded for speed rather than size: the page is on this
// machine or the next, where a few more bytes cost less than a late frame. Lossless, so the
// canvas holds exactly what a screenshot of the same instant holds.

#include "render/Renderer.h"

#include <cstdint>
#include <vector>

namespace sim::serve {

// Opaque pictures become RGB, others RGBA (un-premultiplied, as PNG wants); each row is filtered
// against the one above ("Up"), which turns the screen's flat areas and vertical edges into runs
// of zeros, and deflated at zlib's fastest level.
std::vector<uint8_t> encodeFramePng(const render::Image& image);

}  // namespace sim::serve
