#pragma once
// A scenario session: one simulated device at a time, booted from a plan that setup commands
// build, then driven one command at a time. Every front end is a thin layer on it — `run` and
// `demo` play a file, a live page executes the lines a person clicks, a matrix runner plays a
// scenario once per device and version — so a line does the same thing wherever it comes from.
//
// Errors are ScenarioError "FILE:LINE: message", FILE being the session's source (the scenario
// file) and LINE the command's; an error of the session as a whole (the boot at the end, a
// recording finished at the end) has line 0.

#include "BootPlan.h"
#include "JsonText.h"
#include "Recording.h"
#include "Scenario.h"
#include "Screen.h"

#include "coregraphics/CGBitmap.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace device {
class Device;
class TemporaryRoot;
}  // namespace device

namespace sim {

// The outcome of one `expect`.
struct ExpectationRecord {
    std::string file;
    int line = 0;
    std::string text;   // the line as written
    bool passed = false;
    std::string found;  // the value at the path as JSON text, or "absent"
};

// What a session reports as it goes; each method ignores it unless overridden.
class SessionObserver {
public:
    virtual ~SessionObserver() = default;
    // One line of the running log, without its newline: the boot, each action with the virtual
    // time, the event log entries it caused, what came of it ("event handled"), files written.
    virtual void log(const std::string& line) {}
    // The state dump of a `dump` that names no file, as text ending in a newline.
    virtual void printed(const std::string& text) {}
    virtual void expectation(const ExpectationRecord& record) {}
    virtual void wrote(const std::filesystem::path& file) {}
};

struct SessionOptions {
    std::string source = "session";            // FILE in messages; `play` sets the scenario's
    std::filesystem::path outDir = ".";        // output names are below it (folders made as needed)
    std::filesystem::path scenarioDir = ".";   // relative local files (`file`, `artwork`) are read here
    std::optional<std::filesystem::path> root;  // an existing device root; else a fresh copy per boot
    SessionObserver* observer = nullptr;
};

struct SessionTally {
    int expectations = 0;
    int failedExpectations = 0;
    std::vector<std::filesystem::path> written;  // output files, in the order written
};

class Session {
public:
    explicit Session(SessionOptions options);
    // Ends the device; a recording not finished leaves nothing behind.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The plan the next boot uses. It may be changed, or replaced whole, at any time; a booted
    // device sees the change only at the next boot.
    BootPlan& plan() { return plan_; }
    const BootPlan& plan() const { return plan_; }

    // Executes one command. A setup command changes the plan, and is an error once the device is
    // booted (change the plan and reboot instead); an action boots the device first.
    void execute(const Command& command);
    // Parses `text` as line `line` of the source and executes it; a blank or comment line does
    // nothing.
    void execute(const std::string& text, int line);
    // Every command of a scenario (its file becoming the source), then `finish`.
    void play(const Scenario& scenario);
    // What the end of a scenario does: boots when nothing did, finishes an open recording, and
    // notes captured frames no sheet took.
    void finish();

    void boot();    // from the plan; nothing when booted
    void reboot();  // ends the device and boots the plan again, the clock from zero
    void shutdown();
    bool booted() const { return device_ != nullptr; }

    // The virtual clock; 0 before the boot.
    double now() const;
    // Moves the clock on, booting first, as a live view does between frames: not logged, and kept
    // in the transcript as one `wait` for the whole time that passed before the next action.
    void advance(double seconds);
    // The device's state now, as `dump` writes it (booting first when needed).
    Json dump();
    // The screen now, at `pixelScale` pixels per point (0: the device's pixels), booting first.
    cg::Bitmap screenshot(double pixelScale = 0);

    const SessionTally& tally() const { return tally_; }
    // What was done as scenario text: the device, the plan's other setup lines, and the actions
    // played since the last boot.
    std::string transcript() const;

private:
    void action(const Command& c);
    void bootDevice();
    void endDevice();
    void log(const std::string& line);
    [[noreturn]] void fail(int line, const std::string& message) const;

    // Outputs (SessionOutputs.cpp).
    std::filesystem::path outputPath(const std::string& name) const;
    void wrote(const std::filesystem::path& file);
    void writeScreenshot(const Command& c);
    void startRecording(const Command& c);
    void stopRecording();
    void writeDump(const Command& c);
    void expect(const Command& c);
    void capture(const Command& c);
    void writeSheet(const Command& c);

    SessionOptions options_;
    SessionObserver silent_;
    SessionObserver& observer_;
    BootPlan plan_;
    SessionTally tally_;
    std::vector<std::string> actions_;
    double idle_ = 0;  // time advanced since the last action
    std::unique_ptr<device::TemporaryRoot> tempRoot_;
    std::unique_ptr<device::Device> device_;
    Screen screen_;
    std::unique_ptr<Recording> recording_;
    int recordingLine_ = 0;
    std::vector<std::pair<std::string, cg::Bitmap>> captures_;
};

}  // namespace sim
