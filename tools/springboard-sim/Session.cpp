#include "Session.h"

#include "Actions.h"
#include "StateDump.h"

#include "device/Device.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/EventLog.h"

#include <cstdio>

namespace sim {

namespace {

// "[   1.250]": the log's column of virtual times.
std::string clockColumn(double seconds) {
    // %8.3f pads to eight characters, so times up to 9999.999 s stay aligned and longer ones widen
    // the column.
    char buf[40];
    std::snprintf(buf, sizeof buf, "[%8.3f]", seconds);
    return buf;
}

// Backslash-escapes quotes and backslashes, so a"b becomes "a\"b" and the word reads back as one
// argument.
std::string quoted(const std::string& word) {
    std::string q = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + '"';
}

}  // namespace

// Without an observer, observer_ binds to the silent base whose methods do nothing, so logging
// never checks for null.
Session::Session(SessionOptions options)
    : options_(std::move(options)), observer_(options_.observer ? *options_.observer : silent_) {}

Session::~Session() { endDevice(); }

void Session::log(const std::string& line) { observer_.log(line); }

void Session::fail(int line, const std::string& message) const { throw ScenarioError(options_.source, line, message); }

void Session::execute(const Command& c) {
    try {
        if (isSetupCommand(c.kind)) {
            // The plan is read only at boot, so a setup line after it would silently do nothing.
            if (device_)
                throw CommandError("setup command '" + commandName(c.kind) +
                                   "' after the device booted; setup comes before the boot");
            plan_.apply(c, options_.scenarioDir);
            return;
        }
        if (!device_) bootDevice();
        log(clockColumn(platform::now()) + " > " + c.text);
        action(c);
        // Time passed through advance() between actions becomes one wait before this action; for
        // example, three advances of 0.5 s record "wait 1.5".
        if (idle_ > 0) actions_.push_back("wait " + json::formatNumber(idle_));
        idle_ = 0;
        // Only reached when the action succeeded, so a failing line never enters the transcript.
        actions_.push_back(c.text);
    } catch (const CommandError& e) {
        fail(c.line, e.what());
    }
}

void Session::execute(const std::string& text, int line) {
    if (std::optional<Command> c = parseCommand(text, options_.source, line)) execute(*c);
}

void Session::play(const Scenario& scenario) {
    // Set before any command runs, so every error names the scenario's file.
    options_.source = scenario.file;
    for (const Command& c : scenario.commands) execute(c);
    finish();
}

void Session::finish() {
    try {
        if (!device_) bootDevice();
        if (recording_) stopRecording();
    } catch (const CommandError& e) {
        fail(0, e.what());
    }
    if (!captures_.empty())
        log("note: " + std::to_string(captures_.size()) + " captured frame" +
            (captures_.size() == 1 ? " was" : "s were") + " not written (no 'sheet' after them)");
}

void Session::boot() {
    if (device_) return;
    try {
        bootDevice();
    } catch (const CommandError& e) {
        fail(0, e.what());
    }
}

void Session::reboot() {
    endDevice();
    boot();
}

void Session::shutdown() { endDevice(); }

void Session::bootDevice() {
    // Event entries are formatted only when someone listens; a silent session skips the work.
    if (options_.observer) {
        platform::setEventObserver([this](const platform::Event& e) {
            log(clockColumn(e.time) + "   " + e.kind + "  " + e.detail);
        });
    }
    device::BootOptions boot = plan_.options();
    try {
        if (options_.root) {
            boot.root = *options_.root;
        } else {
            // A new temporary root for each boot, so every boot starts from the plan's files and
            // none left by an earlier run.
            tempRoot_ = std::make_unique<device::TemporaryRoot>();
            boot.root = tempRoot_->path();
        }
        // Walked one folder at a time below the root and never through a link, so neither ".."
        // nor a link in the root (--root is any folder) can put a file elsewhere.
        for (const PlacedFile& f : plan_.files()) {
            std::string error;
            std::string_view bytes(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size());
            if (!platform::writeFileBeneath(boot.root, f.devicePath, bytes, &error))
                fail(f.line, "file: cannot place '" + f.devicePath + "': " + error);
        }
        device_ = std::make_unique<device::Device>(boot);
    } catch (const device::Error& e) {
        throw CommandError(std::string("cannot boot the device: ") + e.what());
    }
    size_t libraries = device_->libraries().size();
    log("booted " + device_->profile().name + " (" + device_->profile().model + "), iOS " + boot.systemVersion + ", " +
        std::to_string(libraries) + " librar" + (libraries == 1 ? "y" : "ies") + " loaded");
    // The transcript covers only actions since this boot.
    actions_.clear();
    idle_ = 0;
}

void Session::endDevice() {
    // The recording's timer and the renderer's pictures belong to the device, so they go first;
    // the device's own teardown is not part of the log.
    recording_.reset();
    platform::setEventObserver(nullptr);
    screen_.detach();
    device_.reset();
    // The temporary root is removed only after the device that uses it is gone.
    tempRoot_.reset();
}

double Session::now() const { return device_ ? platform::now() : 0; }

void Session::advance(double seconds) {
    // Written as a negated comparison so that NaN fails as well as negative values.
    if (!(seconds >= 0)) fail(0, "the clock runs forward only, not by " + json::formatNumber(seconds) + " s");
    boot();
    platform::advance(seconds);
    idle_ += seconds;
}

Json Session::dump() {
    boot();
    return buildStateDump(device_.get()).document;
}

cg::Bitmap Session::screenshot(double pixelScale) {
    boot();
    return screen_.picture(pixelScale);
}

void Session::action(const Command& c) {
    switch (c.kind) {
    case CommandKind::Activate:
    case CommandKind::Deactivate:
    case CommandKind::Abort:
    case CommandKind::OtherListener:
        // Eleven spaces line this up after the ten-character clock column.
        log(std::string("           event ") + (deliverEvent(c.kind) ? "handled" : "not handled"));
        break;
    // A wait is kept as its own line by execute, so it does not add to idle_.
    case CommandKind::Wait: platform::advance(c.number); break;
    case CommandKind::Tap:
    case CommandKind::Hold:
    case CommandKind::Press:
    case CommandKind::Release:
    case CommandKind::Drag: touch(c); break;
    case CommandKind::Lock:
    case CommandKind::Unlock: useLock(c.kind); break;
    case CommandKind::Media: changeMedia(c, options_.scenarioDir); break;
    case CommandKind::Screenshot: writeScreenshot(c); break;
    case CommandKind::Record: startRecording(c); break;
    case CommandKind::Stop: stopRecording(); break;
    case CommandKind::Dump: writeDump(c); break;
    case CommandKind::Expect: expect(c); break;
    case CommandKind::Capture: capture(c); break;
    case CommandKind::Sheet: writeSheet(c); break;
    // Setup kinds never reach here from execute, which sends them to the plan first.
    default: throw CommandError("'" + commandName(c.kind) + "' is not an action");
    }
}

std::string Session::transcript() const {
    const device::BootOptions& boot = plan_.options();
    // The device line is rebuilt from the plan's options; any trailing idle time is kept as a
    // final wait.
    std::string text = "device " + quoted(boot.profile) + " ios " + quoted(boot.systemVersion) + "\n";
    for (const std::string& line : plan_.lines()) text += line + "\n";
    for (const std::string& line : actions_) text += line + "\n";
    if (idle_ > 0) text += "wait " + json::formatNumber(idle_) + "\n";
    return text;
}

}  // namespace sim
