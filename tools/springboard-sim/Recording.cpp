/*
 * Records the screen into an animated GIF at the main screen's size in points: the constructor
 * opens the writer and takes the first frame, and each frame schedules the next one interval later
 * on the virtual clock. Frames stop when `finish` or the destructor cancels the pending timer, and
 * every writer exception surfaces as a CommandError.
 */
#include "Recording.h"

#include "Scenario.h"

#include "uikit/UIScreen.h"

#include <cmath>

namespace sim {

Recording::Recording(const std::filesystem::path& path, double framesPerSecond, Screen& screen)
    : screen_(screen), interval_(1.0 / framesPerSecond) {
    CGSize size = UIScreen::mainScreen()->bounds().size;
    try {
        gif_ = std::make_unique<GifWriter>(path, int(std::lround(size.width)), int(std::lround(size.height)), interval_);
    } catch (const std::exception& e) {
        throw CommandError(e.what());
    }
    takeFrame();
}

// The writer drops an unfinished file as it goes.
Recording::~Recording() { stopTimer(); }

void Recording::stopTimer() {
    if (timer_) platform::cancel(timer_);
    timer_ = 0;
}

void Recording::takeFrame() {
    try {
        gif_->addFrame(screen_.frame());
    } catch (const std::exception& e) {
        throw CommandError(e.what());
    }
    timer_ = platform::schedule(interval_, [this] {
        // The timer has fired, so its id is cleared before the next frame schedules a new one.
        timer_ = 0;
        takeFrame();
    });
}

int Recording::finish() {
    stopTimer();
    try {
        gif_->finish();
    } catch (const std::exception& e) {
        throw CommandError(e.what());
    }
    return gif_->frameCount();
}

}  // namespace sim
