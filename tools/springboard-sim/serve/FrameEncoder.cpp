/*
 * Runs encodeFrame on a worker thread, keeping only the latest submitted picture.
 */
#include "serve/FrameEncoder.h"

namespace sim::serve {

// thread_ is the last member, so the others exist before run() starts.
FrameEncoder::FrameEncoder(std::function<void(Frame)> done) : done_(std::move(done)), thread_([this] { run(); }) {}

FrameEncoder::~FrameEncoder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        waiting_.reset();
    }
    wake_.notify_one();
    thread_.join();
}

void FrameEncoder::submit(Picture picture) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Replaces any picture not yet taken.
        waiting_ = std::move(picture);
    }
    wake_.notify_one();
}

void FrameEncoder::run() {
    for (;;) {
        Picture next;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
            // Stopping wins over a waiting picture.
            if (stopping_) return;
            next = std::move(*waiting_);
            waiting_.reset();
        }
        // done_ runs outside the lock, so submit never waits for encoding.
        done_(encodeFrame(next));
    }
}

}  // namespace sim::serve
