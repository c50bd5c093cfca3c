#pragma once
// An animated GIF that a browser plays, written frame by frame into a temporary file beside the
// target and moved into place only when finished: an abandoned recording leaves nothing behind.
// Each frame is cut down to the rectangle that changed since the previous one, and a frame that
// changes nothing only lengthens the one before it.

#include "coregraphics/CGBitmap.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct GifFileType;

namespace sim {

class GifWriter {
public:
    // Throws std::runtime_error naming the file when it cannot be created.
    GifWriter(std::filesystem::path path, int width, int height, double frameSeconds);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // A frame of the recording's width × height (alpha ignored). Throws for another size.
    void addFrame(const cg::Bitmap& frame);
    // Writes the last frame and the trailer, then renames into place. Throws on failure.
    void finish();
    // Drops the temporary file.
    void abandon();

    int frameCount() const { return frames_; }
    const std::filesystem::path& path() const { return path_; }

private:
    void flushPending(int extraDelayCs);
    void fail(const std::string& what);

    std::filesystem::path path_, temp_;
    int width_, height_;
    double frameSeconds_;
    GifFileType* gif_ = nullptr;
    std::vector<uint8_t> previous_;  // palette indices of the screen as the viewer has it
    std::vector<uint8_t> current_;
    bool havePending_ = false;
    int pendX_ = 0, pendY_ = 0, pendW_ = 0, pendH_ = 0;
    std::vector<uint8_t> pendPixels_;
    double pendSeconds_ = 0;
    double clockCs_ = 0;      // frame time written so far, in hundredths
    double timelineCs_ = 0;   // frame time owed so far, in hundredths
    int frames_ = 0;
    bool finished_ = false;
};

// The fixed palette the writer uses: a 6 × 7 × 6 colour cube and four extra greys.
uint8_t gifPaletteIndex(uint8_t r, uint8_t g, uint8_t b);

}  // namespace sim
