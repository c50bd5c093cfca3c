#include "springboard/SpringBoard.h"

#include "platform/EventLog.h"
#include "springboard/Artwork.h"
#include "springboard/Classes.h"
#include "springboard/SBAppSwitcherController.h"
#include "springboard/SBControllers.h"
#include "springboard/SBIcon.h"
#include "springboard/SBIconController.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace sb {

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
    std::string last = identifier.substr(identifier.find_last_of('.') == std::string::npos
                                             ? 0
                                             : identifier.find_last_of('.') + 1);
    if (last.empty()) last = identifier;
    if (!last.empty()) last[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(last[0])));
    return last;
}

}  // namespace sb

SpringBoard* SpringBoard::shared() { return rt::cast<SpringBoard>(UIApplication::sharedApplication()); }

rt::Object* SpringBoard::_accessibilityFrontMostApplication() { return front_; }

rt::Object* SpringBoard::nowPlayingApp() {
    SBMediaController* media = SBMediaController::sharedInstance();
    return media ? media->nowPlayingApplication() : nullptr;
}

float SpringBoard::currentBacklightLevel() { return backlight_; }

SBApplication* SpringBoard::installApplication(const std::string& identifier, const std::string& displayName) {
    if (SBApplication* existing = applicationWithIdentifier(identifier)) return existing;
    std::string name = displayName;
    if (name.empty()) name = sb::wellKnownDisplayName(identifier);
    if (name.empty()) name = sb::derivedDisplayName(identifier);
    rt::Ref<SBApplication> app = sb::makeInstance<SBApplication>("SBApplication", identifier, name);
    if (!app) return nullptr;
    app->setIcon(sb::makeInstance<SBApplicationIcon>("SBApplicationIcon", app.get()));
    const CGFloat scale = UIScreen::mainScreen()->scale();
    rt::Ref<UIImage> picture = UIImage::imageWithContentsOfFile(
        "/System/Library/CoreServices/SpringBoard.app/AppIcons/" + identifier + ".png");
    if (!picture) picture = sb::artwork::toImage(sb::artwork::appIcon(identifier, int(57 * scale)), scale, "drawn:" + identifier);
    app->setIconImage(std::move(picture));
    installed_.push_back(app);
    byIdentifier_[identifier] = app.get();
    if (auto* home = SBIconController::sharedInstance()) home->reloadIcons();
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
    if (!app || app->isRunning()) return;
    app->setRunning(true);
    running_.push_back(app);
}

void SpringBoard::activateApplication(SBApplication* app) {
    if (!app) return;
    // An app launched from the switcher takes the screen, and the bar goes with the app it lifted.
    if (auto* switcher = SBAppSwitcherController::sharedInstance()) switcher->dismissSwitcher(false);
    running_.erase(std::remove(running_.begin(), running_.end(), app), running_.end());
    running_.insert(running_.begin(), app);
    app->setRunning(true);
    front_ = app;
    updateScreen();
    platform::logEvent("app.activated", app->identifier());
    if (auto* home = SBIconController::sharedInstance()) home->updateVisibility();
}

void SpringBoard::quitApplication(SBApplication* app) {
    if (!app || !app->isRunning()) return;
    app->setRunning(false);
    running_.erase(std::remove(running_.begin(), running_.end(), app), running_.end());
    if (front_ == app) {
        front_ = nullptr;
        updateScreen();
    }
    if (auto* home = SBIconController::sharedInstance()) home->updateVisibility();
}

void SpringBoard::showHomeScreen() {
    front_ = nullptr;
    updateScreen();
    platform::logEvent("app.home", "");
    if (auto* home = SBIconController::sharedInstance()) home->updateVisibility();
}

// ---- The screen ----

void SpringBoard::installScreen() {
    if (!screen_) screen_ = rt::make<SBScreenView>(UIScreen::mainScreen()->bounds());
    uikit::setScreenBackdrop(screen_.get());
    updateScreen();
}

void SpringBoard::liftScreen(CGFloat height) {
    const CGAffineTransform lift = CGAffineTransformMakeTranslation(0, -height);
    if (screen_) screen_->setTransform(lift);
    if (SBIconController* home = SBIconController::sharedInstance(); home && home->window())
        home->window()->setTransform(lift);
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
    if (front_) {
        state.hasFrontApp = true;
        state.frontApp = tile(front_);
    }
    state.locked = lockScreenShown_;
    screen_->show(std::move(state));
}

// ---- The home button ----

namespace {
// Why the front app pauses when the home button sends it away.
constexpr int kHomeButtonReason = 1;

bool onLockScreen() {
    SBAwayController* away = SBAwayController::sharedAwayController();
    return away && away->isLocked();
}
}  // namespace

void SpringBoard::clickedMenuButton() {
    if (onLockScreen()) return;
    rt::Ref<SpringBoard> keepAlive(this);
    if (SBAppSwitcherController* switcher = SBAppSwitcherController::sharedInstance()) {
        if (switcher->showsCloseBoxes() && switcher->isSwitcherShown()) {
            switcher->hideCloseBoxes();
            return;
        }
        if (switcher->isSwitcherShown()) {
            switcher->dismissSwitcher(true);
            return;
        }
    }
    if (!front_) return;
    static const rt::Message<void(int)> resign("notifyResignActiveForReason:");
    resign(front_, kHomeButtonReason);
    showHomeScreen();
}

void SpringBoard::handleMenuDoubleTap() {
    if (onLockScreen()) return;
    SBAppSwitcherController* switcher = SBAppSwitcherController::sharedInstance();
    if (!switcher) return;
    rt::Ref<SpringBoard> keepAlive(this);
    if (switcher->isSwitcherShown()) switcher->dismissSwitcher(true);
    else switcher->showSwitcher();
}

void SpringBoard::pressHomeButton() {
    static const rt::Message<void()> clicked("clickedMenuButton");
    rt::Ref<SpringBoard> keepAlive(this);
    clicked(this);
}

void SpringBoard::doublePressHomeButton() {
    static const rt::Message<void()> doubleTap("handleMenuDoubleTap");
    rt::Ref<SpringBoard> keepAlive(this);
    doubleTap(this);
}

void SpringBoard::registerMethods(rt::Class* cls) {
    // The three queries are UIApplication's methods, answered by this class's overrides.
    rt::addMethod<&SpringBoard::clickedMenuButton>(cls, "clickedMenuButton");
    rt::addMethod<&SpringBoard::handleMenuDoubleTap>(cls, "handleMenuDoubleTap");
}
