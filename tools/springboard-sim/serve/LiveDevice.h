#pragma once
// The device behind the live page: a Session driven by the page's messages and by the wall clock.
// It knows nothing of the network, so it can be tested and measured on its own; the server only
// carries its messages and frames. Every message is validated here (size, type, range) and gets
// an answer: whatever a page sends, the device keeps running.

#include "Session.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::serve {

struct LiveOptions {
    std::optional<std::string> device;          // the profile to boot first (default: the plan's)
    std::optional<std::string> ios;             // its system version
    std::optional<std::filesystem::path> root;  // an existing device root; else a fresh copy per boot
};

// The largest message a page may send; a larger one gets an error. Beyond kMaxFrameBytes the
// server does not even read it, and closes that connection.
constexpr size_t kMaxMessageBytes = 64 * 1024;
constexpr size_t kMaxFrameBytes = 1024 * 1024;
// Setup lines a boot message may carry.
constexpr size_t kMaxSetupLines = 200;

// The screen at an instant, drawn and not yet encoded. The pixels are shared, read-only, with
// the device, which compares the next picture against them.
struct Picture {
    double time = 0;
    std::shared_ptr<const cg::Bitmap> image;
};

// One picture of the screen as the page gets it.
struct Frame {
    double time = 0;  // the virtual instant it shows
    int width = 0, height = 0;
    std::vector<uint8_t> png;
};

// A picture encoded for the page; safe on any thread, as it touches nothing of the device.
Frame encodeFrame(const Picture& picture);

class LiveDevice {
public:
    explicit LiveDevice(LiveOptions options);
    ~LiveDevice();
    LiveDevice(const LiveDevice&) = delete;
    LiveDevice& operator=(const LiveDevice&) = delete;

    // A message from the page; returns the replies meant for its sender, as JSON texts. Never
    // throws for anything the page can send.
    std::vector<std::string> handle(std::string_view message);

    // Real time has passed: the virtual clock follows at the chosen speed unless paused.
    void elapse(double realSeconds);

    // The screen, when it has changed since the last picture taken; nothing when it has not.
    // `force` gives one whatever changed (a page that has just connected).
    std::optional<Picture> picture(bool force = false);
    // The same, encoded as the page gets it.
    std::optional<Frame> frame(bool force = false);

    // Messages for every page (the status, the event log as it grows), as JSON texts.
    std::vector<std::string> takeBroadcasts();

    // The clock, the speed and the device, as the page shows them.
    Json status() const;

    Session& session() { return session_; }

private:
    class Observer;

    Json dispatch(const Json& message);
    Json runLine(const Json& message);
    Json touch(const Json& message);
    Json setClock(const Json& message);
    Json step();
    Json bootInto(const Json& message);
    Json transcript();
    void runClock(double virtualSeconds);
    void moveClock(double virtualSeconds);
    void endWait(bool ran);
    void endPlayback();
    void failed(const std::exception& e);
    void changed();
    void statusChanged();

    LiveOptions options_;
    std::unique_ptr<Observer> observer_;
    Session session_;
    double speed_ = 1;
    bool paused_ = false;
    double owedMicros_ = 0;      // virtual time not yet moved, below a microsecond
    // A scenario being played holds the clock between its lines, so that it runs on the instants
    // `run` would give it; only its `wait`s move the clock, on the live clock at the page's speed.
    bool playback_ = false;
    double waitLeft_ = -1;       // a played `wait` running on the live clock; negative: none
    double waitEnd_ = 0;         // the instant it ends at
    int waitLine_ = 0;
    bool dirty_ = true;          // something was done since the last frame
    double lastFrameTime_ = -1;
    std::shared_ptr<const cg::Bitmap> lastImage_;
    std::deque<std::string> broadcasts_;
};

}  // namespace sim::serve
