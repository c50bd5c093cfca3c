#pragma once
// A recording of the screen: a frame now, then one every 1/fps virtual seconds while the clock
// runs (during taps, drags and waits too), into an animated GIF at the screen's size in points.

#include "Gif.h"
#include "Screen.h"

#include "platform/Clock.h"

#include <filesystem>
#include <memory>

namespace sim {

class Recording {
public:
    // Throws CommandError when the file cannot be made.
    Recording(const std::filesystem::path& path, double framesPerSecond, Screen& screen);
    // A recording that was not finished leaves nothing behind.
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Puts the file in place; throws CommandError. Returns how many distinct frames it holds.
    int finish();
    const std::filesystem::path& path() const { return gif_->path(); }

private:
    void takeFrame();
    void stopTimer();

    Screen& screen_;
    std::unique_ptr<GifWriter> gif_;
    double interval_;
    platform::TimerId timer_ = 0;
};

}  // namespace sim
