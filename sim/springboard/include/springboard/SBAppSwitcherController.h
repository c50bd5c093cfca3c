#pragma once
// The app switcher: the bar of running apps' icon views, the top app it leaves out, closing apps by
// their close boxes, and launching an app by a tap on its icon.

#include "runtime/Runtime.h"
#include "springboard/SBIconView.h"
#include "springboard/SystemVersion.h"

#include <string>
#include <vector>

class SBApplication;

// The switcher's bottom bar (iOS 6): hands out the icon of an app by its identifier.
class SBAppSwitcherBarView : public rt::Object {
public:
    // Runtime: `_iconForDisplayIdentifier:` (rt::Object*(rt::Object* NSString)); null for an
    // identifier SpringBoard does not know.
    rt::Object* _iconForDisplayIdentifier(rt::Object* identifier);

    static void registerMethods(rt::Class* cls);
};

class SBAppSwitcherController : public rt::Object {
public:
    SBAppSwitcherController();

    // Runtime class method: `sharedInstance` (rt::Object*()). Null when this boot has no such class.
    static SBAppSwitcherController* sharedInstance();

    // Runtime: `_reloadIconViewsAndShowFirstPage:` (void(BOOL)). Rebuilds the icon views of the
    // running apps except the top app, laid out left to right; logged "switcher.reload".
    void _reloadIconViewsAndShowFirstPage(BOOL showFirstPage);
    // Runtime: `setTopAppDisplayID:` (void(rt::Object* NSString or null)).
    void setTopAppDisplayID(rt::Object* identifier);
    // Runtime (iOS 5): `_applicationIconsExceptTopApp` (rt::Object*(), an NSArray of icon views). The
    // array is deliberately not in bar order; the views' frames run left to right.
    rt::Object* _applicationIconsExceptTopApp();
    // Runtime (iOS 6): `_bundleIdentifiersForViewDisplay` (rt::Object*(), NSArray of NSString).
    rt::Object* _bundleIdentifiersForViewDisplay();
    // Runtime: `iconCloseBoxTapped:` (void(rt::Object* icon view)). Quits the view's app; logs
    // "app.closed <id>". A view without an application icon does nothing.
    void iconCloseBoxTapped(rt::Object* iconView);
    // Runtime: `iconHandleLongPress:` (void(rt::Object* icon view)). SpringBoard's own handling: the
    // close boxes appear; logged "switcher.closeboxes <id>".
    void iconHandleLongPress(rt::Object* iconView);
    // Runtime: `iconTapped:` (void(rt::Object* icon view)), the icon views' tap. iOS 6 sends the
    // icon `launchFromViewSwitcher`; iOS 5 sends the controller `applicationLaunched:` with the app.
    void iconTapped(rt::Object* iconView);
    // Runtime (iOS 5): `applicationLaunched:` (void(rt::Object* SBApplication)). Logs
    // "app.launched <id>" and brings the app to the front.
    void applicationLaunched(rt::Object* application);

    // C++ views of the switcher.
    const std::string& topAppDisplayID() const { return topApp_; }
    // Every running app's icon view, in the switcher's order; the top app's is hidden, the others
    // are laid out left to right in that order.
    const std::vector<rt::Ref<SBIconView>>& iconViews() const { return views_; }
    SBIconView* iconViewForIdentifier(const std::string& identifier) const;
    bool showsCloseBoxes() const { return closeBoxes_; }
    int reloadCount() const { return reloads_; }
    // The bottom bar; read by the system through the "_bottomBar" instance variable (iOS 6).
    SBAppSwitcherBarView* bottomBar() const { return _bottomBar.get(); }

    static void registerMethods(rt::Class* cls, sb::Era era);

private:
    // The views shown in the bar: every running app's but the top app's.
    std::vector<SBIconView*> displayedViews() const;
    void layoutBar();

    std::vector<rt::Ref<SBIconView>> views_;
    // The arrays last handed out, kept alive as the caller does not own them.
    rt::Ref<rt::Object> lastIconArray_;
    rt::Ref<rt::Object> lastIdentifierArray_;
    std::string topApp_;
    rt::Ref<SBAppSwitcherBarView> _bottomBar;
    bool closeBoxes_ = false;
    int reloads_ = 0;
};
