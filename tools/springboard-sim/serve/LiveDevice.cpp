#include "serve/LiveDevice.h"


#include "BootPlan.h"

#include "coregraphics/CGPng.h"
#include "device/DeviceProfile.h"
#include "platform/Clock.h"
#include "uikit/UIScreen.h"

#include <cmath>
#include <set>

namespace sim::serve {

namespace {

// A device worth touching when the page names none: apps running, one in front, music playing.
const char* const kDefaultSetup[] = {
    "apps com.apple.mobilesafari com.apple.MobileSMS com.apple.mobilemail com.apple.Music com.apple.Maps "
    "com.apple.weather com.apple.mobilenotes com.apple.mobilecal com.apple.camera com.apple.mobileslideshow "
    "com.apple.Preferences com.apple.AppStore com.apple.mobilephone",
    "front com.apple.mobilesafari",
    "playing com.apple.Music title \"Midnight Cartography\" artwork builtin",
    "brightness 0.8",
};

// A step moves the clock one display frame.
constexpr double kStepSeconds = 1.0 / 60;
constexpr size_t kMaxLineBytes = 4096;
constexpr size_t kMaxFingers = 5;
// System versions the device panel suggests, those the chosen profile ran; any other can be typed.
const char* const kSystemVersions[] = {"4.0", "4.1", "4.2", "4.3", "5.0", "5.0.1", "5.1", "5.1.1",
                                       "6.0", "6.0.1", "6.1", "6.1.2", "6.1.3"};
// The names of the messages a page may send.
const std::set<std::string> kTypes = {"line", "touch", "clock", "step", "boot", "dump", "transcript", "status"};

class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const Json& field(const Json& m, const char* name) {
    static const Json missing;
    auto it = m.find(name);
    return it == m.end() ? missing : *it;
}

const std::string& stringField(const Json& m, const char* name, size_t max) {
    const Json& v = field(m, name);
    if (!v.is_string()) throw Refusal(std::string("'") + name + "' must be a string");
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() > max) throw Refusal(std::string("'") + name + "' is longer than " + std::to_string(max) + " bytes");
    return s;
}

// A page's line goes into the transcript as one line: a line break or another control character
// in it (inside quotes, say) would make the downloaded scenario say something else.
void checkOneLine(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') throw Refusal("one line at a time, without control characters");
}

double numberField(const Json& v, const char* what) {
    if (!v.is_number()) throw Refusal(std::string(what) + " must be a number");
    double d = v.get<double>();
    if (!std::isfinite(d)) throw Refusal(std::string(what) + " must be finite");
    return d;
}

// Lines the page may play are those that act on the device and read it: anything that writes on
// the server (screenshots, recordings, dumps to files) or reads its files is the command line's,
// not a page's that anyone who reaches the port may be running.
void checkPlayable(const Command& c) {
    if (isSetupCommand(c.kind))
        throw Refusal("'" + commandName(c.kind) + "' is a setup line; set it in the setup panel, which reboots");
    switch (c.kind) {
    case CommandKind::Screenshot: case CommandKind::Record: case CommandKind::Stop: case CommandKind::Capture:
    case CommandKind::Sheet:
        throw Refusal("'" + commandName(c.kind) + "' writes files on the server; the page has its own downloads");
    case CommandKind::Dump:
        if (!c.name.empty()) throw Refusal("'dump FILE' writes a file on the server; the inspector shows the dump");
        break;
    case CommandKind::Media:
        if (c.artwork && *c.artwork != "builtin") throw Refusal("the page's artwork is 'builtin' only");
        break;
    default: break;
    }
}

}  // namespace

class LiveDevice::Observer : public SessionObserver {
public:
    void log(const std::string& line) override { lines_.push_back(line); }
    void expectation(const ExpectationRecord& r) override { last_ = r; }
    void warning(const std::string& message) override { warnings_.push_back(message); }
    void printed(const std::string&) override { printed_ = true; }

    std::vector<std::string> takeLines() { return std::exchange(lines_, {}); }
    std::vector<std::string> takeWarnings() { return std::exchange(warnings_, {}); }
    std::optional<ExpectationRecord> takeExpectation() { return std::exchange(last_, std::nullopt); }
    bool takePrinted() { return std::exchange(printed_, false); }

private:
    std::vector<std::string> lines_;
    std::vector<std::string> warnings_;
    std::optional<ExpectationRecord> last_;
    bool printed_ = false;
};

namespace {
// The boot plan of a device (the default one when none is named), its system version (the
// device's default when none is named) and setup commands, applied as a scenario's top would be.
BootPlan makePlan(const std::optional<std::string>& device, const std::optional<std::string>& ios,
                  const std::vector<Command>& setup) {
    BootPlan plan;
    if (device) {
        Command d;
        d.kind = CommandKind::Device;
        d.name = *device;
        d.value = ios.value_or("");
        plan.apply(d, ".");
    }
    for (const Command& c : setup) plan.apply(c, ".");
    return plan;
}

SessionOptions sessionOptions(const LiveOptions& live, SessionObserver* observer) {
    SessionOptions o;
    o.source = "page";
    o.root = live.root;
    o.observer = observer;
    return o;
}
}  // namespace

LiveDevice::LiveDevice(LiveOptions options)
    : options_(std::move(options)), observer_(std::make_unique<Observer>()),
      session_(sessionOptions(options_, observer_.get())) {
    std::vector<Command> setup;
    int n = 0;
    for (const char* line : kDefaultSetup) setup.push_back(*parseCommand(line, "page", ++n));
    session_.plan() = makePlan(options_.device.value_or(BootPlan().options().profile), options_.ios, setup);
    session_.boot();
}

LiveDevice::~LiveDevice() = default;

std::vector<std::string> LiveDevice::handle(std::string_view text) {
    Json reply;
    Json id;
    try {
        if (text.size() > kMaxMessageBytes) throw Refusal("a message is at most " + std::to_string(kMaxMessageBytes) + " bytes");
        std::string error;
        std::optional<Json> message = json::parse(text, &error);
        if (!message) throw Refusal("not JSON: " + error);
        if (!message->is_object()) throw Refusal("a message is a JSON object");
        id = field(*message, "id");
        if (!id.is_null() && !id.is_number_integer()) throw Refusal("'id' must be an integer");
        reply = dispatch(*message);
    } catch (const Refusal& e) {
        reply = {{"type", "error"}, {"message", e.what()}};
    } catch (const ScenarioError& e) {
        reply = {{"type", "error"}, {"message", e.message()}, {"line", e.line()}};
    } catch (const CommandError& e) {
        reply = {{"type", "error"}, {"message", e.what()}};
    } catch (const std::exception& e) {
        reply = {{"type", "error"}, {"message", std::string("the device could not do it: ") + e.what()}};
    }
    if (!id.is_null()) reply["id"] = id;
    std::vector<std::string> out;
    out.push_back(json::write(reply, 0));
    return out;
}

Json LiveDevice::dispatch(const Json& m) {
    const Json& type = field(m, "type");
    if (!type.is_string()) throw Refusal("a message needs a 'type'");
    const std::string& t = type.get_ref<const std::string&>();
    if (!kTypes.count(t)) throw Refusal("unknown message type '" + t.substr(0, 40) + "'");
    if (t == "line") return runLine(m);
    if (t == "touch") return touch(m);
    if (t == "clock") return setClock(m);
    if (t == "step") return step();
    if (t == "boot") return bootInto(m);
    if (t == "transcript") return transcript();
    if (t == "dump") return {{"type", "dump"}, {"dump", session_.dump()}};
    return status();
}

Json LiveDevice::runLine(const Json& m) {
    const std::string& text = stringField(m, "text", kMaxLineBytes);
    int n = 0;
    if (const Json& line = field(m, "line"); !line.is_null()) {
        if (!line.is_number_integer() || line.get<int64_t>() < 0 || line.get<int64_t>() > 1000000)
            throw Refusal("'line' must be a line number");
        n = int(line.get<int64_t>());
    }
    checkOneLine(text);
    std::optional<Command> c = parseCommand(text, "page", n);
    Json reply = {{"type", "done"}, {"line", n}};
    if (!c) return reply;
    checkPlayable(*c);
    // Only a played scenario numbers its lines: a button's line is the person taking over, and
    // ends a playback and its wait.
    if (n == 0) {
        endPlayback();
        if (waitLeft_ >= 0) endWait(false);
    } else if (waitLeft_ >= 0) {
        throw Refusal("a wait is still running; its line ends first");
    }
    if (c->kind == CommandKind::Wait) {
        // Played on the live clock, at the page's speed, so a played scenario can be watched.
        session_.boot();
        waitLeft_ = c->number;
        waitEnd_ = session_.now() + c->number;
        waitLine_ = n;
        reply["waiting"] = true;
        return reply;
    }
    observer_->takeExpectation();
    session_.execute(*c);
    changed();
    if (auto r = observer_->takeExpectation())
        reply["expect"] = {{"passed", r->passed}, {"found", r->found}};
    // A dump without a file is for reading: the page shows it in its inspector.
    if (observer_->takePrinted()) reply["dumped"] = true;
    return reply;
}

Json LiveDevice::touch(const Json& m) {
    const std::string& phase = stringField(m, "phase", 8);
    if (phase != "down" && phase != "move" && phase != "up") throw Refusal("'phase' is down, move or up");
    const Json& points = field(m, "points");
    if (!points.is_array() || points.empty() || points.size() > kMaxFingers)
        throw Refusal("'points' is a list of 1 to 5 points");
    session_.boot();
    CGRect screen = UIScreen::mainScreen()->bounds();
    std::string line = "touch " + phase;
    for (const Json& p : points) {
        if (!p.is_array() || p.size() != 2) throw Refusal("a point is [x, y]");
        // Hundredths of a point: finer than any screen, and written exactly in the transcript.
        double x = std::round(numberField(p[0], "x") * 100) / 100;
        double y = std::round(numberField(p[1], "y") * 100) / 100;
        if (x < 0 || y < 0 || x >= screen.size.width || y >= screen.size.height)
            throw Refusal("a point lies on the screen, from 0,0 to below " + json::formatNumber(screen.size.width) +
                          "," + json::formatNumber(screen.size.height));
        line += " " + json::formatNumber(x) + "," + json::formatNumber(y);
    }
    endPlayback();
    session_.execute(line, 0);
    changed();
    return {{"type", "done"}};
}

Json LiveDevice::setClock(const Json& m) {
    if (const Json& s = field(m, "speed"); !s.is_null()) {
        double speed = numberField(s, "'speed'");
        if (speed != 1 && speed != 0.5 && speed != 0.25 && speed != 0.1) throw Refusal("'speed' is 1, 0.5, 0.25 or 0.1");
        speed_ = speed;
    }
    if (const Json& p = field(m, "paused"); !p.is_null()) {
        if (!p.is_boolean()) throw Refusal("'paused' must be true or false");
        paused_ = p.get<bool>();
    }
    if (const Json& p = field(m, "playback"); !p.is_null()) {
        if (p != false) throw Refusal("'playback' can only be ended (false); a boot with 'playback' starts it");
        endPlayback();
    }
    statusChanged();
    return status();
}

Json LiveDevice::step() {
    try {
        runClock(kStepSeconds);
    } catch (const std::exception& e) {
        failed(e);
    }
    statusChanged();
    return status();
}

Json LiveDevice::bootInto(const Json& m) {
    // A played scenario's setup may name its device in a `device` line, as a file does; without
    // one it boots the same default device as `run`.
    const bool playback = field(m, "playback") == true;
    std::optional<std::string> device, ios;
    if (!field(m, "device").is_null() || !playback) device = stringField(m, "device", 100);
    if (!field(m, "ios").is_null() || !playback) {
        ios = stringField(m, "ios", 20);
        if (!device::versionNumbers(*ios)) throw Refusal("'ios' is a system version such as 6.1, found '" + *ios + "'");
    }
    const Json& setup = field(m, "setup");
    if (!setup.is_array() || setup.size() > kMaxSetupLines) throw Refusal("'setup' is a list of setup lines");
    std::vector<Command> commands;
    int n = 0;
    for (const Json& line : setup) {
        ++n;
        if (!line.is_string() || line.get_ref<const std::string&>().size() > kMaxLineBytes)
            throw Refusal("a setup line is a string");
        checkOneLine(line.get_ref<const std::string&>());
        std::optional<Command> c = parseCommand(line.get<std::string>(), "setup", n);
        if (!c) continue;
        if (!isSetupCommand(c->kind)) throw ScenarioError("setup", n, "'" + commandName(c->kind) + "' is not a setup line");
        if (c->kind == CommandKind::Device && device)
            throw ScenarioError("setup", n, "the device is chosen above the setup lines");
        if (c->kind == CommandKind::File) throw ScenarioError("setup", n, "'file' reads the server's files; use the command line");
        if (c->artwork && *c->artwork != "builtin") throw ScenarioError("setup", n, "the page's artwork is 'builtin' only");
        commands.push_back(std::move(*c));
    }
    // A plan that cannot be made (an unknown device, a setup line that does not apply) is refused
    // before anything is touched: the device that ran goes on as it was.
    BootPlan plan = makePlan(device, ios, commands);
    BootPlan previous = std::exchange(session_.plan(), std::move(plan));
    try {
        session_.reboot();
    } catch (const std::exception& e) {
        // The old device is gone by now: boot it again, so the page keeps one to touch.
        session_.plan() = std::move(previous);
        session_.reboot();
        changed();
        statusChanged();
        throw Refusal(std::string("cannot boot it: ") + e.what() + "; the device that ran was restarted");
    }
    if (waitLeft_ >= 0) endWait(false);
    playback_ = playback;
    owedMicros_ = 0;
    changed();
    statusChanged();
    return status();
}

Json LiveDevice::transcript() {
    // The dump of the same instant, so what the page saw can be compared with a replay.
    return {{"type", "transcript"}, {"text", session_.transcript()}, {"dump", session_.dump()}};
}

void LiveDevice::elapse(double realSeconds) {
    if (paused_ || !(realSeconds > 0)) return;
    try {
        runClock(realSeconds * speed_);
    } catch (const std::exception& e) {
        failed(e);
    }
}

void LiveDevice::runClock(double seconds) {
    if (waitLeft_ >= 0) {
        if (seconds >= waitLeft_ - 1e-9) return endWait(true);
        waitLeft_ -= seconds;
    } else if (playback_) {
        return;
    }
    moveClock(seconds);
}

void LiveDevice::endWait(bool ran) {
    double left = waitEnd_ - session_.now();
    waitLeft_ = -1;
    owedMicros_ = 0;
    Json waited = {{"type", "waited"}, {"line", waitLine_}};
    if (!ran) waited["dropped"] = true;
    broadcasts_.push_back(json::write(waited, 0));
    // It ends on the very instant `run` would reach, whatever steps the live clock took to it.
    if (ran && left > 0) session_.advance(left);
}

void LiveDevice::endPlayback() {
    if (!playback_) return;
    playback_ = false;
    if (waitLeft_ >= 0) endWait(false);
    statusChanged();
}

// The simulated device threw while the clock ran (a fault in the library under test, say): the
// page hears of it and the clock stops there, so it can be inspected, instead of the server dying.
void LiveDevice::failed(const std::exception& e) {
    paused_ = true;
    if (waitLeft_ >= 0) endWait(false);
    broadcasts_.push_back(json::write(
        Json{{"type", "error"}, {"message", std::string("the device stopped: ") + e.what() + "; the clock is paused"}}, 0));
    changed();
    statusChanged();
}

void LiveDevice::moveClock(double seconds) {
    // In whole microseconds, the transcript's resolution, so the waits it writes add up to the
    // instants the page saw.
    owedMicros_ += seconds * 1e6;
    double whole = std::floor(owedMicros_ + 1e-6);
    if (whole <= 0) return;
    owedMicros_ -= whole;
    session_.advance(whole / 1e6);
}

void LiveDevice::changed() { dirty_ = true; }

void LiveDevice::statusChanged() { broadcasts_.push_back(json::write(status(), 0)); }

std::optional<Picture> LiveDevice::picture(bool force) {
    if (!session_.booted()) return std::nullopt;
    double now = session_.now();
    // Only what moves needs drawing: pending work is an animation or a timer on its way, and the
    // status bar's clock turns with the seconds. An idle device draws nothing.
    bool clockMoved = now != lastFrameTime_;
    bool mayHaveChanged = force || dirty_ ||
                          (clockMoved && (platform::pending() > 0 || std::floor(now) != std::floor(lastFrameTime_)));
    if (!mayHaveChanged) return std::nullopt;
    dirty_ = false;
    lastFrameTime_ = now;
    auto image = std::make_shared<const cg::Bitmap>(session_.screenshot(0));
    if (!force && lastImage_ && image->pixels == lastImage_->pixels) return std::nullopt;
    lastImage_ = image;
    return Picture{now, std::move(image)};
}

std::optional<Frame> LiveDevice::frame(bool force) {
    std::optional<Picture> p = picture(force);
    if (!p) return std::nullopt;
    return encodeFrame(*p);
}

Frame encodeFrame(const Picture& p) {
    return Frame{p.time, p.image->width, p.image->height, cg::encodePng(*p.image)};
}

std::vector<std::string> LiveDevice::takeBroadcasts() {
    std::vector<std::string> out(broadcasts_.begin(), broadcasts_.end());
    broadcasts_.clear();
    for (const std::string& w : observer_->takeWarnings())
        out.push_back(json::write(Json{{"type", "warning"}, {"message", w}}, 0));
    std::vector<std::string> lines = observer_->takeLines();
    if (!lines.empty()) out.push_back(json::write(Json{{"type", "log"}, {"lines", lines}}, 0));
    return out;
}

Json LiveDevice::status() const {
    const device::BootOptions& boot = session_.plan().options();
    Json s = {{"type", "status"},   {"time", session_.now()}, {"speed", speed_},
              {"paused", paused_},  {"device", boot.profile}, {"ios", boot.systemVersion},
              {"setup", session_.plan().lines()}, {"playback", playback_}};
    if (session_.booted()) {
        UIScreen* screen = UIScreen::mainScreen();
        s["screen"] = {{"width", screen->bounds().size.width},
                       {"height", screen->bounds().size.height},
                       {"scale", screen->scale()}};
    }
    Json profiles = Json::array();
    Json versions = Json::object();
    for (const auto& p : device::profiles()) {
        profiles.push_back(p.name);
        Json ran = Json::array();
        for (const char* v : kSystemVersions)
            if (p.ran(v)) ran.push_back(v);
        versions[p.name] = std::move(ran);
    }
    s["profiles"] = std::move(profiles);
    s["versions"] = std::move(versions);
    return s;
}

}  // namespace sim::serve
