#pragma once
// Encodes the live page's frames on a thread of their own, so the device draws the next picture
// while the last one is compressed: drawing is a millisecond or two, encoding several times that.
// Only the newest picture waits: one that a newer one overtakes before its turn is never encoded,
// so a slow machine shows fewer frames, never older ones.

#include "serve/LiveDevice.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace sim::serve {

class FrameEncoder {
public:
    // `done` runs on the encoder's thread with each frame; it hands the frame to its owner's thread.
    explicit FrameEncoder(std::function<void(Frame)> done);
    // Stops, dropping a picture still waiting; `done` is not called after this returns.
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    void submit(Picture picture);

private:
    void run();

    std::function<void(Frame)> done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Picture> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace sim::serve
