#pragma once
// SpringBoard's shared controllers: the lock screen, bringing apps to the front, media, brightness
// and the rotation lock. Each is a per-boot singleton; `sharedInstance` is null when the boot
// registered no such class.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

#include <memory>
#include <string>

class SBApplication;

// What the player is doing, shared with the views that show it (the lock screen's media
// controls), so they draw from what they hold and nothing asks the controller mid-drawing.
struct SBPlayerState {
    bool playing = false;
};

class SBAwayController : public rt::Object {
public:
    // Runtime class method: `sharedAwayController` (rt::Object*()); also as C++.
    static SBAwayController* sharedAwayController();

    // Runtime: `lock` (void()). SpringBoard's own: the device locks; logs "device.locked".
    void lock();
    // Runtime: `_sendToDeviceLockOwnerDeviceUnlockSucceeded` (void()). SpringBoard's own: the device
    // is unlocked; logs "device.unlocked".
    void _sendToDeviceLockOwnerDeviceUnlockSucceeded();

    // The simulator's lock button and unlock slider: they send the two methods above through the
    // runtime, so what a library installed in their place runs.
    void pressLockButton();
    void unlock();

    bool isLocked() const { return locked_; }

    static void registerMethods(rt::Class* cls);

private:
    void setLocked(bool locked);
    bool locked_ = false;
};

class SBUIController : public rt::Object {
public:
    static SBUIController* sharedInstance();
    // Runtime: `activateApplicationFromSwitcher:` (void(rt::Object* SBApplication)). The app comes
    // to the front; logs "app.activated <id>". Null does nothing.
    void activateApplicationFromSwitcher(rt::Object* application);

    static void registerMethods(rt::Class* cls);
};

class SBMediaController : public rt::Object {
public:
    static SBMediaController* sharedInstance();

    // Runtime: `_nowPlayingInfo` (rt::Object*(), an NSDictionary or null) and `setNowPlayingInfo:`
    // (void(rt::Object*)), which stores the dictionary and logs "nowplaying.changed <title>".
    rt::Object* _nowPlayingInfo();
    void setNowPlayingInfo(rt::Object* info);
    // The simulator's media change: sends `setNowPlayingInfo:` through the runtime.
    void changeNowPlayingInfo(rt::Object* info);

    // The app playing media, or null.
    SBApplication* nowPlayingApplication() const { return nowPlayingApp_; }
    void setNowPlayingApplication(SBApplication* app) { nowPlayingApp_ = app; }

    // The player, worked by the lock-screen media controls. Logged "media.playpause" ("playing" or
    // "paused"), "media.next", "media.previous".
    bool isPlaying() const { return player_->playing; }
    void setPlaying(bool playing) { player_->playing = playing; }
    std::shared_ptr<const SBPlayerState> playerState() const { return player_; }
    void togglePlayPause();
    void changeTrack(int delta);
    int trackIndex() const { return track_; }

    // The system volume, 0 to 1; setVolume logs "volume.set" ("0.500").
    float volume() const { return volume_; }
    void setVolume(float volume);

    static void registerMethods(rt::Class* cls);

private:
    rt::Ref<rt::Object> info_;
    SBApplication* nowPlayingApp_ = nullptr;
    std::shared_ptr<SBPlayerState> player_ = std::make_shared<SBPlayerState>();
    int track_ = 0;
    float volume_ = 0.5f;
};

class SBBrightnessController : public rt::Object {
public:
    // Runtime class method: `sharedBrightnessController` (rt::Object*()).
    static SBBrightnessController* sharedBrightnessController();
    // Runtime: `_setBrightnessLevel:showHUD:` (void(float, BOOL)). Sets the main screen's brightness
    // and SpringBoard's backlight level (clamped to 0..1); logs "brightness.set" ("0.500 hud YES").
    void _setBrightnessLevelShowHUD(float level, BOOL showHUD);

    float level() const { return level_; }
    bool hudShowing() const { return hud_; }

    static void registerMethods(rt::Class* cls);

private:
    float level_ = 0.5f;
    bool hud_ = false;
};

class SBOrientationLockManager : public rt::Object {
public:
    static SBOrientationLockManager* sharedInstance();
    // Runtime: `isLocked` (BOOL()), `lock`, `unlock` (void()); logged "orientation.lock" /
    // "orientation.unlock".
    BOOL isLocked() { return locked_ ? YES : NO; }
    void lock();
    void unlock();

    static void registerMethods(rt::Class* cls);

private:
    bool locked_ = false;
};
