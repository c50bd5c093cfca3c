#pragma once
// An animated GIF that a browser plays, written frame by frame through platform::AtomicFile: it
// appears at its name only when finished, and an abandoned recording leaves nothing behind.
// Each frame is cut down to the rectangle that changed since the previous one, and a frame that
// changes nothing only lengthens the one before it.

#include "coregraphics/CGBitmap.h"
#include "platform/AtomicFile.h"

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
    // Writes the last frame and the trailer, then puts the file in place. Throws on failure, and
    // when the recording was dropped before.
    void finish();
    // Drops what was written so far.
    void abandon();

    int frameCount() const { return frames_; }
    const std::filesystem::path& path() const { return path_; }

private:
    void flushPending(int extraDelayCs);
    void fail(const std::string& what);
    static int output(GifFileType* gif, const unsigned char* bytes, int size);

    std::filesystem::path path_;
    platform::AtomicFile file_;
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
    bool abandoned_ = false;
};

// The fixed palette the writer uses: a 6 × 7 × 6 colour cube and four extra greys.
uint8_t gifPaletteIndex(uint8_t r, uint8_t g, uint8_t b);

}  // namespace sim
