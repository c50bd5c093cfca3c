/*
 * Keeps the simulated home screen's record of apps: installing each with a display name and icon
 * picture, tracking which run and which is in front, and rebuilding the screen view's state after
 * every change that shows. installApplication fills installed_, which owns the apps in install
 * order, and byIdentifier_, a raw-pointer index into it. running_ lists apps most recently
 * activated first, and front_ is the app in front or null for the home screen. updateScreen does
 * nothing until installScreen has made the screen view.
 */
#include "springboard/SpringBoard.h"

#include "platform/EventLog.h"
#include "springboard/Artwork.h"
#include "springboard/Classes.h"
#include "springboard/SBAppSwitcherController.h"
#include "springboard/SBControllers.h"
#include "springboard/SBIcon.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace sb {

// Gives the fixed display name of a few known identifiers, or an empty string for any other so the
// caller can fall through to another source.
std::string wellKnownDisplayName(const std::string& identifier) {
    static const std::map<std::string, std::string> names = {
        {"com.apple.mobilesafari", "Safari"},     {"com.apple.MobileSMS", "Messages"},
        {"com.apple.mobilemail", "Mail"},         {"com.apple.mobilephone", "Phone"},
        {"com.apple.Music", "Music"},             {"com.apple.mobileipod", "Music"},
        {"com.apple.mobileslideshow", "Photos"},  {"com.apple.Maps", "Maps"},
        {"com.apple.weather", "Weather"},         {"com.apple.mobilenotes", "Notes"},
        {"com.apple.mobilecal", "Calendar"},      {"com.apple.camera", "Camera"},
        {"com.apple.Preferences", "Settings"},    {"com.apple.AppStore", "App Store"},
        {"com.apple.newsstand", "Newsstand"},
    };
    auto it = names.find(identifier);
    return it == names.end() ? std::string() : it->second;
}

std::string derivedDisplayName(const std::string& identifier) {
    // Keeps the text after the last dot, so "org.example.notes" gives "notes"; an identifier
    // without a dot is kept whole.
    std::string last = identifier.substr(identifier.find_last_of('.') == std::string::npos
                                             ? 0
                                             : identifier.find_last_of('.') + 1);
    // A trailing dot leaves nothing, so the whole identifier is used: "foo." becomes "Foo." after
    // the next line.
    if (last.empty()) last = identifier;
    // Only the first character is upper-cased, passed as unsigned char so toupper gets a valid
    // value; an empty identifier stays empty.
    if (!last.empty()) last[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(last[0])));
    return last;
}

}  // namespace sb

SpringBoard* SpringBoard::shared() { return rt::cast<SpringBoard>(UIApplication::sharedApplication()); }

rt::Object* SpringBoard::_accessibilityFrontMostApplication() { return front_; }

rt::Object* SpringBoard::nowPlayingApp() {
    SBMediaController* media = SBMediaController::sharedInstance();
    // Null when this boot has no media controller.
    return media ? media->nowPlayingApplication() : nullptr;
}

float SpringBoard::currentBacklightLevel() { return backlight_; }

SBApplication* SpringBoard::installApplication(const std::string& identifier, const std::string& displayName) {
    // A repeated identifier returns the first app unchanged and ignores the new display name.
    if (SBApplication* existing = applicationWithIdentifier(identifier)) return existing;
    std::string name = displayName;
    // The name comes from the caller, else the known table, else the identifier's last part.
    if (name.empty()) name = sb::wellKnownDisplayName(identifier);
    if (name.empty()) name = sb::derivedDisplayName(identifier);
    rt::Ref<SBApplication> app = sb::makeInstance<SBApplication>("SBApplication", identifier, name);
    // When no app can be made, nothing is recorded and null is returned.
    if (!app) return nullptr;
    app->setIcon(sb::makeInstance<SBApplicationIcon>("SBApplicationIcon", app.get()));
    // Icons are 57 points square, so at scale 2 the drawn icon is 114 pixels.
    const CGFloat scale = UIScreen::mainScreen()->scale();
    rt::Ref<UIImage> picture = UIImage::imageWithContentsOfFile(
        "/System/Library/CoreServices/SpringBoard.app/AppIcons/" + identifier + ".png");
    // A PNG named after the identifier in the AppIcons folder wins; otherwise an icon is drawn
    // from the identifier.
    if (!picture) picture = sb::artwork::toImage(sb::artwork::appIcon(identifier, int(57 * scale)), scale, "drawn:" + identifier);
    app->setIconImage(std::move(picture));
    installed_.push_back(app);
    byIdentifier_[identifier] = app.get();
    updateScreen();
    return app.get();
}

SBApplication* SpringBoard::applicationWithIdentifier(const std::string& identifier) const {
    auto it = byIdentifier_.find(identifier);
    return it == byIdentifier_.end() ? nullptr : it->second;
}

std::vector<SBApplication*> SpringBoard::installedApplications() const {
    std::vector<SBApplication*> out;
    for (const auto& app : installed_) out.push_back(app.get());
    return out;
}

std::vector<SBApplication*> SpringBoard::runningApplications() const { return running_; }

void SpringBoard::launchInBackground(SBApplication* app) {
    // A background launch goes to the end of running_; an app already running keeps its place.
    if (!app || app->isRunning()) return;
    app->setRunning(true);
    running_.push_back(app);
}

void SpringBoard::activateApplication(SBApplication* app) {
    if (!app) return;
    // Removing then inserting at the front keeps each app once, most recently activated first.
    running_.erase(std::remove(running_.begin(), running_.end(), app), running_.end());
    running_.insert(running_.begin(), app);
    app->setRunning(true);
    front_ = app;
    updateScreen();
    platform::logEvent("app.activated", app->identifier());
}

void SpringBoard::quitApplication(SBApplication* app) {
    if (!app || !app->isRunning()) return;
    app->setRunning(false);
    running_.erase(std::remove(running_.begin(), running_.end(), app), running_.end());
    // Quitting a background app changes nothing on screen; only quitting the front app returns to
    // the home screen.
    if (front_ == app) {
        front_ = nullptr;
        updateScreen();
    }
}

void SpringBoard::showHomeScreen() {
    front_ = nullptr;
    updateScreen();
    platform::logEvent("app.home", "");
}

// ---- The screen ----

void SpringBoard::installScreen() {
    // The view is made once at the main screen's bounds; later calls reuse it but set the backdrop
    // and redraw again.
    if (!screen_) screen_ = rt::make<SBScreenView>(UIScreen::mainScreen()->bounds());
    uikit::setScreenBackdrop(screen_.get());
    updateScreen();
}

void SpringBoard::setLockScreenShown(bool shown) {
    lockScreenShown_ = shown;
    updateScreen();
}

void SpringBoard::updateScreen() {
    if (!screen_) return;
    auto tile = [](const SBApplication* a) {
        return sb::AppTile{a->name(), a->identifier(), rt::cast<UIImage>(a->iconImage())};
    };
    sb::ScreenState state;
    state.carrier = "Tandro";  // the simulated device's network
    // The dock holds the first four of these that are installed; the home screen the others.
    static const char* const dockIds[] = {"com.apple.mobilephone", "com.apple.mobilemail", "com.apple.mobilesafari",
                                          "com.apple.Music", "com.apple.mobileipod"};
    std::set<std::string> inDock;
    for (const char* id : dockIds) {
        // At most four dock slots, filled in dockIds order; with all five installed, the last
        // Music identifier misses the dock and goes to the home page.
        if (state.dockApps.size() == 4) break;
        if (SBApplication* a = applicationWithIdentifier(id)) {
            state.dockApps.push_back(tile(a));
            inDock.insert(id);
        }
    }
    // The home page takes the other apps in install order and stops at the view's capacity, so
    // later installs do not show.
    const size_t capacity = screen_->homePageCapacity();
    for (const auto& app : installed_) {
        if (state.homeApps.size() == capacity) break;
        if (!inDock.count(app->identifier())) state.homeApps.push_back(tile(app.get()));
    }
    if (front_) {
        state.hasFrontApp = true;
        state.frontApp = tile(front_);
    }
    state.locked = lockScreenShown_;
    screen_->show(std::move(state));
}

void SpringBoard::registerMethods(rt::Class*) {
    // The three queries are UIApplication's methods, answered by this class's overrides.
}
