/*
 * Encodes a render image as a PNG in memory: 8-bit RGB when every pixel is fully opaque, otherwise
 * RGBA. Every row is Up-filtered and the rows are deflated at the fastest level before the IHDR,
 * IDAT and IEND chunks are written. An empty image yields no bytes.
 */
#include "serve/FramePng.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace sim::serve {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The CRC covers the chunk type and data but not the length, hence the start offset.
void chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    put32(out, uint32_t(size));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

bool opaque(const render::Image& image) {
    return std::all_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
}

}  // namespace

std::vector<uint8_t> encodeFramePng(const render::Image& image) {
    std::vector<uint8_t> out;
    if (image.empty()) return out;
    const bool rgb = opaque(image);
    const size_t channels = rgb ? 3 : 4;
    const size_t rowBytes = size_t(image.width) * channels;

    // The filtered rows, each led by its filter type.
    std::vector<uint8_t> raw((rowBytes + 1) * size_t(image.height));
    std::vector<uint8_t> previous(rowBytes, 0), current(rowBytes);
    for (int y = 0; y < image.height; ++y) {
        const uint32_t* src = &image.pixels[size_t(y) * image.width];
        uint8_t* d = current.data();
        for (int x = 0; x < image.width; ++x, d += channels) {
            uint32_t p = src[x];
            unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Colours with partial alpha are divided by alpha with rounding: a=128, r=64 gives
            // (64*255+64)/128 = 128; alpha 0 leaves the colour as is.
            if (a && a < 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            d[0] = uint8_t(r);
            d[1] = uint8_t(g);
            d[2] = uint8_t(b);
            if (!rgb) d[3] = uint8_t(a);
        }
        uint8_t* row = &raw[(rowBytes + 1) * size_t(y)];
        // Up filter: each byte minus the same byte of the row above, modulo 256; the first row
        // subtracts zeros.
        row[0] = 2;  // Up
        for (size_t i = 0; i < rowBytes; ++i) row[1 + i] = uint8_t(current[i] - previous[i]);
        std::swap(previous, current);
    }

    // compressBound sizes the buffer so a single Z_FINISH call can emit the whole stream.
    std::vector<uint8_t> packed(compressBound(uLong(raw.size())));
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    z.next_in = raw.data();
    z.avail_in = uInt(raw.size());
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);

    static const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), signature, signature + 8);
    std::vector<uint8_t> header;
    put32(header, uint32_t(image.width));
    put32(header, uint32_t(image.height));
    // Bit depth 8, colour type 2 (RGB) or 6 (RGBA), then default compression, filter method and no
    // interlace.
    header.insert(header.end(), {8, uint8_t(rgb ? 2 : 6), 0, 0, 0});
    chunk(out, "IHDR", header.data(), header.size());
    chunk(out, "IDAT", packed.data(), packed.size());
    chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace sim::serve
