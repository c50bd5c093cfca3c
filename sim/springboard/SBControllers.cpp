/*
 * Implements SpringBoard's shared controllers for locking, bringing apps forward, media,
 * brightness and rotation lock. Each is fetched through sb::shared under its class name and
 * registered with its selectors. Every state change is recorded through platform::logEvent.
 * pressLockButton, unlock and changeNowPlayingInfo send their work as runtime messages rather than
 * calling the C++ method, so whatever is registered under that selector runs. They hold a
 * reference to themselves while the message is sent.
 */
#include "springboard/SBControllers.h"

#include "foundation/NSDictionary.h"
#include "foundation/NSString.h"
#include "platform/EventLog.h"
#include "springboard/Classes.h"
#include "springboard/SBApplication.h"
#include "springboard/SpringBoard.h"
#include "uikit/UIScreen.h"

#include <algorithm>
#include <cstdio>

namespace {

// Formats with three decimals, for example 0.5 becomes "0.500"; the callers pass values already
// clamped to 0 to 1, well within the buffer.
std::string threeDecimals(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

}  // namespace

// ---- Lock screen ----

SBAwayController* SBAwayController::sharedAwayController() {
    return sb::shared<SBAwayController>("SBAwayController");
}

void SBAwayController::lock() {
    setLocked(true);
    platform::logEvent("device.locked", "");
}

void SBAwayController::_sendToDeviceLockOwnerDeviceUnlockSucceeded() {
    setLocked(false);
    platform::logEvent("device.unlocked", "");
}

void SBAwayController::setLocked(bool locked) {
    locked_ = locked;
    // Keeps the SpringBoard's lock screen in step with the flag; without a board only the flag
    // changes.
    if (SpringBoard* board = SpringBoard::shared()) board->setLockScreenShown(locked);
}

void SBAwayController::pressLockButton() {
    static const rt::Message<void()> lockMessage("lock");
    // Holds this controller alive while the message runs, in case its handler drops the last other
    // reference.
    rt::Ref<SBAwayController> keepAlive(this);
    lockMessage(this);
}

void SBAwayController::unlock() {
    static const rt::Message<void()> succeeded("_sendToDeviceLockOwnerDeviceUnlockSucceeded");
    rt::Ref<SBAwayController> keepAlive(this);
    succeeded(this);
}

void SBAwayController::registerMethods(rt::Class* cls) {
    rt::addClassMethod(cls, "sharedAwayController", +[](rt::Class*, rt::SEL) -> rt::Object* {
        return SBAwayController::sharedAwayController();
    });
    rt::addMethod<&SBAwayController::lock>(cls, "lock");
    rt::addMethod<&SBAwayController::_sendToDeviceLockOwnerDeviceUnlockSucceeded>(
        cls, "_sendToDeviceLockOwnerDeviceUnlockSucceeded");
}

// ---- Bringing apps to the front ----

SBUIController* SBUIController::sharedInstance() { return sb::shared<SBUIController>("SBUIController"); }

void SBUIController::activateApplicationFromSwitcher(rt::Object* application) {
    auto* app = rt::cast<SBApplication>(application);
    SpringBoard* board = SpringBoard::shared();
    // Does nothing unless the object really is an SBApplication and a SpringBoard exists.
    if (app && board) board->activateApplication(app);
}

void SBUIController::registerMethods(rt::Class* cls) {
    rt::addClassMethod(cls, "sharedInstance", +[](rt::Class*, rt::SEL) -> rt::Object* {
        return SBUIController::sharedInstance();
    });
    rt::addMethod<&SBUIController::activateApplicationFromSwitcher>(cls, "activateApplicationFromSwitcher:");
}

// ---- Media ----

SBMediaController* SBMediaController::sharedInstance() {
    return sb::shared<SBMediaController>("SBMediaController");
}

rt::Object* SBMediaController::_nowPlayingInfo() { return info_.get(); }

void SBMediaController::setNowPlayingInfo(rt::Object* info) {
    // Whatever object is stored is returned by _nowPlayingInfo, even when it is not a dictionary.
    info_ = info;
    std::string detail = "(none)";
    if (auto* dict = rt::cast<NSDictionary>(info)) {
        auto* title = rt::cast<NSString>(dict->objectForKey("title"));
        // The log shows "(none)" for a non-dictionary, "(untitled)" for a dictionary without an
        // NSString title, and " +artwork" when artworkData is present.
        detail = title ? title->str() : std::string("(untitled)");
        if (dict->objectForKey("artworkData")) detail += " +artwork";
    }
    platform::logEvent("nowplaying.changed", detail);
}

void SBMediaController::changeNowPlayingInfo(rt::Object* info) {
    static const rt::Message<void(rt::Object*)> set("setNowPlayingInfo:");
    rt::Ref<SBMediaController> keepAlive(this);
    set(this, info);
}

void SBMediaController::togglePlayPause() {
    // player_ is dereferenced without a check, so it must be set before this is called.
    player_->playing = !player_->playing;
    platform::logEvent("media.playpause", player_->playing ? "playing" : "paused");
}

void SBMediaController::changeTrack(int delta) {
    track_ += delta;
    // A delta of zero is logged as next. The track counter is unbounded and can go below zero.
    platform::logEvent(delta >= 0 ? "media.next" : "media.previous", std::to_string(track_));
}

void SBMediaController::setVolume(float volume) {
    // Out-of-range input is clamped rather than refused: 1.4 is stored and logged as "1.000".
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    platform::logEvent("volume.set", threeDecimals(volume_));
}

void SBMediaController::registerMethods(rt::Class* cls) {
    rt::addClassMethod(cls, "sharedInstance", +[](rt::Class*, rt::SEL) -> rt::Object* {
        return SBMediaController::sharedInstance();
    });
    rt::addMethod<&SBMediaController::_nowPlayingInfo>(cls, "_nowPlayingInfo");
    rt::addMethod<&SBMediaController::setNowPlayingInfo>(cls, "setNowPlayingInfo:");
}

// ---- Brightness ----

SBBrightnessController* SBBrightnessController::sharedBrightnessController() {
    return sb::shared<SBBrightnessController>("SBBrightnessController");
}

void SBBrightnessController::_setBrightnessLevelShowHUD(float level, BOOL showHUD) {
    level_ = std::clamp(level, 0.0f, 1.0f);
    // Any BOOL value other than NO counts as showing the HUD.
    hud_ = showHUD != NO;
    // The clamped level goes to the screen first and then to the SpringBoard's backlight, and the
    // log records the clamped value.
    UIScreen::mainScreen()->setBrightness(level_);
    if (SpringBoard* board = SpringBoard::shared()) board->setBacklightLevel(level_);
    platform::logEvent("brightness.set", threeDecimals(level_) + " hud " + (hud_ ? "YES" : "NO"));
}

void SBBrightnessController::registerMethods(rt::Class* cls) {
    rt::addClassMethod(cls, "sharedBrightnessController", +[](rt::Class*, rt::SEL) -> rt::Object* {
        return SBBrightnessController::sharedBrightnessController();
    });
    rt::addMethod<&SBBrightnessController::_setBrightnessLevelShowHUD>(cls, "_setBrightnessLevel:showHUD:");
}

// ---- Rotation lock ----

SBOrientationLockManager* SBOrientationLockManager::sharedInstance() {
    return sb::shared<SBOrientationLockManager>("SBOrientationLockManager");
}

void SBOrientationLockManager::lock() {
    locked_ = true;
    platform::logEvent("orientation.lock", "");
}

void SBOrientationLockManager::unlock() {
    locked_ = false;
    platform::logEvent("orientation.unlock", "");
}

void SBOrientationLockManager::registerMethods(rt::Class* cls) {
    rt::addClassMethod(cls, "sharedInstance", +[](rt::Class*, rt::SEL) -> rt::Object* {
        return SBOrientationLockManager::sharedInstance();
    });
    // isLocked is exposed to the runtime, but the manager has no class-side setter; only lock and
    // unlock change the flag.
    rt::addMethod<&SBOrientationLockManager::isLocked>(cls, "isLocked");
    rt::addMethod<&SBOrientationLockManager::lock>(cls, "lock");
    rt::addMethod<&SBOrientationLockManager::unlock>(cls, "unlock");
}
