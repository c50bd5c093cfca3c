// The recording: a GIF that decodes, with the frames that changed, the right timing, and nothing
// left behind when a recording is abandoned.

#include "Gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Names the folder by process id, creates it on construction and removes it, with everything
// inside, on destruction. The emptiness checks therefore see only what this test wrote.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("gif-test-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

cg::Bitmap solid(int w, int h, uint32_t argb) { return cg::Bitmap(w, h, argb); }

// Sums the delays, in hundredths of a second, of each frame that has a graphics control block.
// Frames without one add nothing.
int totalDelay(GifFileType* gif) {
    int total = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock gcb;
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) total += gcb.DelayTime;
    }
    return total;
}

TEST(GifWriter, WritesOnlyChangedRectanglesAndKeepsThePace) {
    TempDir dir;
    fs::path file = dir.path / "a.gif";
    const int w = 40, h = 30;
    {
        sim::GifWriter gif(file, w, h, 0.05);
        auto frame = solid(w, h, 0xFF000000);
        gif.addFrame(frame);
        gif.addFrame(frame);                            // unchanged: lengthens frame 1
        frame.pixels[size_t(10) * w + 5] = 0xFFFFFFFF;  // one white pixel at (5,10)
        frame.pixels[size_t(12) * w + 8] = 0xFFFF0000;  // one red pixel at (8,12)
        gif.addFrame(frame);
        EXPECT_FALSE(fs::exists(file)) << "the file appears only when finished";
        gif.finish();
        // Three frames were added but two are stored, because the repeated frame lengthens the
        // first instead of adding a new one.
        EXPECT_EQ(gif.frameCount(), 2);
    }
    int err = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &err);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, w);
    EXPECT_EQ(gif->SHeight, h);
    ASSERT_EQ(gif->ImageCount, 2);
    const GifImageDesc& second = gif->SavedImages[1].ImageDesc;
    // The changed pixels at (5,10) and (8,12) bound x 5 to 8 and y 10 to 12, so the rectangle is 4
    // wide and 3 high.
    EXPECT_EQ(second.Left, 5);
    EXPECT_EQ(second.Top, 10);
    EXPECT_EQ(second.Width, 4);
    EXPECT_EQ(second.Height, 3);
    // Three frames of 0.05 s: 15 hundredths in all, the first shown for two of them.
    GraphicsControlBlock first;
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, 0, &first), GIF_OK);
    // Two intervals of 5 hundredths come to 10.
    EXPECT_EQ(first.DelayTime, 10);
    EXPECT_EQ(totalDelay(gif), 15);
    ColorMapObject* map = gif->SColorMap;
    ASSERT_NE(map, nullptr);
    // Raster indices run row-major within the rectangle: (5,10) is index 0, and (8,12), at row 2
    // and column 3, is 2*4+3 = 11.
    GifColorType white = map->Colors[gif->SavedImages[1].RasterBits[0]];
    EXPECT_EQ(white.Red, 255);
    EXPECT_EQ(white.Green, 255);
    GifColorType red = map->Colors[gif->SavedImages[1].RasterBits[2 * 4 + 3]];
    EXPECT_EQ(red.Red, 255);
    EXPECT_EQ(red.Green, 0);
    DGifCloseFile(gif, &err);
}

TEST(GifWriter, AbandonedRecordingLeavesNothing) {
    TempDir dir;
    {
        // The writer goes out of scope without finish, and the folder must stay empty.
        sim::GifWriter gif(dir.path / "b.gif", 8, 8, 0.1);
        gif.addFrame(solid(8, 8, 0xFF336699));
    }
    EXPECT_TRUE(fs::is_empty(dir.path));
    {
        sim::GifWriter gif(dir.path / "d.gif", 8, 8, 0.1);
        EXPECT_THROW(gif.addFrame(solid(8, 9, 0xFF336699)), std::runtime_error) << "a frame of another size";
        EXPECT_THROW(gif.finish(), std::runtime_error) << "a dropped recording is not reported as written";
    }
    EXPECT_TRUE(fs::is_empty(dir.path));
    // Writing into a folder that does not exist makes the constructor throw.
    EXPECT_THROW(sim::GifWriter(dir.path / "missing-folder" / "c.gif", 8, 8, 0.1), std::runtime_error);
}

}  // namespace
