/*
 * Encodes small PNG and JPEG pictures in memory with libpng and libjpeg, writes them under a
 * temporary device root, and checks how UIImage decodes, rejects and scales them. It also checks
 * how a UIImageView shows the result. The fixture points the platform's device root at a fresh
 * host directory for each test and restores the previous root afterwards. write maps a device path
 * to its host path under that root before the loaders read it.
 */
#include "Support.h"

#include "foundation/NSData.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>
#include <png.h>

using namespace uikit_test;

namespace {

// A 3 × 2 RGBA picture with an opaque red, a half-transparent white and a fully clear pixel.
std::vector<uint8_t> rgbaPixels() {
    // Rows run top to bottom, four bytes per pixel in R, G, B, A order. The second row holds
    // opaque green, opaque blue and (10, 20, 30).
    return {255, 0, 0, 255,   255, 255, 255, 128, 0, 0, 0, 0,
            0, 255, 0, 255,   0, 0, 255, 255,     10, 20, 30, 255};
}

std::vector<uint8_t> encodePNG() {
    auto pixels = rgbaPixels();
    // The simplified libpng API needs a zeroed png_image with its version set.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 3;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer this call only reports the size the encoding needs, so the second call
    // can write into a buffer of that size.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    // The second call stores the bytes it actually wrote in size, and the vector is trimmed to
    // that.
    out.resize(size);
    return out;
}

// A flat grey 16 × 8 JPEG: flat so that lossy coding keeps the value.
std::vector<uint8_t> encodeJPEG() {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer itself and stores its address and length in buffer and
    // size. The bytes are copied out, and the buffer is freed after the compressor is destroyed.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 8;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must come after the image fields are set.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Every scanline is the same 16 grey RGB pixels at 128, written once per row until
    // next_scanline reaches the height of 8.
    std::vector<unsigned char> row(16 * 3, 128);
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

class ImageTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // The seed and the test name keep runs and tests in separate directories. Removing the
        // directory first means each test starts from an empty root.
        root = std::filesystem::temp_directory_path() /
               ("tandro-uikit-images-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        // The previous root is kept so TearDown can put it back before deleting the directory.
        previousRoot = platform::deviceRoot();
        platform::setDeviceRoot(root);
    }
    void TearDown() override {
        platform::setDeviceRoot(previousRoot);
        std::filesystem::remove_all(root);
        ToolkitTest::TearDown();
    }
    void write(const std::string& devicePath, const std::vector<uint8_t>& bytes) {
        auto host = platform::hostPath(devicePath);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::filesystem::path root, previousRoot;
};

// Pixels come back as 0xAARRGGBB with colour multiplied by alpha. White at alpha 128 gives 255 ×
// 128 / 255 = 128, or 0x80, in each channel. The last pixel's 10, 20, 30 become 0x0A, 0x14, 0x1E,
// and the fully clear pixel becomes zero.
TEST_F(ImageTest, PNGDecodesToPremultipliedARGBAndRemembersItsPath) {
    write("/Library/Application Support/tandro/flashlight.png", encodePNG());
    auto image = UIImage::imageWithContentsOfFile("/Library/Application Support/tandro/flashlight.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->source(), "/Library/Application Support/tandro/flashlight.png");
    EXPECT_EQ(image->size(), (CGSize{3, 2}));
    const auto& p = image->pixels();
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0], 0xFFFF0000u);
    EXPECT_EQ(p[1], 0x80808080u);  // white at alpha 128, premultiplied
    EXPECT_EQ(p[2], 0x00000000u);
    EXPECT_EQ(p[3], 0xFF00FF00u);
    EXPECT_EQ(p[4], 0xFF0000FFu);
    EXPECT_EQ(p[5], 0xFF0A141Eu);
}

// An image made from data reports "data" as its source. Alpha must be 255, but lossy coding may
// shift the grey, so green may be within 2 of 128.
TEST_F(ImageTest, JPEGDecodesOpaque) {
    auto bytes = encodeJPEG();
    auto image = UIImage::imageWithData(NSData::dataWithBytesLength(bytes.data(), bytes.size()).get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->source(), "data");
    EXPECT_EQ(image->pixelWidth(), 16);
    EXPECT_EQ(image->pixelHeight(), 8);
    for (uint32_t px : image->pixels()) {
        EXPECT_EQ(px >> 24, 0xFFu);
        EXPECT_NEAR(int((px >> 8) & 0xFF), 128, 2);
    }
}

TEST_F(ImageTest, MissingOrUndecodableInputGivesNoImage) {
    auto png = encodePNG();
    auto jpeg = encodeJPEG();
    // The truncated inputs keep the first half of a valid file, so a decoder that accepts a good
    // header must still reject them.
    std::vector<uint8_t> truncatedPNG(png.begin(), png.begin() + png.size() / 2);
    std::vector<uint8_t> truncatedJPEG(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", text},
        {"truncated PNG", truncatedPNG},
        {"truncated JPEG", truncatedJPEG},
        {"PNG signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"JPEG marker only", {0xFF, 0xD8, 0xFF}},
    };
    // Each case goes through both the file loader and the byte loader.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("/bad.png", c.bytes);
        EXPECT_FALSE(UIImage::imageWithContentsOfFile("/bad.png"));
        EXPECT_FALSE(UIImage::imageWithBytes(c.bytes.data(), c.bytes.size()));
    }
    EXPECT_FALSE(UIImage::imageWithContentsOfFile("/Library/Application Support/tandro/missing.png"));
    EXPECT_FALSE(UIImage::imageWithContentsOfFile(""));
    EXPECT_FALSE(UIImage::imageWithData(nullptr));
    // A directory is not an image either.
    std::filesystem::create_directories(platform::hostPath("/dir.png"));
    EXPECT_FALSE(UIImage::imageWithContentsOfFile("/dir.png"));
}

// The @2x suffix sets the scale to 2, so the 3 × 2 pixel image measures 3/2 by 2/2 = 1.5 × 1
// points.
TEST_F(ImageTest, DoubleScaleFileMeasuresInPoints) {
    write("/icon@2x.png", encodePNG());
    auto image = UIImage::imageWithContentsOfFile("/icon@2x.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), (CGSize{1.5, 1}));
}

// dumpDetail shows the image's source path. A missing file yields a null image, and setting that
// clears the view's image.
TEST_F(ImageTest, ImageViewShowsWhatItIsGivenAndANullImageShowsNothing) {
    write("/a.png", encodePNG());
    auto image = UIImage::imageWithContentsOfFile("/a.png");
    auto view = rt::make<UIImageView>(CGRectMake(20, 0, 200, 200));
    view->setImage(image.get());
    EXPECT_EQ(view->image(), image.get());
    EXPECT_EQ(view->dumpDetail(), "/a.png");
    view->setImage(UIImage::imageWithContentsOfFile("/missing.png").get());
    EXPECT_EQ(view->image(), nullptr);
}

}  // namespace
