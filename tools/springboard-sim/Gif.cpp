/*
 * Encodes an animated GIF through giflib into an AtomicFile. The constructor writes the header, a
 * fixed global 256-colour palette and a looping extension. addFrame quantises each frame to
 * palette indices, diffs it against the previous screen and keeps the changed rectangle pending;
 * that rectangle is written only when the next change arrives or finish runs, so its delay can
 * absorb any unchanged frames in between. Any error abandons the file and throws, and after that
 * finish refuses to succeed. Construct, call addFrame as often as needed, then call finish;
 * otherwise the destructor abandons the file.
 */
#include "Gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sim {

namespace {

// These are the levels per channel: 6 × 7 × 6 = 252 cube entries, which leaves slots 252 to 255 of
// the 256-entry map free.
constexpr int kR = 6, kG = 7, kB = 6;

struct Palette {
    GifColorType colors[256]{};
    uint8_t rIndex[256], gIndex[256], bIndex[256];
    Palette() {
        for (int r = 0; r < kR; ++r)
            for (int g = 0; g < kG; ++g)
                for (int b = 0; b < kB; ++b) {
                    // Red is the most significant digit: red 1, green 2, blue 3 gives (1×7+2)×6+3
                    // = 57.
                    int i = (r * kG + g) * kB + b;
                    // Levels are spread evenly over 0 to 255; for green, with 7 levels, step 3
                    // becomes 3×255/6 = 127.
                    colors[i] = {uint8_t(r * 255 / (kR - 1)), uint8_t(g * 255 / (kG - 1)), uint8_t(b * 255 / (kB - 1))};
                }
        const uint8_t greys[4] = {32, 96, 160, 224};
        for (int i = 0; i < 4; ++i) colors[kR * kG * kB + i] = {greys[i], greys[i], greys[i]};
        for (int v = 0; v < 256; ++v) {
            // Each channel rounds to its nearest level: red 200 gives (200×5+127)/255 = 4.
            rIndex[v] = uint8_t((v * (kR - 1) + 127) / 255);
            gIndex[v] = uint8_t((v * (kG - 1) + 127) / 255);
            bIndex[v] = uint8_t((v * (kB - 1) + 127) / 255);
        }
    }
};

const Palette& palette() {
    static const Palette p;
    return p;
}

}  // namespace

uint8_t gifPaletteIndex(uint8_t r, uint8_t g, uint8_t b) {
    const Palette& p = palette();
    return uint8_t((p.rIndex[r] * kG + p.gIndex[g]) * kB + p.bIndex[b]);
}

GifWriter::GifWriter(std::filesystem::path path, int width, int height, double frameSeconds)
    : path_(std::move(path)), width_(width), height_(height), frameSeconds_(frameSeconds) {
    // A GIF stores its width and height in 16 bits.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        throw std::runtime_error(path_.string() + ": a recording needs a size from 1 to 65535 pixels");
    std::string error;
    if (!file_.begin(path_, &error))
        throw std::runtime_error(path_.string() + ": cannot create the recording (" + error + ")");
    int err = 0;
    // The writer itself is the encoder's user data, so output() can send every encoded chunk into
    // file_.
    gif_ = EGifOpen(this, &GifWriter::output, &err);
    if (!gif_) {
        file_.abandon();
        throw std::runtime_error(path_.string() + ": cannot create the recording (" + GifErrorString(err) + ")");
    }
    // Selects GIF89, which the graphics-control and application extensions written here need.
    EGifSetGifVersion(gif_, true);
    ColorMapObject* map = GifMakeMapObject(256, palette().colors);
    int rc = EGifPutScreenDesc(gif_, width, height, 8, 0, map);
    GifFreeMapObject(map);
    if (rc == GIF_ERROR) fail("cannot write the recording header");
    // Loop for ever.
    unsigned char loop[3] = {1, 0, 0};
    // The NETSCAPE2.0 sub-block holds id 1 followed by a little-endian repeat count of 0.
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, loop) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        fail("cannot write the recording header");
    // Both buffers start at index 0, which is black; the first frame still counts every pixel as
    // changed because frames_ is 0.
    previous_.assign(size_t(width) * height, 0);
    current_.assign(size_t(width) * height, 0);
}

GifWriter::~GifWriter() {
    if (!finished_) abandon();
}

int GifWriter::output(GifFileType* gif, const GifByteType* bytes, int size) {
    auto* self = static_cast<GifWriter*>(gif->UserData);
    // Returning 0 reports a failed write to the encoder, and file_.error() then holds the reason
    // that fail() reports.
    return self->file_.write(bytes, size_t(size)) ? size : 0;
}

void GifWriter::abandon() {
    // Dropped before the encoder is closed, so the trailer it writes on closing goes nowhere.
    file_.abandon();
    if (gif_) {
        int err = 0;
        EGifCloseFile(gif_, &err);
        gif_ = nullptr;
    }
    finished_ = true;
    abandoned_ = true;
}

void GifWriter::fail(const std::string& what) {
    // A failed write says why in the file's own words; anything else in the encoder's.
    int code = gif_ ? gif_->Error : 0;
    std::string why = !file_.error().empty() ? file_.error() : code ? GifErrorString(code) : "error";
    abandon();
    throw std::runtime_error(path_.string() + ": " + what + " (" + why + ")");
}

void GifWriter::addFrame(const cg::Bitmap& frame) {
    // An empty frame or one of the wrong size abandons the whole recording, not just that frame.
    if (frame.width != width_ || frame.height != height_ || frame.empty()) {
        abandon();
        throw std::runtime_error(path_.string() + ": a frame of " + std::to_string(frame.width) + " x " +
                                 std::to_string(frame.height) + " pixels does not fit a recording of " +
                                 std::to_string(width_) + " x " + std::to_string(height_));
    }
    // Quantise, and find the rectangle that differs from what the viewer shows.
    int minX = width_, minY = height_, maxX = -1, maxY = -1;
    for (int y = 0; y < height_; ++y) {
        const uint32_t* row = &frame.pixels[size_t(y) * size_t(width_)];
        uint8_t* out = &current_[size_t(y) * width_];
        const uint8_t* before = &previous_[size_t(y) * width_];
        for (int x = 0; x < width_; ++x) {
            uint32_t p = row[x];
            // The pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top
            // byte is ignored.
            uint8_t idx = gifPaletteIndex(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
            out[x] = idx;
            if (frames_ == 0 || idx != before[x]) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        // Nothing changed: the frame on screen simply stays longer.
        if (havePending_) pendSeconds_ += frameSeconds_;
        return;
    }
    // The previous rectangle is written only now, once every unchanged frame after it has been
    // added to its delay.
    flushPending(0);
    havePending_ = true;
    pendX_ = minX;
    pendY_ = minY;
    pendW_ = maxX - minX + 1;
    pendH_ = maxY - minY + 1;
    pendPixels_.resize(size_t(pendW_) * pendH_);
    for (int y = 0; y < pendH_; ++y)
        std::copy_n(&current_[size_t(pendY_ + y) * width_ + pendX_], pendW_, &pendPixels_[size_t(y) * pendW_]);
    pendSeconds_ = frameSeconds_;
    // The new screen becomes previous_, and the old buffer is reused as current_; every pixel is
    // rewritten next time, so it needs no clearing.
    previous_.swap(current_);
    ++frames_;
}

void GifWriter::flushPending(int) {
    if (!havePending_) return;
    // Delays are whole hundredths; carry the rounding so a long recording keeps its pace.
    timelineCs_ += pendSeconds_ * 100;
    int delay = int(std::lround(timelineCs_ - clockCs_));
    // When the floor of 2 lengthens a frame, the clock runs ahead of the timeline and later delays
    // shrink to catch up.
    delay = std::clamp(delay, 2, 65535);
    clockCs_ += delay;
    GraphicsControlBlock gcb{};
    // Keeping each frame on screen is what lets the next partial rectangle draw over it.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    size_t len = EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(len), ext) == GIF_ERROR) fail("cannot write a frame");
    // The rectangle has no local colour map, so it uses the global palette, and it is not
    // interlaced.
    if (EGifPutImageDesc(gif_, pendX_, pendY_, pendW_, pendH_, false, nullptr) == GIF_ERROR) fail("cannot write a frame");
    for (int y = 0; y < pendH_; ++y)
        if (EGifPutLine(gif_, &pendPixels_[size_t(y) * pendW_], pendW_) == GIF_ERROR) fail("cannot write a frame");
    havePending_ = false;
}

void GifWriter::finish() {
    // A recording that failed on the way must not later pass for written.
    if (abandoned_) throw std::runtime_error(path_.string() + ": the recording was dropped after an error");
    if (finished_) return;
    if (frames_ == 0) {
        // A recording with no frame is still a valid (one-frame, black) picture.
        addFrame(cg::Bitmap(width_, height_));
    }
    // The last pending rectangle is written here, with the delay it has collected.
    flushPending(0);
    int err = 0;
    int rc = EGifCloseFile(gif_, &err);
    gif_ = nullptr;
    if (rc == GIF_ERROR) {
        std::string why = !file_.error().empty() ? file_.error() : GifErrorString(err);
        abandon();
        throw std::runtime_error(path_.string() + ": cannot finish the recording (" + why + ")");
    }
    std::string error;
    // The file appears at its name only after the encoder has closed without error.
    if (!file_.commit(&error)) {
        abandon();
        throw std::runtime_error(path_.string() + ": cannot finish the recording (" + error + ")");
    }
    finished_ = true;
}

}  // namespace sim
