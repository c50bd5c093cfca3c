/*
 * Models an installed application and its home-screen icon, and registers their behaviour with the
 * runtime under selector names. An SBApplication keeps its identifier and display name both as C++
 * strings and as NSString objects made once at construction. It records whether it has resigned
 * and holds a reference to its application icon. SBApplicationIcon answers name, image and
 * identifier queries from its app, returning null or an empty string when it has none. It launches
 * by asking the shared SpringBoard to activate that app.
 */
#include "springboard/SBApplication.h"

#include "foundation/NSString.h"
#include "platform/EventLog.h"
#include "springboard/Classes.h"
#include "springboard/SBControllers.h"
#include "springboard/SBIcon.h"
#include "springboard/SpringBoard.h"

SBApplication::SBApplication(std::string identifier, std::string displayName)
    : identifier_(std::move(identifier)), displayName_(std::move(displayName)) {
    // The NSString copies are built once here, so displayIdentifier and displayName hand back the
    // same objects on every call.
    identifierString_ = rt::make<NSString>(identifier_);
    nameString_ = rt::make<NSString>(displayName_);
}

// Returns a raw pointer whose object the application keeps alive through identifierString_;
// callers must not hold it past the application's life.
rt::Object* SBApplication::displayIdentifier() { return identifierString_.get(); }
rt::Object* SBApplication::displayName() { return nameString_.get(); }

void SBApplication::notifyResignActiveForReason(int reason) {
    // Only flips resigned_ and logs; the reason code goes into the log text as a number and
    // changes nothing else.
    resigned_ = true;
    platform::logEvent("app.resign", identifier_ + " reason " + std::to_string(reason));
}

void SBApplication::notifyResumeActiveForReason(int reason) {
    resigned_ = false;
    platform::logEvent("app.resume", identifier_ + " reason " + std::to_string(reason));
}

SBApplicationIcon* SBApplication::icon() const { return icon_.get(); }
void SBApplication::setIcon(rt::Ref<SBApplicationIcon> icon) { icon_ = std::move(icon); }

void SBApplication::registerMethods(rt::Class* cls) {
    rt::addMethod<&SBApplication::displayIdentifier>(cls, "displayIdentifier");
    rt::addMethod<&SBApplication::displayName>(cls, "displayName");
    // Selectors ending in a colon take the single int reason argument.
    rt::addMethod<&SBApplication::notifyResignActiveForReason>(cls, "notifyResignActiveForReason:");
    rt::addMethod<&SBApplication::notifyResumeActiveForReason>(cls, "notifyResumeActiveForReason:");
}

// ---- Icons ----

rt::Object* SBIcon::displayName() { return nullptr; }

void SBIcon::registerMethods(rt::Class* cls) {
    // Dispatches to the C++ override, so an application icon answers with its app's name.
    rt::addMethod(cls, "displayName", +[](rt::Object* self, rt::SEL) -> rt::Object* {
        return static_cast<SBIcon*>(self)->displayName();
    });
}

// Each forwarder falls back to null or an empty string when the icon has no application.
rt::Object* SBApplicationIcon::displayName() { return app_ ? app_->displayName() : nullptr; }
std::string SBApplicationIcon::name() const { return app_ ? app_->name() : std::string(); }
rt::Object* SBApplicationIcon::image() const { return app_ ? app_->iconImage() : nullptr; }
rt::Object* SBApplicationIcon::applicationBundleID() { return app_ ? app_->displayIdentifier() : nullptr; }

// Logs the launch even when there is no shared SpringBoard to activate the app, unlike launch(),
// which logs nothing.
void SBApplicationIcon::launchFromViewSwitcher() {
    if (!app_) return;
    platform::logEvent("app.launched", app_->identifier());
    if (SpringBoard* board = SpringBoard::shared()) board->activateApplication(app_);
}

void SBApplicationIcon::launch() {
    SpringBoard* board = SpringBoard::shared();
    if (app_ && board) board->activateApplication(app_);
}

void SBApplicationIcon::registerMethods(rt::Class* cls, bool launchFromSwitcher) {
    rt::addMethod<&SBApplicationIcon::applicationBundleID>(cls, "applicationBundleID");
    rt::addMethod<&SBApplicationIcon::launch>(cls, "launch");
    // launchFromViewSwitcher is registered only on request, so a class set up without it does not
    // answer that selector at all.
    if (launchFromSwitcher) rt::addMethod<&SBApplicationIcon::launchFromViewSwitcher>(cls, "launchFromViewSwitcher");
}
