#pragma once
// SpringBoard's application object: the installed and running apps, the switcher's order, the front
// app and the backlight. It is the shared UIApplication of a booted device.

#include "runtime/Runtime.h"
#include "springboard/SBApplication.h"
#include "springboard/SBScreenViews.h"
#include "uikit/UIApplication.h"

#include <string>
#include <unordered_map>
#include <vector>

class SpringBoard : public UIApplication {
public:
    SpringBoard() = default;

    // The booted SpringBoard (the shared application), or null before a boot.
    static SpringBoard* shared();

    // Runtime (through UIApplication's methods): `_accessibilityFrontMostApplication`,
    // `nowPlayingApp` (rt::Object*(), an SBApplication or null); `currentBacklightLevel` (float(),
    // 0 to 1).
    rt::Object* _accessibilityFrontMostApplication() override;
    rt::Object* nowPlayingApp() override;
    float currentBacklightLevel() override;

    // Installs an app (or returns the one already installed under that identifier). An empty
    // display name takes the usual name of a well-known app, else one derived from the identifier.
    SBApplication* installApplication(const std::string& identifier, const std::string& displayName = {});
    SBApplication* applicationWithIdentifier(const std::string& identifier) const;
    std::vector<SBApplication*> installedApplications() const;

    // Running apps in the switcher's order: most recently used first.
    std::vector<SBApplication*> runningApplications() const;
    // Starts an app in the background (at the end of the switcher's order) without activating it.
    void launchInBackground(SBApplication* app);
    // Brings an app to the front: it starts if needed and moves to the head of the switcher's order;
    // logs "app.activated <id>".
    void activateApplication(SBApplication* app);
    // Quits a running app: it leaves the running list (and the front, when it was in front).
    void quitApplication(SBApplication* app);
    // The home screen comes to the front (no front app); logs "app.home".
    void showHomeScreen();
    SBApplication* frontApplication() const { return front_; }

    // Runtime: `clickedMenuButton` (void()), SpringBoard's handling of a press of the home button,
    // the first of these that applies: on the lock screen nothing happens; while the switcher's
    // close boxes show they go; while the switcher shows it goes and the front app resumes; with
    // an app in front, the app resigns (reason 1) and the home screen comes to the front.
    void clickedMenuButton();
    // Runtime: `handleMenuDoubleTap` (void()), a double press: shows the switcher, or hides it (the
    // front app resuming) when it shows. Nothing on the lock screen.
    void handleMenuDoubleTap();
    // The simulator's home button: sends the two above through the runtime, so what a library
    // installed in their place runs.
    void pressHomeButton();
    void doublePressHomeButton();

    void setBacklightLevel(float level) { backlight_ = level; }

    // Puts SpringBoard's own screen under every window: the home screen, the front app or the
    // lock screen, following what SpringBoard shows from then on.
    void installScreen();
    // Moves what SpringBoard shows (the app or the home screen with its icons) up by `height`
    // points, to make room for the switcher's bar below it; 0 puts it back.
    void liftScreen(CGFloat height);
    // SBAwayController's word on whether the lock screen shows.
    void setLockScreenShown(bool shown);

    static void registerMethods(rt::Class* cls);

private:
    void updateScreen();

    std::vector<rt::Ref<SBApplication>> installed_;
    // The switcher asks for apps by identifier once per icon; keep that lookup constant-time.
    std::unordered_map<std::string, SBApplication*> byIdentifier_;
    std::vector<SBApplication*> running_;
    SBApplication* front_ = nullptr;
    float backlight_ = 0.5f;
    rt::Ref<SBScreenView> screen_;
    bool lockScreenShown_ = false;
};

namespace sb {
// The usual display name of a well-known app identifier, or "" for others.
std::string wellKnownDisplayName(const std::string& identifier);
// The name used for an identifier without a well-known one: its last component, capitalised.
std::string derivedDisplayName(const std::string& identifier);
}  // namespace sb
