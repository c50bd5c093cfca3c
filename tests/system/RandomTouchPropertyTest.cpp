// Random fingers on a booted device. A case boots any device profile on 5.0, 5.1, 6.0 or 6.1 with
// the real library and plays a random sequence through the platform alone: the four Activator
// deliveries; taps, holds, presses released inside or outside, and drags of any length and duration,
// with one finger or two, at random points of the screen or of the panel's views; locks and unlocks;
// now-playing changes; clock steps from 1 ms to 2 s. After every step:
//   - a closed, idle controller holds no view, and no window of the panel's level is on screen;
//   - once everything is closed (no panel, no finger down, no alert) and the clock has nothing left
//     to run, the live objects are what the device held before the sequence, give or take the
//     switcher icons of apps started or closed since and a torch session a cancelled touch left lit.
//
// A sanitizer report ends the process it happens in, so every case plays in a child process of its
// own: a report, a crash or a failed check then fails that case like any other, and RapidCheck
// shrinks it to a short sequence whose report is in the failure message.
//
// Size: RC_PARAMS="max_success=CASES max_size=STEPS" (a case plays up to STEPS steps, on average
// about half). The suite runs RapidCheck's defaults, 100 cases of up to 100 steps.

#include "support/SystemFixture.h"

#include "device/DeviceProfile.h"
#include "foundation/Foundation.h"
#include "springboard/SBAppSwitcherController.h"
#include "springboard/SBControllers.h"
#include "springboard/SBIconView.h"
#include "springboard/SpringBoard.h"
#include "uikit/TouchInput.h"
#include "uikit/UIKit.h"

#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <new>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

using tandro_test::PanelState;
using tandro_test::SystemFixture;

// ---- What a case is made of ----

// Apps the device has installed; a case runs the first few of them.
const std::vector<std::string>& appPool() {
    static const std::vector<std::string> ids = {
        "com.apple.mobilesafari", "com.apple.mobilemail",  "com.apple.MobileSMS",     "com.apple.mobilenotes",
        "com.apple.Maps",         "com.apple.camera",      "com.apple.weather",       "com.apple.mobilecal",
        "com.apple.Preferences",  "com.apple.AppStore",    "com.apple.mobilephone",   "com.apple.Music",
        "com.apple.mobileslideshow", "com.apple.newsstand"};
    return ids;
}
constexpr int kMaxRunning = 12;
// The player a case may start with: Music, which runs only when it plays or is among the first apps.
constexpr int kMusic = 11;
// The player's tracks, made once per case: title and art, title alone, art alone, art that does
// not decode, and an empty description.
constexpr int kTracks = 5;

const char* const kVersions[] = {"5.0", "5.1", "6.0", "6.1"};

struct Start {
    std::string profile;
    std::string version;
    int running = 0;   // the first `running` apps of the pool run at boot
    int front = -1;    // index of the app in front; -1 for the home screen
    int playing = -1;  // track playing at the start; -1 for none
    device::TorchState torch = device::TorchState::Off;
    bool rotationLocked = false;
};

std::ostream& operator<<(std::ostream& os, const Start& s) {
    static const char* torches[] = {"none", "off", "on", "auto"};
    os << s.profile << " on " << s.version << ", " << s.running << " apps running, ";
    if (s.front < 0) os << "home screen";
    else os << appPool()[size_t(s.front)] << " in front";
    if (s.playing >= 0) os << ", playing track " << s.playing;
    os << ", torch " << torches[int(s.torch)] << (s.rotationLocked ? ", rotation locked" : "");
    return os;
}

// A point: per mille across and down the target's frame on screen (the screen itself, or a view
// of the panel or the alert's button when there is one, else the screen).
enum class Target { Screen, Column, Icon, Pane, Volume, Brightness, Date, Art, Title, Media, MediaButton, Torch, RotationLock, Alert };
const char* const kTargetNames[] = {"screen", "column", "icon", "pane", "volume", "brightness", "date", "art",
                                    "title", "media", "media-button", "torch", "rotation-lock", "alert"};

struct Where {
    Target target = Target::Screen;
    int index = 0;  // which icon or media button
    int fx = 0, fy = 0;
};

std::ostream& operator<<(std::ostream& os, const Where& w) {
    os << kTargetNames[int(w.target)];
    if (w.target == Target::Icon || w.target == Target::MediaButton) os << ":" << w.index;
    return os << "@" << w.fx << "," << w.fy;
}

enum class Kind {
    Gesture, Deactivate, Abort, OtherListener,  // Activator
    Tap, Hold, Press, Release, Cancel, Drag,    // fingers
    Lock, Unlock,                               // the lock screen
    Play, StopPlaying, NextTrack,               // now playing
    Advance                                     // the clock
};
const char* const kKindNames[] = {"gesture", "deactivate", "abort", "other-listener", "tap", "hold", "press", "release",
                                  "cancel", "drag", "lock", "unlock", "play", "stop-playing", "next-track", "advance"};

struct Step {
    Kind kind = Kind::Advance;
    Where at;
    int fingers = 1;
    int ms = 0;             // hold, drag, clock step
    int dx = 0, dy = 0;     // drag, per mille of the screen's width and height
    int moves = 1;          // drag
    bool inside = true;     // release
    int app = 0, track = 0; // play
    bool toPoint = false;   // drag: to `to` instead of by (dx, dy)
    Where to;
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
    os << kKindNames[int(s.kind)];
    switch (s.kind) {
        case Kind::Tap: os << " " << s.at << " x" << s.fingers; break;
        case Kind::Hold: os << " " << s.at << " x" << s.fingers << " " << s.ms << "ms"; break;
        case Kind::Press: os << " " << s.at << " x" << s.fingers; break;
        case Kind::Release: os << (s.inside ? " inside" : " outside"); break;
        case Kind::Drag:
            os << " " << s.at << " x" << s.fingers;
            if (s.toPoint) os << " to " << s.to;
            else os << " by " << s.dx << "," << s.dy;
            os << " " << s.ms << "ms/" << s.moves;
            break;
        case Kind::Play: os << " " << appPool()[size_t(s.app)] << " track " << s.track; break;
        case Kind::Advance: os << " " << s.ms << "ms"; break;
        default: break;
    }
    return os;
}

// ---- Generators ----

rc::Gen<Start> genStart() {
    return rc::gen::exec([] {
        Start s;
        std::vector<std::string> names;
        for (const auto& p : device::profiles()) names.push_back(p.name);
        s.profile = *rc::gen::elementOf(names);
        s.version = *rc::gen::elementOf(std::vector<std::string>(std::begin(kVersions), std::end(kVersions)));
        s.running = *rc::gen::inRange(0, kMaxRunning + 1);
        s.front = s.running ? *rc::gen::inRange(-1, s.running) : -1;
        s.playing = *rc::gen::inRange(-1, kTracks);
        s.torch = *rc::gen::element(device::TorchState::Off, device::TorchState::None, device::TorchState::On,
                                    device::TorchState::Auto);
        s.rotationLocked = *rc::gen::arbitrary<bool>();
        return s;
    });
}

rc::Gen<int> perMille() { return rc::gen::inRange(0, 1000); }

rc::Gen<Where> genWhere() {
    return rc::gen::exec([] {
        Where w;
        // Half the points anywhere on the screen, half on some view, so the panel's small controls are
        // hit as often as its large areas.
        w.target = *rc::gen::weightedOneOf<Target>(
            {{8, rc::gen::just(Target::Screen)},
             {8, rc::gen::element(Target::Column, Target::Icon, Target::Pane, Target::Volume, Target::Brightness,
                                  Target::Date, Target::Art, Target::Title, Target::Media, Target::MediaButton,
                                  Target::Torch, Target::RotationLock, Target::Alert)}});
        if (w.target == Target::Icon || w.target == Target::MediaButton) w.index = *rc::gen::inRange(0, 12);
        w.fx = *perMille();
        w.fy = *perMille();
        return w;
    });
}

rc::Gen<int> fingers() { return rc::gen::weightedOneOf<int>({{3, rc::gen::just(1)}, {1, rc::gen::just(2)}}); }

// Every clock step from 1 ms to 2 s, with the short ones that land inside an animation more often.
rc::Gen<int> clockStep() {
    return rc::gen::weightedOneOf<int>({{2, rc::gen::inRange(1, 101)}, {3, rc::gen::inRange(1, 2001)}});
}

Step stepOf(Kind k) {
    Step s;
    s.kind = k;
    return s;
}

rc::Gen<Step> simple(Kind k) { return rc::gen::just(stepOf(k)); }

rc::Gen<Step> genStep() {
    auto touch = [](Kind k) {
        return rc::gen::exec([k] {
            Step s;
            s.kind = k;
            s.at = *genWhere();
            s.fingers = *fingers();
            if (k == Kind::Hold) s.ms = *rc::gen::inRange(1, 3001);
            if (k == Kind::Drag) {
                s.ms = *rc::gen::inRange(1, 2001);
                // Across part of the screen, or to any point of it.
                s.toPoint = *rc::gen::arbitrary<bool>();
                if (s.toPoint) {
                    s.to = *genWhere();
                } else {
                    s.dx = *rc::gen::inRange(-1000, 1001);
                    s.dy = *rc::gen::inRange(-1000, 1001);
                }
                s.moves = *rc::gen::inRange(1, 21);
            }
            return s;
        });
    };
    return rc::gen::weightedOneOf<Step>({
        {6, simple(Kind::Gesture)},
        {1, simple(Kind::Deactivate)},
        {1, simple(Kind::Abort)},
        {1, simple(Kind::OtherListener)},
        {6, touch(Kind::Tap)},
        {4, touch(Kind::Hold)},
        {4, touch(Kind::Press)},
        {3, rc::gen::map(rc::gen::arbitrary<bool>(),
                         [](bool inside) {
                             Step s = stepOf(Kind::Release);
                             s.inside = inside;
                             return s;
                         })},
        {1, simple(Kind::Cancel)},
        {8, touch(Kind::Drag)},
        {1, simple(Kind::Lock)},
        {1, simple(Kind::Unlock)},
        {1, rc::gen::exec([] {
             Step s;
             s.kind = Kind::Play;
             s.app = *rc::gen::inRange(0, int(appPool().size()));
             s.track = *rc::gen::inRange(0, kTracks);
             return s;
         })},
        {1, simple(Kind::StopPlaying)},
        {1, simple(Kind::NextTrack)},
        {8, rc::gen::map(clockStep(),
                         [](int ms) {
                             Step s = stepOf(Kind::Advance);
                             s.ms = ms;
                             return s;
                         })},
    });
}

// ---- Playing a case (in the child process) ----

// What the child leaves for the parent: how far it got and why it stopped.
struct Report {
    int step;        // index of the step being played; -1 while setting up, the count once finished
    int leakChecks;  // times the live objects were compared with the baseline
    // What the steps reached: steps begun with the panel closed, animating and open; touches that
    // landed on the panel; and of those, the ones still down when the panel was gone.
    int stepsIn[3];
    int touchesOnPanel;
    int touchesOutlivingPanel;
    char message[16384];
};

struct CheckFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};
void check(bool ok, const std::string& what) {
    if (!ok) throw CheckFailed(what);
}

constexpr const char* kPreferences = "var/mobile/Library/Preferences/com.kestovar.tandro.plist";

class Player : public SystemFixture {
public:
    void TestBody() override {}

    Player(const Start& start, std::filesystem::path root, Report& report)
        : start_(start), root_(std::move(root)), report_(report) {}

    void play(const std::vector<Step>& steps) {
        report_.step = -1;
        bootAndWarmUp();
        for (size_t i = 0; i < steps.size(); ++i) {
            report_.step = int(i);
            const PanelState before = panelState();
            ++report_.stepsIn[before == PanelState::Closed ? 0 : before == PanelState::Open ? 2 : 1];
            apply(steps[i]);
            notePanelGoneUnderFinger();
            checkAfterStep();
        }
        report_.step = int(steps.size());
        finish();
    }

private:
    // ---- Setting up ----

    void bootAndWarmUp() {
        device::BootOptions o;
        o.profile = start_.profile;
        o.systemVersion = start_.version;
        o.root = root_;
        for (int i = 0; i < start_.running; ++i) o.apps.push_back({appPool()[size_t(i)], ""});
        if (start_.front >= 0) o.frontApp = appPool()[size_t(start_.front)];
        o.torch = start_.torch;
        o.orientationLocked = start_.rotationLocked;
        boot(o);
        board_ = SpringBoard::shared();
        media_ = SBMediaController::sharedInstance();
        away_ = SBAwayController::sharedAwayController();
        switcher_ = SBAppSwitcherController::sharedInstance();
        check(board_ && media_ && away_ && switcher_, "the device lacks one of SpringBoard's controllers");
        // SpringBoard makes its shared controllers on first use and keeps them; they are part of the
        // device, not of anything the steps leave behind.
        SBUIController::sharedInstance();
        SBBrightnessController::sharedBrightnessController();
        SBOrientationLockManager::sharedInstance();
        SBIconViewMap::switcherMap();
        for (const std::string& id : appPool()) board_->installApplication(id);
        for (int i = 0; i < kTracks; ++i) tracks_.push_back(makeTrack(i));
        if (start_.playing >= 0) playTrack(kMusic, start_.playing);

        // One full cycle and the one-time notice first, so what a panel or an alert makes once per
        // process is there before the count is taken.
        gesture();
        auto* window = rt::cast<UIWindow>(field("_window"));
        check(window != nullptr, "the first gesture opened no panel");
        panelLevel_ = window->windowLevel();
        runOut();
        gesture();
        runOut();
        away_->pressLockButton();
        away_->unlock();
        dismissAlerts();
        // The notice is due again, so an unlock among the steps can show it.
        std::filesystem::remove(root_ / kPreferences);
        runOut();
        check(everythingClosed(), "the device is not idle after the first cycle");

        perApp_ = perAppCost();
        baseline_ = rt::liveObjects();
        baselineRunning_ = int64_t(board_->runningApplications().size());
        baselineClasses_ = rt::liveCountsByClass();
    }

    rt::Ref<NSMutableDictionary> makeTrack(int i) {
        auto info = rt::make<NSMutableDictionary>();
        const std::string title = "Track " + std::to_string(i + 1);
        switch (i) {
            case 0:
                info->setObjectForKey(rt::make<NSString>(title).get(), "title");
                info->setObjectForKey(rt::make<NSData>(tandro_test::tinyPng()).get(), "artworkData");
                break;
            case 1: info->setObjectForKey(rt::make<NSString>(title).get(), "title"); break;
            case 2: info->setObjectForKey(rt::make<NSData>(tandro_test::tinyPng()).get(), "artworkData"); break;
            case 3:
                info->setObjectForKey(rt::make<NSString>(title).get(), "title");
                info->setObjectForKey(rt::make<NSData>(std::vector<uint8_t>{1, 2, 3}).get(), "artworkData");
                break;
            default: break;
        }
        return info;
    }

    // The switcher's icon views, and the last lists of them it handed out, are SpringBoard's; a
    // reload and a fresh pair of lists bring them in line with the apps running now, as every
    // opening of the panel does.
    void settleSwitcher() {
        switcher_->_reloadIconViewsAndShowFirstPage(NO);
        switcher_->_applicationIconsExceptTopApp();
        switcher_->_bundleIdentifiersForViewDisplay();
    }

    // Objects one more running app adds once the switcher has settled.
    int64_t perAppCost() {
        SBApplication* extra = nullptr;
        for (SBApplication* app : board_->installedApplications())
            if (!app->isRunning()) extra = app;
        check(extra != nullptr, "every app of the pool runs");
        settleSwitcher();
        const int64_t without = rt::liveObjects();
        board_->launchInBackground(extra);
        settleSwitcher();
        const int64_t with = rt::liveObjects();
        board_->quitApplication(extra);
        settleSwitcher();
        check(rt::liveObjects() == without, "starting and quitting an app in the background left objects behind");
        return with - without;
    }

    // ---- Steps ----

    void apply(const Step& s) {
        namespace touch = uikit::touch;
        switch (s.kind) {
            case Kind::Gesture: gesture(); break;
            case Kind::Deactivate: deactivate(); break;
            case Kind::Abort: abortEvent(); break;
            case Kind::OtherListener: otherListenerHandled(); break;
            case Kind::Tap: {
                const CGPoint p = resolve(s.at);
                stroke(p, p, s.fingers, touch::kTapDuration, 1);
                break;
            }
            case Kind::Hold: {
                const CGPoint p = resolve(s.at);
                stroke(p, p, s.fingers, s.ms / 1000.0, 1);
                break;
            }
            case Kind::Drag: {
                const CGRect screen = UIScreen::mainScreen()->bounds();
                const CGPoint from = resolve(s.at);
                const CGPoint to = s.toPoint ? resolve(s.to)
                                             : CGPoint{from.x + screen.size.width * s.dx / 1000.0,
                                                       from.y + screen.size.height * s.dy / 1000.0};
                stroke(from, to, s.fingers, s.ms / 1000.0, s.moves);
                break;
            }
            case Kind::Press:
                notePanelGoneUnderFinger();
                touch::press(resolve(s.at), s.fingers);
                noteFingerDown();
                break;
            case Kind::Release: touch::release(s.inside); break;
            case Kind::Cancel: touch::cancel(); break;
            case Kind::Lock: away_->pressLockButton(); break;
            case Kind::Unlock:
                // The unlock slider is on the lock screen only.
                if (away_->isLocked()) away_->unlock();
                break;
            case Kind::Play: playTrack(s.app, s.track); break;
            case Kind::StopPlaying:
                media_->setNowPlayingApplication(nullptr);
                media_->setPlaying(false);
                media_->changeNowPlayingInfo(nullptr);
                break;
            case Kind::NextTrack:
                // A player moves on to its next track; with nothing playing there is no next track.
                if (!media_->nowPlayingApplication()) break;
                media_->changeTrack(1);
                track_ = (track_ + 1) % kTracks;
                media_->changeNowPlayingInfo(tracks_[size_t(track_)].get());
                break;
            case Kind::Advance: advance(s.ms / 1000.0); break;
        }
    }

    // A player starts (in the background, when it was not running) and plays `track`.
    void playTrack(int app, int track) {
        SBApplication* player = board_->applicationWithIdentifier(appPool()[size_t(app)]);
        if (!player->isRunning()) board_->launchInBackground(player);
        media_->setNowPlayingApplication(player);
        media_->setPlaying(true);
        track_ = track;
        media_->changeNowPlayingInfo(tracks_[size_t(track)].get());
    }

    // Fingers down at `from`, moved to `to` in `moves` equal steps over `seconds` (or resting that
    // long where they are), then lifted: taps, holds and drags alike.
    void stroke(CGPoint from, CGPoint to, int fingers, double seconds, int moves) {
        namespace touch = uikit::touch;
        notePanelGoneUnderFinger();
        auto points = [&](double f) {
            return touch::fingerPoints({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, fingers);
        };
        const bool moving = from.x != to.x || from.y != to.y;
        touch::down(points(0));
        noteFingerDown();
        for (int i = 1; i <= moves; ++i) {
            advance(seconds / moves);
            if (moving) touch::move(points(double(i) / moves));
        }
        notePanelGoneUnderFinger();
        touch::up(points(1));
    }

    // Coverage: whether a finger came down on the panel, and whether the panel went away under it.
    void noteFingerDown() {
        UIView* touched = uikit::touch::touchedView();
        auto* panel = rt::cast<UIView>(field("_window"));
        fingerOnPanel_ = touched && panel && touched->isDescendantOfView(panel);
        if (fingerOnPanel_) ++report_.touchesOnPanel;
    }
    void notePanelGoneUnderFinger() {
        if (!fingerOnPanel_) return;
        if (!uikit::touch::isTouching()) {
            fingerOnPanel_ = false;
        } else if (!field("_window")) {
            ++report_.touchesOutlivingPanel;
            fingerOnPanel_ = false;
        }
    }

    UIView* targetView(const Where& w) {
        auto viewField = [](const char* name) { return rt::cast<UIView>(field(name)); };
        switch (w.target) {
            case Target::Screen:
            case Target::Alert: return nullptr;
            case Target::Column: return viewField("_iconScrollView");
            case Target::Icon: {
                auto* icons = rt::cast<NSArray>(field("_icons"));
                if (!icons || !icons->count()) return nullptr;
                return rt::cast<UIView>(icons->objectAtIndex(NSUInteger(w.index) % icons->count()));
            }
            case Target::Pane: return viewField("_controlsScrollView");
            case Target::Volume: return viewField("_volumeSlider");
            case Target::Brightness: return viewField("_brightnessSlider");
            case Target::Date: return viewField("_dateView");
            case Target::Art: return viewField("_nowPlayingAlbumView");
            case Target::Title: return viewField("_nowPlayingLabel");
            case Target::Media: return viewField("_mediaControlsView");
            case Target::MediaButton: {
                UIView* controls = viewField("_mediaControlsView");
                if (!controls) return nullptr;
                std::vector<UIView*> buttons;
                for (const auto& v : controls->subviews())
                    if (rt::cast<UIButton>(v.get())) buttons.push_back(v.get());
                return buttons.empty() ? nullptr : buttons[size_t(w.index) % buttons.size()];
            }
            case Target::Torch: return viewField("_flashButton");
            case Target::RotationLock: return viewField("_lockButton");
        }
        return nullptr;
    }

    static CGRect onScreenPart(CGRect r, CGRect screen) {
        CGFloat x0 = std::max(r.origin.x, screen.origin.x), y0 = std::max(r.origin.y, screen.origin.y);
        CGFloat x1 = std::min(CGRectGetMaxX(r), CGRectGetMaxX(screen)),
                y1 = std::min(CGRectGetMaxY(r), CGRectGetMaxY(screen));
        return x1 > x0 && y1 > y0 ? CGRectMake(x0, y0, x1 - x0, y1 - y0) : CGRectZero;
    }

    CGPoint resolve(const Where& w) {
        const CGRect screen = UIScreen::mainScreen()->bounds();
        CGRect area = CGRectZero;
        if (UIView* v = targetView(w)) area = onScreenPart(v->presentationFrameOnScreen(), screen);
        if (w.target == Target::Alert) {
            auto alerts = uikit::alertsOnScreen();
            if (!alerts.empty() && !alerts.front().buttonFrames.empty())
                area = onScreenPart(alerts.front().buttonFrames.front(), screen);
        }
        if (area.size.width <= 0) area = screen;
        return {area.origin.x + area.size.width * w.fx / 1000.0, area.origin.y + area.size.height * w.fy / 1000.0};
    }

    // ---- Checks ----

    bool everythingClosed() const {
        return panelState() == PanelState::Closed && !uikit::touch::isTouching() && uikit::alertsOnScreen().empty() &&
               platform::pending() == 0;
    }

    void checkAfterStep() {
        const PanelState state = panelState();
        check(state != PanelState::Inconsistent,
              std::string("the controller's fields disagree: open ") + (isOpen() ? "YES" : "NO") + ", animating " +
                  (isAnimating() ? "YES" : "NO") + ", _window " + (field("_window") ? "present" : "null"));
        if (!isOpen() && !isAnimating()) {
            for (const std::string& name : viewFields())
                check(field(name) == nullptr, "the closed, idle controller still holds " + name);
            // A finger still down holds the view it touched, and the window with it, as the
            // platform's touches do; once it lifts the window must be gone.
            if (!uikit::touch::isTouching())
                for (UIWindow* w : uikit::windowsOnScreen())
                    check(w->windowLevel() != panelLevel_, "a window at the panel's level is on screen while closed");
        }
        if (everythingClosed()) checkLiveObjects();
    }

    void checkLiveObjects() {
        settleSwitcher();
        const int64_t running = int64_t(board_->runningApplications().size());
        // A torch left lit by a cancelled touch keeps its session until the next release.
        const int64_t session = field("_flashSession") ? 1 : 0;
        const int64_t expected = baseline_ + perApp_ * (running - baselineRunning_) + session;
        const int64_t live = rt::liveObjects();
        ++report_.leakChecks;
        if (live == expected) return;
        std::ostringstream os;
        os << live << " live objects where " << expected << " were expected (" << baseline_ << " at the start with "
           << baselineRunning_ << " apps running, " << running << " running now at " << perApp_ << " each"
           << (session ? ", a torch session held" : "") << "); by class, now against the start:";
        std::map<std::string, int64_t> before(baselineClasses_.begin(), baselineClasses_.end());
        for (const auto& [name, count] : rt::liveCountsByClass())
            if (count != before[name]) os << " " << name << " " << count << "/" << before[name];
        check(false, os.str());
    }

    // ---- Ending ----

    // Runs the clock until nothing is scheduled.
    void runOut() {
        for (int i = 0; i < 20 && platform::pending(); ++i) advance(5.0);
        check(platform::pending() == 0, "the clock never runs out of scheduled work");
    }

    void dismissAlerts() {
        for (int i = 0; i < 10; ++i) {
            auto alerts = uikit::alertsOnScreen();
            if (alerts.empty()) return;
            check(!alerts.front().buttonFrames.empty(), "an alert without buttons is on screen");
            CGRect b = alerts.front().buttonFrames.front();
            uikit::touch::tap({CGRectGetMidX(b), CGRectGetMidY(b)});
        }
        check(uikit::alertsOnScreen().empty(), "tapping its button does not dismiss the alert");
    }

    // Whatever the sequence, the fingers lift, the panel closes at once when asked, the clock runs
    // out, and nothing is left.
    void finish() {
        uikit::touch::release(true);
        runOut();
        check(send<BOOL>("dismissWithAnimation:", BOOL{NO}) == YES, "a dismissal without animation was refused");
        checkAfterStep();
        runOut();
        // The panel is above the alert window; with the panel gone the alert's button can be tapped.
        dismissAlerts();
        runOut();
        check(everythingClosed(), "the device is not idle at the end");
        checkAfterStep();
        shutdown();
    }

    Start start_;
    std::filesystem::path root_;
    Report& report_;
    SpringBoard* board_ = nullptr;
    SBMediaController* media_ = nullptr;
    SBAwayController* away_ = nullptr;
    SBAppSwitcherController* switcher_ = nullptr;
    std::vector<rt::Ref<NSMutableDictionary>> tracks_;
    int track_ = 0;
    bool fingerOnPanel_ = false;
    UIWindowLevel panelLevel_ = 0;
    int64_t perApp_ = 0;
    int64_t baseline_ = 0;
    int64_t baselineRunning_ = 0;
    std::vector<std::pair<std::string, int64_t>> baselineClasses_;
};

// ---- Running a case in a child process ----

struct Tally {
    int64_t cases = 0;
    int64_t steps = 0;
    int64_t leakChecks = 0;
    int64_t stepsIn[3] = {0, 0, 0};
    int64_t touchesOnPanel = 0;
    int64_t touchesOutlivingPanel = 0;
};
Tally& tally() {
    static Tally t;
    return t;
}

std::string readAll(int fd) {
    std::string out;
    lseek(fd, 0, SEEK_SET);
    char buffer[8192];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
    return out;
}

// The sanitizer's report in what the child printed, or the tail of the output when it holds none.
std::string sanitizerReport(const std::string& output) {
    const size_t start = output.find("==ERROR:") != std::string::npos ? output.rfind('\n', output.find("==ERROR:"))
                         : output.find("runtime error:") != std::string::npos
                             ? output.rfind('\n', output.find("runtime error:"))
                             : std::string::npos;
    std::string text = start == std::string::npos ? output.substr(output.size() > 4000 ? output.size() - 4000 : 0)
                                                   : output.substr(start + 1);
    constexpr size_t kLimit = 12000;
    if (text.size() > kLimit) text = text.substr(0, kLimit) + "\n...";
    return text;
}

void playIsolated(const Start& start, const std::vector<Step>& steps) {
    void* memory = mmap(nullptr, sizeof(Report), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) RC_FAIL("no shared memory for the child's report");
    auto* report = new (memory) Report{};
    report->step = -1;
    const int output = memfd_create("random-touch", 0);
    RC_ASSERT(output >= 0);
    // The parent owns the device root, so it goes even when the child dies.
    device::TemporaryRoot root;

    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        int code = 0;
        try {
            Player player(start, root.path(), *report);
            player.play(steps);
        } catch (const std::exception& e) {
            std::snprintf(report->message, sizeof report->message, "%s", e.what());
            code = 1;
        }
        _exit(code);
    }
    int status = 0;
    const bool waited = pid > 0 && waitpid(pid, &status, 0) == pid;
    const std::string printed = readAll(output);
    close(output);
    const Report result = *report;
    munmap(memory, sizeof(Report));
    RC_ASSERT(waited);

    Tally& t = tally();
    ++t.cases;
    t.steps += std::clamp<int64_t>(result.step, 0, int64_t(steps.size()));
    t.leakChecks += result.leakChecks;
    for (int i = 0; i < 3; ++i) t.stepsIn[i] += result.stepsIn[i];
    t.touchesOnPanel += result.touchesOnPanel;
    t.touchesOutlivingPanel += result.touchesOutlivingPanel;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;

    std::ostringstream why;
    if (result.step < 0) why << "while setting up";
    else if (size_t(result.step) < steps.size()) why << "at step " << result.step + 1 << " (" << steps[size_t(result.step)] << ")";
    else why << "after the last step";
    why << ": ";
    if (WIFEXITED(status) && result.message[0]) why << result.message;
    else if (WIFSIGNALED(status)) why << "the process died of signal " << WTERMSIG(status) << "\n" << sanitizerReport(printed);
    else why << "the process exited with " << WEXITSTATUS(status) << "\n" << sanitizerReport(printed);
    RC_FAIL(why.str());
}

// What RC_GTEST_PROP makes of a property, with a closing tally of what the cases (shrinking runs
// included) played, for long runs to report.
TEST(RandomTouch, AnySequenceLeavesNoPanelBehind) {
    const auto started = std::chrono::steady_clock::now();
    tally() = {};
    rc::detail::checkGTest([] {
        const Start start = *genStart();
        const auto steps = *rc::gen::container<std::vector<Step>>(genStep());
        playIsolated(start, steps);
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const Tally& t = tally();
    std::cout << "random touch: " << t.cases << " cases, " << t.steps << " steps (begun with the panel closed "
              << t.stepsIn[0] << ", animating " << t.stepsIn[1] << ", open " << t.stepsIn[2] << "), "
              << t.touchesOnPanel << " touches on the panel, " << t.touchesOutlivingPanel
              << " of them outliving it, " << t.leakChecks << " live-object checks, " << seconds << " s\n";
}

}  // namespace
