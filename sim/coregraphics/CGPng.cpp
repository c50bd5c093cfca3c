#include "coregraphics/CGPng.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

namespace cg {

namespace {

// Screenshots are written on the tool's critical path, so the encoder is chosen for speed: rows
// without a filter and the fastest deflate level. Measured on 640 × 1136 screenshots, that is as
// small as libpng's adaptive filters at level 3 and several times faster; filtering by SUB or UP
// made both the file and the time larger on these pictures (wide flat areas and gradients).
constexpr int kCompressionLevel = 1;

void put32(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), bytes, bytes + 4);
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t length) {
    put32(out, uint32_t(length));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (length) out.insert(out.end(), data, data + length);
    put32(out, libdeflate_crc32(0, out.data() + start, length + 4));
}

// The encoder's working memory, kept per thread: fresh multi-megabyte buffers would cost a page
// fault per page on every screenshot.
struct Scratch {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(kCompressionLevel);
    std::vector<uint8_t> raw, compressed;
    ~Scratch() { libdeflate_free_compressor(compressor); }
};

// The rows as PNG wants them, a filter byte (none) and R G B per pixel; false, with `raw` in an
// unspecified state, when some pixel is not opaque.
bool rgbScanlines(const Bitmap& bitmap, std::vector<uint8_t>& raw) {
    const size_t rowBytes = 1 + size_t(bitmap.width) * 3;
    raw.resize(rowBytes * size_t(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        const uint32_t* src = &bitmap.pixels[size_t(y) * size_t(bitmap.width)];
        uint8_t* d = &raw[rowBytes * size_t(y)];
        *d++ = 0;
        uint32_t all = 0xFFFFFFFF;
        for (int x = 0; x < bitmap.width; ++x, d += 3) {
            const uint32_t p = src[x];
            all &= p;
            d[0] = uint8_t(p >> 16);
            d[1] = uint8_t(p >> 8);
            d[2] = uint8_t(p);
        }
        if ((all >> 24) != 0xFF) return false;
    }
    return true;
}

// The same with straight (not premultiplied) R G B A per pixel.
void rgbaScanlines(const Bitmap& bitmap, std::vector<uint8_t>& raw) {
    const size_t rowBytes = 1 + size_t(bitmap.width) * 4;
    raw.resize(rowBytes * size_t(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        const uint32_t* src = &bitmap.pixels[size_t(y) * size_t(bitmap.width)];
        uint8_t* d = &raw[rowBytes * size_t(y)];
        *d++ = 0;
        for (int x = 0; x < bitmap.width; ++x, d += 4) {
            const uint32_t p = src[x];
            unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a && a < 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            d[0] = uint8_t(r);
            d[1] = uint8_t(g);
            d[2] = uint8_t(b);
            d[3] = uint8_t(a);
        }
    }
}

}  // namespace

std::vector<uint8_t> encodePng(const Bitmap& bitmap) {
    std::vector<uint8_t> out;
    if (bitmap.empty()) return out;
    thread_local Scratch scratch;
    if (!scratch.compressor) return out;
    const bool withAlpha = !rgbScanlines(bitmap, scratch.raw);
    if (withAlpha) rgbaScanlines(bitmap, scratch.raw);
    scratch.compressed.resize(libdeflate_zlib_compress_bound(scratch.compressor, scratch.raw.size()));
    const size_t length = libdeflate_zlib_compress(scratch.compressor, scratch.raw.data(), scratch.raw.size(),
                                                   scratch.compressed.data(), scratch.compressed.size());
    if (length == 0) return out;

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.reserve(length + 64);
    out.insert(out.end(), signature, signature + 8);
    std::vector<uint8_t> header;
    put32(header, uint32_t(bitmap.width));
    put32(header, uint32_t(bitmap.height));
    // 8 bits per channel, RGB (2) or RGBA (6), deflate, adaptive filtering family, no interlace.
    header.insert(header.end(), {8, uint8_t(withAlpha ? 6 : 2), 0, 0, 0});
    putChunk(out, "IHDR", header.data(), header.size());
    putChunk(out, "IDAT", scratch.compressed.data(), length);
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace cg
