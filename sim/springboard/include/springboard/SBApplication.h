#pragma once
// An installed app as SpringBoard sees it: identifier, display name, icon picture, and whether it
// is running and active.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

#include <string>

class SBApplicationIcon;

class SBApplication : public rt::Object {
public:
    SBApplication() = default;
    SBApplication(std::string identifier, std::string displayName);

    const std::string& identifier() const { return identifier_; }
    const std::string& name() const { return displayName_; }

    // Runtime: `displayIdentifier`, `displayName` -> NSString (rt::Object*()).
    rt::Object* displayIdentifier();
    rt::Object* displayName();
    // Runtime: `notifyResignActiveForReason:` / `notifyResumeActiveForReason:` (void(int)). Logged
    // as "app.resign" / "app.resume" with "<id> reason <n>".
    void notifyResignActiveForReason(int reason);
    void notifyResumeActiveForReason(int reason);

    // Whether the app is paused by a resign it has not been resumed from.
    bool isResignedActive() const { return resigned_; }
    bool isRunning() const { return running_; }
    void setRunning(bool running) { running_ = running; }

    // The app's icon (made with the app; SBApplicationIcon of this boot, or null without that class).
    SBApplicationIcon* icon() const;
    void setIcon(rt::Ref<SBApplicationIcon> icon);
    // The icon picture (a UIImage), or null.
    rt::Object* iconImage() const { return iconImage_.get(); }
    void setIconImage(rt::Ref<rt::Object> image) { iconImage_ = std::move(image); }

    static void registerMethods(rt::Class* cls);

private:
    std::string identifier_;
    std::string displayName_;
    rt::Ref<rt::Object> identifierString_;
    rt::Ref<rt::Object> nameString_;
    rt::Ref<SBApplicationIcon> icon_;
    rt::Ref<rt::Object> iconImage_;
    bool running_ = false;
    bool resigned_ = false;
};
