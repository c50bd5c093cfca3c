/*
 * Plays a scenario command by command against a simulated device and returns a RunResult. Setup
 * commands only fill the boot options and the list of files to place; the device boots at the
 * first other command, or after the last command when there is none. Action commands then send
 * events, touch resolved screen points, change media, write screenshots, GIF recordings and state
 * dumps, check expectations and collect frames for contact sheets. A ScenarioError or any other
 * exception ends the run with status 2; otherwise the status is 1 when an expectation failed and 0
 * if none did. `shutdown` runs on both paths, cancelling the recording timer and releasing the
 * device and any temporary root.
 */
#include "Runner.h"

#include "ContactSheet.h"
#include "Gif.h"
#include "StateDump.h"

#include "activator/LAActivator.h"
#include "coregraphics/CGPng.h"
#include "device/Device.h"
#include "foundation/NSArray.h"
#include "foundation/NSData.h"
#include "foundation/NSDictionary.h"
#include "foundation/NSString.h"
#include "foundation/PropertyList.h"
#include "platform/Clock.h"
#include "platform/EventLog.h"
#include "render/Renderer.h"
#include "springboard/Artwork.h"
#include "springboard/SBApplication.h"
#include "springboard/Classes.h"
#include "springboard/SBControllers.h"
#include "springboard/SystemVersion.h"
#include "springboard/SpringBoard.h"
#include "uikit/TouchInput.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

namespace sim {

namespace {

// Eight characters wide with three decimals, so 1.5 prints as "   1.500" and log times line up in
// a column.
std::string fixed3(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.3f", v);
    return buf;
}

// Numbers in messages use the same rounded shortest form as the JSON dumps.
std::string shortNumber(double v) { return json::formatNumber(v); }

bool writeBytes(const std::filesystem::path& path, const void* bytes, size_t length, std::string* error) {
    return foundation::writeFileAtomically(path, std::string_view(static_cast<const char*>(bytes), length), error);
}

bool writePng(const cg::Bitmap& bitmap, const std::filesystem::path& path, std::string* error) {
    const std::vector<uint8_t> png = cg::encodePng(bitmap);
    // An empty encoding counts as a failure; `error` must not be null here, and every caller
    // passes one.
    if (png.empty()) {
        *error = path.string() + ": nothing to encode";
        return false;
    }
    return writeBytes(path, png.data(), png.size(), error);
}

// Reads the whole file; on success `error` is left as the caller gave it. A file that cannot be
// opened gives no bytes, and a read that goes bad part way sets `error` but still returns what was
// read, so callers check `error` before the bytes.
std::vector<uint8_t> readLocalFile(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read '" + path.string() + "'";
        return {};
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) error = "cannot read '" + path.string() + "'";
    return bytes;
}

class Runner {
public:
    // Output goes to `std::cout` and `std::cerr` when the options give no streams.
    Runner(const Scenario& scenario, const RunOptions& options)
        : sc_(scenario), opt_(options), out_(options.out ? *options.out : std::cout),
          err_(options.err ? *options.err : std::cerr) {
        // The device people mean when a scenario names none.
        boot_.profile = "iPhone 5";
        boot_.systemVersion = "6.0";
    }

    RunResult run() {
        try {
            // `--device` is applied before any command, and `setup` skips a scenario's `device`
            // name when the option is set, so the option's device is the one booted.
            if (opt_.device) applyDeviceName(*opt_.device, nullptr);
            if (opt_.root) {
                std::error_code ec;
                if (!std::filesystem::is_directory(*opt_.root, ec))
                    throw ScenarioError("--root", 0, "'" + opt_.root->string() + "' is not a folder");
            }
            // Likewise `--ios` is set first and `setup` leaves the system version alone when it is
            // given.
            if (opt_.ios) boot_.systemVersion = *opt_.ios;
            if (opt_.printLog) {
                // Each platform event is printed with its virtual time; the observer is removed
                // again in `shutdown`.
                platform::setEventObserver([this](const platform::Event& e) {
                    out_ << '[' << fixed3(e.time) << "]   " << e.kind << "  " << e.detail << '\n';
                });
            }
            for (const Command& c : sc_.commands) {
                // `fail` takes the line number from the command held here.
                current_ = &c;
                if (isSetupCommand(c.kind)) {
                    setup(c);
                    continue;
                }
                // The device boots lazily at the first command that is not a setup command, with
                // every setup read so far.
                if (!device_) bootDevice(c);
                if (opt_.printLog) out_ << '[' << fixed3(platform::now()) << "] > " << c.text << '\n';
                action(c);
            }
            current_ = nullptr;
            // A scenario made only of setup commands, or of none, still boots, so its boot errors
            // are reported and the virtual time is read.
            if (!device_) bootDevice(Command{});
            // A recording still running at the end is finished and written as if `stop` had been
            // given.
            if (gif_) finishRecording();
            if (!captures_.empty() && opt_.printLog)
                out_ << "note: " << captures_.size() << " captured frame" << (captures_.size() == 1 ? " was" : "s were")
                     << " not written (no 'sheet' after them)\n";
            result_.status = result_.failedExpectations ? 1 : 0;
        } catch (const ScenarioError& e) {
            err_ << e.what() << '\n';
            result_.status = 2;
        } catch (const std::exception& e) {
            // Anything outside the scenario's lines (a file that cannot be written at the end).
            err_ << sc_.file << ": " << e.what() << '\n';
            result_.status = 2;
        }
        // After an error `gif_` may still hold an unfinished recording; it is abandoned. A run
        // that finished normally has already moved it out in `finishRecording`.
        if (gif_) {
            gif_->abandon();
            gif_.reset();
        }
        shutdown();
        // The summary is skipped when the run ended in an error.
        if (result_.status != 2 && opt_.printLog && result_.expectations)
            out_ << result_.expectations << " expectation" << (result_.expectations == 1 ? "" : "s") << ", "
                 << result_.failedExpectations << " failed\n";
        return result_;
    }

private:
    [[noreturn]] void fail(const std::string& message) const {
        throw ScenarioError(sc_.file, current_ ? current_->line : 0, message);
    }

    // ---- Setup ----

    void applyDeviceName(const std::string& name, const Command* c) {
        // The message lists the name of every known profile. Without a command the name came from
        // `--device`, so the error is attributed to that option.
        if (!device::findProfile(name)) {
            std::string known;
            for (const auto& p : device::profiles()) known += (known.empty() ? "" : ", ") + p.name;
            std::string message = "unknown device '" + name + "' (known: " + known + ")";
            if (c) fail(message);
            throw ScenarioError("--device", 0, message);
        }
        // Stores the profile's own name as `findProfile` returns it, not the spelling given.
        boot_.profile = device::findProfile(name)->name;
    }

    device::AppSpec* app(const std::string& id) {
        for (auto& a : boot_.apps)
            if (a.identifier == id) return &a;
        return nullptr;
    }

    std::filesystem::path local(const std::string& file) const {
        std::filesystem::path p(file);
        return p.is_absolute() ? p : opt_.scenarioDir / p;
    }

    void setup(const Command& c) {
        switch (c.kind) {
        case CommandKind::Device:
            if (!opt_.device) applyDeviceName(c.name, &c);
            if (!c.value.empty() && !opt_.ios) boot_.systemVersion = c.value;
            break;
        case CommandKind::MissingClass: {
            bool known = false;
            // The name is accepted when any of the three eras lists it among SpringBoard's
            // classes.
            for (sb::Era era : {sb::Era::Four, sb::Era::Five, sb::Era::Six})
                for (const auto& name : sb::classNamesFor(era)) known = known || name == c.name;
            if (!known) fail("'" + c.name + "' is not one of SpringBoard's classes");
            boot_.removeClasses.push_back(c.name);
            break;
        }
        case CommandKind::Apps: {
            // An `apps` command replaces the whole list given by an earlier one, and an id listed
            // twice in it fails.
            std::set<std::string> seen;
            boot_.apps.clear();
            for (const auto& id : c.words) {
                if (!seen.insert(id).second) fail("app '" + id + "' is listed twice");
                boot_.apps.push_back({id, {}});
            }
            break;
        }
        case CommandKind::Name: {
            device::AppSpec* a = app(c.name);
            if (!a) fail("'" + c.name + "' is not among the apps (list it with 'apps' first)");
            a->displayName = c.value;
            break;
        }
        case CommandKind::Front:
            // "none" clears the front app; any other name must be among the listed apps.
            if (c.name == "none") {
                boot_.frontApp.clear();
            } else {
                if (!app(c.name)) fail("'" + c.name + "' is not among the apps (list it with 'apps' first)");
                boot_.frontApp = c.name;
            }
            break;
        case CommandKind::Playing: {
            if (c.name == "none") {
                boot_.nowPlaying.reset();
                break;
            }
            if (!app(c.name)) fail("'" + c.name + "' is not among the apps (list it with 'apps' first)");
            device::NowPlayingSpec np;
            np.app = c.name;
            np.title = c.title;
            // `artwork` is true for any artwork, "builtin" included; bytes are read only for a
            // file, and an empty file fails.
            np.artwork = c.artwork.has_value();
            if (c.artwork && *c.artwork != "builtin") {
                std::string error;
                np.artworkData = readLocalFile(local(*c.artwork), error);
                if (!error.empty()) fail("artwork: " + error);
                if (np.artworkData.empty()) fail("artwork: '" + local(*c.artwork).string() + "' is empty");
            }
            boot_.nowPlaying = std::move(np);
            break;
        }
        case CommandKind::OrientationLock: boot_.orientationLocked = c.flag; break;
        case CommandKind::Brightness: boot_.brightness = float(c.number); break;
        case CommandKind::Torch:
            // "none", "off" and "on" map directly; any other word becomes Auto.
            boot_.torch = c.name == "none"  ? device::TorchState::None
                          : c.name == "off" ? device::TorchState::Off
                          : c.name == "on"  ? device::TorchState::On
                                            : device::TorchState::Auto;
            break;
        case CommandKind::File: {
            std::string error;
            auto bytes = readLocalFile(local(c.value), error);
            if (!error.empty()) fail("file: " + error);
            // `relative_path` drops a leading root, so "/etc/x" becomes "etc/x", and normalising
            // folds "a/../../x" into "../x", whose first part ".." then fails, keeping the file
            // under the device root.
            std::filesystem::path rel = std::filesystem::path(c.name).relative_path().lexically_normal();
            if (rel.empty() || *rel.begin() == "..") fail("file: '" + c.name + "' leaves the device root");
            files_.push_back({rel, std::move(bytes)});
            break;
        }
        default:
            break;
        }
    }

    void bootDevice(const Command& first) {
        try {
            // `--root` is used as it is; without it a temporary root is made and kept until
            // `shutdown`.
            if (opt_.root) {
                boot_.root = *opt_.root;
            } else {
                tempRoot_ = std::make_unique<device::TemporaryRoot>();
                boot_.root = tempRoot_->path();
            }
            for (const auto& [rel, bytes] : files_) {
                std::filesystem::path target = boot_.root / rel;
                std::error_code ec;
                // A failure to make the folder is not checked here; the write that follows then
                // fails and reports it.
                std::filesystem::create_directories(target.parent_path(), ec);
                std::string error;
                if (!writeBytes(target, bytes.data(), bytes.size(), &error)) fail("file: " + error);
            }
            // The device is built only after every `file` is in place under its root.
            device_ = std::make_unique<device::Device>(boot_);
        } catch (const device::Error& e) {
            fail(std::string("cannot boot the device: ") + e.what());
        }
        if (opt_.printLog)
            out_ << "booted " << device_->profile().name << " (" << device_->profile().model << "), iOS "
                 << boot_.systemVersion << ", " << device_->libraries().size() << " librar"
                 << (device_->libraries().size() == 1 ? "y" : "ies") << " loaded\n";
        (void)first;
    }

    void shutdown() {
        if (recordTimer_) platform::cancel(recordTimer_);
        recordTimer_ = 0;
        if (opt_.printLog) platform::setEventObserver(nullptr);
        // Virtual time is read before the device is released; a run that never booted reports 0.
        result_.virtualSeconds = device_ ? platform::now() : 0;
        shotRenderer_.clearCaches();
        recordRenderer_.clearCaches();
        device_.reset();
        tempRoot_.reset();
    }

    // ---- Screen ----

    std::filesystem::path output(const std::string& name) {
        std::filesystem::path p(name);
        // Relative names go under the output folder; the parent folders are made first, "." when
        // the name has no folder.
        if (!p.is_absolute()) p = opt_.outDir / p;
        std::error_code ec;
        std::filesystem::create_directories(p.parent_path().empty() ? std::filesystem::path(".") : p.parent_path(), ec);
        if (ec) fail("cannot make the folder '" + p.parent_path().string() + "': " + ec.message());
        return p;
    }

    void wrote(const std::filesystem::path& p) {
        result_.written.push_back(p);
        if (opt_.printLog) out_ << "           wrote " << p.string() << '\n';
    }

    void screenshot(const std::string& name) {
        std::filesystem::path p = output(name);
        std::string error;
        // Screenshots use the renderer's default `draw`; captures and recording frames are drawn
        // at scale 1.0.
        if (!writePng(shotRenderer_.draw(), p, &error)) fail(error);
        wrote(p);
    }

    void startRecording(const Command& c) {
        std::filesystem::path p = output(c.name);
        CGSize size = UIScreen::mainScreen()->bounds().size;
        // A rate of 20 frames per second gives a frame every 0.05 virtual seconds.
        recordInterval_ = 1.0 / c.number;
        try {
            gif_ = std::make_unique<GifWriter>(p, int(std::lround(size.width)), int(std::lround(size.height)),
                                               recordInterval_);
        } catch (const std::exception& e) {
            fail(e.what());
        }
        // The first frame is taken at once; each frame then schedules the next on the virtual
        // clock.
        recordFrame();
    }

    void recordFrame() {
        // A frame arriving after the recording has been moved out does nothing and schedules
        // nothing.
        if (!gif_) return;
        try {
            gif_->addFrame(recordRenderer_.draw(1.0));
        } catch (const std::exception& e) {
            fail(e.what());
        }
        recordTimer_ = platform::schedule(recordInterval_, [this] {
            // The timer has fired, so its id is cleared before a new one is scheduled and
            // `finishRecording` never cancels a spent id.
            recordTimer_ = 0;
            recordFrame();
        });
    }

    void finishRecording() {
        if (recordTimer_) platform::cancel(recordTimer_);
        recordTimer_ = 0;
        // Moving the writer out leaves `gif_` empty whether or not `finish` throws.
        std::unique_ptr<GifWriter> gif = std::move(gif_);
        try {
            gif->finish();
        } catch (const std::exception& e) {
            fail(e.what());
        }
        if (opt_.printLog) out_ << "           " << gif->frameCount() << " distinct frames\n";
        wrote(gif->path());
    }

    void capture(const std::string& label) {
        // Frames are held with their labels until a `sheet` command writes them into one image.
        captures_.emplace_back(label, shotRenderer_.draw(1.0));
    }

    // ---- Targets ----

    static rt::Object* controller() { return sharedController(); }

    // Named targets are instance variables of the shared controller; an icon is taken by index
    // from its `_icons` array, checked against the array's count.
    UIView* namedView(const Target& t) {
        rt::Object* c = controller();
        auto field = [&](const char* name) { return rt::cast<UIView>(rt::objectIvar(c, name)); };
        switch (t.kind) {
        case Target::Kind::Date: return field("_dateView");
        case Target::Kind::Album: return field("_nowPlayingAlbumView");
        case Target::Kind::Torch: return field("_flashButton");
        case Target::Kind::Rotation: return field("_lockButton");
        case Target::Kind::Brightness: return field("_brightnessSlider");
        case Target::Kind::Volume: return field("_volumeSlider");
        case Target::Kind::Pane: return field("_controlsScrollView");
        case Target::Kind::Column: return field("_iconScrollView");
        case Target::Kind::Icon: {
            auto* icons = rt::cast<NSArray>(rt::objectIvar(c, "_icons"));
            if (!icons) fail("target '" + t.spelling + "' is not on screen (the panel has no column)");
            if (t.index >= icons->count())
                fail("target '" + t.spelling + "' is not on screen (the column holds " + std::to_string(icons->count()) +
                     " icon" + (icons->count() == 1 ? "" : "s") + ")");
            return rt::cast<UIView>(icons->objectAtIndex(t.index));
        }
        default: return nullptr;
        }
    }

    // Walks from the view up through its superviews: any hidden view or one with presentation
    // alpha below 0.01 fails with a reason, and the topmost ancestor must be one of the windows on
    // screen.
    bool onScreen(const UIView* v, std::string& why) const {
        const UIView* top = v;
        for (const UIView* p = v; p; p = p->superview()) {
            if (p->isHidden()) {
                why = p == v ? "it is hidden" : "a view it is in is hidden";
                return false;
            }
            if (p->presentationAlpha() < 0.01) {
                why = "it is transparent";
                return false;
            }
            top = p;
        }
        auto windows = uikit::windowsOnScreen();
        if (std::find(windows.begin(), windows.end(), top) == windows.end()) {
            why = "it is in no window on screen";
            return false;
        }
        return true;
    }

    CGPoint resolve(const Target& t) {
        CGRect screen = UIScreen::mainScreen()->bounds();
        // A point target must lie inside the main screen's bounds.
        if (t.kind == Target::Kind::Point) {
            if (!CGRectContainsPoint(screen, {t.x, t.y}))
                fail("point " + t.spelling + " is not on screen (" + shortNumber(screen.size.width) + " x " +
                     shortNumber(screen.size.height) + " points)");
            return {t.x, t.y};
        }
        if (t.kind == Target::Kind::Alert) {
            // The first alert on screen with the target's title is used; with no button named the
            // target is the alert's centre, otherwise the centre of the button with that title.
            for (const auto& a : uikit::alertsOnScreen()) {
                if (a.title != t.title) continue;
                if (t.button.empty()) {
                    CGRect r = a.alert->presentationFrameOnScreen();
                    return {CGRectGetMidX(r), CGRectGetMidY(r)};
                }
                for (size_t i = 0; i < a.buttons.size() && i < a.buttonFrames.size(); ++i)
                    if (a.buttons[i] == t.button)
                        return {CGRectGetMidX(a.buttonFrames[i]), CGRectGetMidY(a.buttonFrames[i])};
                fail("target '" + t.spelling + "': the alert has no button '" + t.button + "'");
            }
            fail("target '" + t.spelling + "' is not on screen (no alert titled '" + t.title + "')");
        }
        UIView* v = namedView(t);
        if (!v) {
            rt::Object* c = controller();
            // The failure message says whether the panel is closed, read from the controller's
            // `open` variable, or open without such a view.
            bool open = c && rt::readIvar<signed char>(c, "open").value_or(0);
            fail("target '" + t.spelling + "' is not on screen (" +
                 (open ? std::string("the panel has no such view") : std::string("the panel is closed")) + ")");
        }
        std::string why;
        if (!onScreen(v, why)) fail("target '" + t.spelling + "' is not on screen (" + why + ")");
        CGRect r = v->presentationFrameOnScreen();
        CGPoint p{CGRectGetMidX(r), CGRectGetMidY(r)};
        // The view's centre on screen must lie inside the screen.
        if (!CGRectContainsPoint(screen, p))
            fail("target '" + t.spelling + "' is not on screen (its centre " + shortNumber(p.x) + "," +
                 shortNumber(p.y) + " lies outside the screen)");
        // Every enclosing scroll view must also contain the centre, so an icon scrolled out of its
        // column fails.
        for (const UIView* s = v->superview(); s; s = s->superview()) {
            if (!dynamic_cast<const UIScrollView*>(s)) continue;
            CGRect visible = s->presentationFrameOnScreen();
            if (!CGRectContainsPoint(visible, p))
                fail("target '" + t.spelling + "' is not on screen (scrolled out of view)");
        }
        return p;
    }

    // ---- Actions ----

    // A new now-playing item, given to SpringBoard the way its media stack does: through
    // `setNowPlayingInfo:`, so a library's replacement of it runs.
    void changeMedia(const Command& c) {
        SBMediaController* media = SBMediaController::sharedInstance();
        SpringBoard* board = SpringBoard::shared();
        if (!media || !board) fail("this device has no media controller");
        if (c.name == "none") {
            media->setNowPlayingApplication(nullptr);
            media->changeNowPlayingInfo(nullptr);
            return;
        }
        // The app must be installed on the booted device, not only named in the boot options.
        SBApplication* app = board->applicationWithIdentifier(c.name);
        if (!app) fail("'" + c.name + "' is not installed (list it with 'apps')");
        auto info = rt::make<NSMutableDictionary>();
        if (c.title) info->setObjectForKey(rt::make<NSString>(*c.title).get(), "title");
        if (c.artwork) {
            std::vector<uint8_t> bytes;
            if (*c.artwork == "builtin") {
                // Built-in artwork is an album cover drawn at 200 from the title, or from the app
                // id when there is no title.
                bytes = cg::encodePng(sb::artwork::albumCover(c.title.value_or(c.name), 200));
            } else {
                std::string error;
                bytes = readLocalFile(local(*c.artwork), error);
                if (!error.empty()) fail("artwork: " + error);
            }
            info->setObjectForKey(rt::make<NSData>(std::move(bytes)).get(), "artworkData");
        }
        media->setNowPlayingApplication(app);
        media->changeNowPlayingInfo(info.get());
    }

    void deliver(rt::Ref<LAEvent> (LAActivator::*send)(const std::string&)) {
        LAActivator* activator = LAActivator::sharedInstance();
        // Sends the event through the given LAActivator method and reports whether a listener
        // handled it.
        rt::Ref<LAEvent> event = (activator->*send)("rv.tandro");
        if (opt_.printLog)
            out_ << "           event " << (event && event->isHandled() ? "handled" : "not handled") << '\n';
    }

    void action(const Command& c) {
        switch (c.kind) {
        case CommandKind::Activate: {
            LAActivator* activator = LAActivator::sharedInstance();
            rt::Ref<LAEvent> event = activator->sendEvent("rv.tandro");
            if (opt_.printLog)
                out_ << "           event " << (event && event->isHandled() ? "handled" : "not handled") << '\n';
            break;
        }
        case CommandKind::Deactivate: deliver(&LAActivator::sendDeactivateEvent); break;
        case CommandKind::Abort: deliver(&LAActivator::sendAbortEvent); break;
        case CommandKind::OtherListener: deliver(&LAActivator::sendOtherListenerDidHandleEvent); break;
        // Advances the virtual clock, running any timers due in between, recording frames among
        // them.
        case CommandKind::Wait: platform::advance(c.number); break;
        case CommandKind::Tap: uikit::touch::tap(resolve(c.target), c.count); break;
        case CommandKind::Hold: uikit::touch::hold(resolve(c.target), c.number); break;
        case CommandKind::Press:
            // Only one finger at a time: `press` needs none down and `release` needs one.
            if (uikit::touch::isTouching()) fail("a finger is already down (release it first)");
            uikit::touch::press(resolve(c.target));
            break;
        case CommandKind::Release:
            if (!uikit::touch::isTouching()) fail("'release' without a 'press' before it");
            uikit::touch::release(c.flag);
            break;
        case CommandKind::Drag: {
            CGPoint from = resolve(c.target);
            // About one step per 0.02 seconds, between 2 and 200: 0.5 s gives 25 steps, 0.01 s
            // rounds to 1 and is raised to 2, and 10 s gives 500, cut to 200.
            int steps = std::clamp(int(std::lround(c.number / 0.02)), 2, 200);
            uikit::touch::drag(from, c.dx, c.dy, c.number, steps);
            break;
        }
        case CommandKind::Lock: {
            SBAwayController* away = SBAwayController::sharedAwayController();
            if (!away) fail("this device has no lock screen controller");
            away->pressLockButton();
            break;
        }
        case CommandKind::Unlock: {
            SBAwayController* away = SBAwayController::sharedAwayController();
            if (!away) fail("this device has no lock screen controller");
            away->unlock();
            break;
        }
        case CommandKind::Media: changeMedia(c); break;
        case CommandKind::Screenshot: screenshot(c.name); break;
        case CommandKind::Record: startRecording(c); break;
        case CommandKind::Stop: finishRecording(); break;
        case CommandKind::Dump: {
            // The dump goes to standard output when no name is given, otherwise to a file under
            // the output folder.
            std::string text = json::write(buildStateDump(device_.get()).document) + "\n";
            if (c.name.empty()) {
                out_ << text;
            } else {
                std::filesystem::path p = output(c.name);
                std::string error;
                if (!writeBytes(p, text.data(), text.size(), &error)) fail(error);
                wrote(p);
            }
            break;
        }
        case CommandKind::Expect: {
            ++result_.expectations;
            StateDump dump = buildStateDump(device_.get());
            // Each expectation builds a fresh state dump, so it sees the state at its own point in
            // the scenario.
            ExpectResult r = evaluateExpect(dump.document, c.name, c.op, c.expected);
            if (!r.passed) {
                ++result_.failedExpectations;
                err_ << sc_.file << ':' << c.line << ": expectation failed: " << c.text << " (found " << r.found
                     << ")\n";
                if (opt_.printLog) out_ << "           FAILED (found " << r.found << ")\n";
            }
            break;
        }
        case CommandKind::Capture: {
            if (c.every <= 0) {
                capture(c.value);
                break;
            }
            // Captures at every `every` seconds through `number`: 1.0 with 0.25 gives n = 4, five
            // frames from "+0s" to "+1s" with the clock advanced four times. The 1e-9 keeps a
            // quotient such as 0.3/0.1 = 2.9999... from flooring to 2.
            int n = int(std::floor(c.number / c.every + 1e-9));
            for (int k = 0; k <= n; ++k) {
                capture(c.value + " +" + json::formatNumber(k * c.every) + "s");
                if (k < n) platform::advance(c.every);
            }
            break;
        }
        case CommandKind::Sheet: {
            if (captures_.empty()) fail("nothing captured for the sheet (use 'capture' first)");
            std::filesystem::path p = output(c.name);
            std::string error;
            if (!writePng(contactSheet(captures_, c.count), p, &error)) fail(error);
            // Captures are cleared only after the sheet has been written, so a failed write keeps
            // them.
            captures_.clear();
            wrote(p);
            break;
        }
        default:
            break;
        }
    }

    const Scenario& sc_;
    RunOptions opt_;
    std::ostream& out_;
    std::ostream& err_;
    RunResult result_;
    // The command being run; null before the first and after the last.
    const Command* current_ = nullptr;
    // Filled by setup commands and read when the device boots.
    device::BootOptions boot_;
    // `file` commands' device-relative paths and bytes, written under the root at boot.
    std::vector<std::pair<std::filesystem::path, std::vector<uint8_t>>> files_;
    std::unique_ptr<device::TemporaryRoot> tempRoot_;
    std::unique_ptr<device::Device> device_;
    // Screenshots and captures draw with one renderer and recordings with the other, each with its
    // own caches.
    render::Renderer shotRenderer_;
    render::Renderer recordRenderer_;
    std::unique_ptr<GifWriter> gif_;
    platform::TimerId recordTimer_ = 0;
    // Replaced by `startRecording` from each `record` command's rate.
    double recordInterval_ = 0.05;
    std::vector<std::pair<std::string, cg::Bitmap>> captures_;
};

}  // namespace

// Each call builds a new Runner, so nothing carries over from one scenario to the next except what
// the platform keeps.
RunResult runScenario(const Scenario& scenario, const RunOptions& options) {
    return Runner(scenario, options).run();
}

}  // namespace sim
