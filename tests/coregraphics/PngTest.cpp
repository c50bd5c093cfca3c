// The PNG encoder: libpng reads back exactly the pixels it was given, opaque pictures as RGB and
// pictures with transparency as RGBA, with the bytes of a well-formed file.

#include "coregraphics/CGPng.h"
#include "uikit/UIImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace {

// What libpng's reader makes of a file: the colour type in the header and premultiplied pixels
// as the platform keeps them.
struct Decoded {
    bool ok = false;
    int colorType = -1;
    cg::Bitmap bitmap;
};

Decoded decode(const std::vector<uint8_t>& png) {
    Decoded d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return d;
    d.colorType = (image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png_image_free(&image);
    d.ok = uikit::decodePNG(png.data(), png.size(), d.bitmap.width, d.bitmap.height, d.bitmap.pixels);
    return d;
}

// Every byte value in every channel somewhere, in an image whose rows differ.
cg::Bitmap opaqueRamp(int w, int h) {
    cg::Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.pixels[size_t(y) * w + x] = 0xFF000000u | (uint32_t((x * 7 + y) & 0xFF) << 16) |
                                          (uint32_t((y * 13) & 0xFF) << 8) | uint32_t((x * y) & 0xFF);
    return b;
}

TEST(Png, AnOpaquePictureComesBackPixelForPixelAsRgb) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{640, 1136}}) {
        cg::Bitmap original = opaqueRamp(w, h);
        Decoded back = decode(cg::encodePng(original));
        ASSERT_TRUE(back.ok) << w << "x" << h;
        EXPECT_EQ(back.colorType, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(back.bitmap.width, w);
        EXPECT_EQ(back.bitmap.height, h);
        EXPECT_EQ(back.bitmap.pixels, original.pixels) << w << "x" << h;
    }
}

TEST(Png, TransparencyIsKeptAndPremultipliedPixelsSurviveTheRoundTrip) {
    cg::Bitmap original = opaqueRamp(64, 48);
    // Premultiplied pixels at every alpha: each channel at most the alpha.
    for (size_t i = 0; i < original.pixels.size(); ++i) {
        const uint32_t a = uint32_t(i % 256);
        const uint32_t c = (uint32_t(i / 256) * 37) % (a + 1);
        original.pixels[i] = (a << 24) | (c << 16) | ((a - c) << 8) | (c / 2);
    }
    Decoded back = decode(cg::encodePng(original));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    ASSERT_EQ(back.bitmap.pixels.size(), original.pixels.size());
    for (size_t i = 0; i < original.pixels.size(); ++i) {
        const uint32_t p = original.pixels[i], q = back.bitmap.pixels[i];
        ASSERT_EQ(p >> 24, q >> 24) << "pixel " << i;
        // Straight alpha in the file: a channel comes back within one step of rounding.
        for (int shift : {16, 8, 0})
            ASSERT_NEAR(int((p >> shift) & 0xFF), int((q >> shift) & 0xFF), 1) << "pixel " << i << " shift " << shift;
    }
}

TEST(Png, TheFileIsWellFormed) {
    std::vector<uint8_t> png = cg::encodePng(opaqueRamp(5, 4));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png_sig_cmp(png.data(), 0, 8), 0);
    // libpng's full reader checks every chunk's CRC and the end of the stream.
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(reader);
    struct Source {
        const std::vector<uint8_t>* bytes;
        size_t at;
    } source{&png, 0};
    volatile bool failed = false;
    if (setjmp(png_jmpbuf(reader))) {
        failed = true;
    } else {
        png_set_read_fn(reader, &source, [](png_structp p, png_bytep out, png_size_t n) {
            auto* s = static_cast<Source*>(png_get_io_ptr(p));
            if (s->at + n > s->bytes->size()) png_error(p, "read past the end");
            std::memcpy(out, s->bytes->data() + s->at, n);
            s->at += n;
        });
        png_read_info(reader, info);
        EXPECT_EQ(png_get_image_width(reader, info), 5u);
        EXPECT_EQ(png_get_image_height(reader, info), 4u);
        EXPECT_EQ(png_get_bit_depth(reader, info), 8);
        std::vector<uint8_t> row(png_get_rowbytes(reader, info));
        for (int y = 0; y < 4; ++y) png_read_row(reader, row.data(), nullptr);
        png_read_end(reader, nullptr);
        EXPECT_EQ(source.at, png.size()) << "nothing after the end chunk";
    }
    png_destroy_read_struct(&reader, &info, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(cg::encodePng(cg::Bitmap()).empty()) << "nothing to encode";
}

}  // namespace
