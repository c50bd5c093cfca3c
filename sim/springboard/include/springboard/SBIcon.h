#pragma once
// Icons: what an icon view shows. An application icon belongs to one app.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

#include <string>

class SBApplication;

class SBIcon : public rt::Object {
public:
    // Runtime: `displayName` -> NSString (rt::Object*()).
    virtual rt::Object* displayName();
    virtual std::string name() const { return {}; }
    // The picture (a UIImage), or null.
    virtual rt::Object* image() const { return nullptr; }

    static void registerMethods(rt::Class* cls);
};

class SBApplicationIcon : public SBIcon {
public:
    SBApplicationIcon() = default;
    explicit SBApplicationIcon(SBApplication* app) : app_(app) {}

    SBApplication* application() const { return app_; }
    rt::Object* displayName() override;
    std::string name() const override;
    rt::Object* image() const override;

    // Runtime: `applicationBundleID` -> NSString (rt::Object*()).
    rt::Object* applicationBundleID();
    // Runtime (iOS 6): `launchFromViewSwitcher` (void()). Logs "app.launched" and brings the app to
    // the front through SBUIController.
    void launchFromViewSwitcher();

    // Runtime: `launch` (void()), the home screen's tap: the app comes to the front.
    void launch();

    static void registerMethods(rt::Class* cls, bool launchFromSwitcher);

private:
    SBApplication* app_ = nullptr;  // the app owns its icon
};
