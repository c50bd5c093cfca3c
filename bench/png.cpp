// PNG encoding of a 640 x 1136 screenshot (the open panel, as the tool draws it) with the
// platform's encoder, and with libpng's default adaptive filtering at zlib level 3 for reference,
// so one run gives the ratio between the two.

#include "OpenPanel.h"

#include "coregraphics/CGPng.h"
#include "render/Renderer.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <memory>

namespace {

// Boots the open panel settled for 1.5 virtual seconds and draws one frame; the device is torn
// down on return, leaving only the bitmap.
cg::Bitmap screenshotOfOpenPanel() {
    bench::OpenPanel booted(1.5);
    render::Renderer renderer;
    cg::Bitmap frame = renderer.draw();
    renderer.clearCaches();
    return frame;
}

// Made once, on first use, so both encoders below compress the same pixels and their sizes and
// times compare directly.
const cg::Bitmap& screenshot() {
    static const cg::Bitmap frame = screenshotOfOpenPanel();
    return frame;
}

// libpng writing straight RGBA rows, adaptive filters, zlib level 3.
std::vector<uint8_t> encodeWithLibpng(const cg::Bitmap& image) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here; a failed setup and any later error both free the
    // structures and return an empty vector.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // Every chunk libpng emits is appended to out through the io pointer; no flush function is
    // given.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(image.width) * 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.at(x, y);
            unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Partly transparent pixels have alpha divided back out, rounded and capped at 255,
            // because PNG stores unpremultiplied colour: r = 64 at a = 128 gives (16320 + 64) /
            // 128 = 128. Alpha 0 and 255 pass through unchanged.
            if (a && a < 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            uint8_t* d = &row[size_t(x) * 4];
            d[0] = uint8_t(r);
            d[1] = uint8_t(g);
            d[2] = uint8_t(b);
            d[3] = uint8_t(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Encode is any callable from bitmap to byte vector; bytes keeps the size of the last encoding for
// the counter.
template <class Encode>
void encodeScreenshot(benchmark::State& state, Encode encode) {
    const cg::Bitmap& frame = screenshot();
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> png = encode(frame);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = double(bytes);
    state.SetLabel(std::to_string(frame.width) + "x" + std::to_string(frame.height));
}

void BM_EncodePng(benchmark::State& state) { encodeScreenshot(state, cg::encodePng); }
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

void BM_EncodePngLibpngLevel3(benchmark::State& state) { encodeScreenshot(state, encodeWithLibpng); }
BENCHMARK(BM_EncodePngLibpngLevel3)->Unit(benchmark::kMillisecond);

}  // namespace
