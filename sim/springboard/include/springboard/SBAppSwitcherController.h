#pragma once
// The app switcher: the bar of running apps' icon views, the top app it leaves out, closing apps by
// their close boxes, and launching an app by a tap on its icon. A double press of the home button
// shows the bar at the bottom of the screen in a window of SpringBoard's own, where its icons take
// touches like any other view.

#include "runtime/Runtime.h"
#include "springboard/SBIconView.h"
#include "springboard/SBWindow.h"
#include "springboard/SystemVersion.h"

#include <string>
#include <vector>

class SBApplication;
class UIScrollView;

// The switcher's bottom bar: the running apps' icon views in pages of one screen width, in a
// scroll view that pages sideways. On iOS 6 it also hands out the icon of an app by its identifier.
class SBAppSwitcherBarView : public UIView {
public:
    SBAppSwitcherBarView();

    // Runtime: `_iconForDisplayIdentifier:` (rt::Object*(rt::Object* NSString)); null for an
    // identifier SpringBoard does not know.
    rt::Object* _iconForDisplayIdentifier(rt::Object* identifier);

    // Puts `views` into the bar, left to right, as many to a page as fit the bar's width; views
    // that were in the bar and are not among them leave it.
    void setIconViews(const std::vector<SBIconView*>& views);
    UIScrollView* scrollView() const { return scrollView_.get(); }
    void draw(cg::Context& context, CGRect bounds) const override;
    // The bar's height for icon views `iconHeight` high.
    static CGFloat heightForIconHeight(CGFloat iconHeight);

    static void registerMethods(rt::Class* cls);

private:
    rt::Ref<UIScrollView> scrollView_;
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
    // Runtime: `iconHandleLongPress:` (void(rt::Object* icon view)). SpringBoard's own handling: every
    // icon of the bar shows its close box; logged "switcher.closeboxes <id>".
    void iconHandleLongPress(rt::Object* iconView);
    // Runtime: `iconTapped:` (void(rt::Object* icon view)), the icon views' tap. iOS 6 sends the
    // icon `launchFromViewSwitcher`; iOS 5 sends the controller `applicationLaunched:` with the app.
    void iconTapped(rt::Object* iconView);
    // Runtime (iOS 5): `applicationLaunched:` (void(rt::Object* SBApplication)). Logs
    // "app.launched <id>" and brings the app to the front.
    void applicationLaunched(rt::Object* application);

    // Shows the bar at the bottom of the screen (the switcher of a double press of the home
    // button), with the front app as its top app: the front app resigns (reason 2) and the icons
    // are reloaded; logged "switcher.shown <n> apps". Does nothing while the bar shows.
    void showSwitcher();
    // Hides the bar; with `resumeFrontApp` the front app, paused while the bar showed, resumes
    // (reason 2). Logged "switcher.hidden". Does nothing while the bar is hidden.
    void dismissSwitcher(bool resumeFrontApp);
    bool isSwitcherShown() const { return window_ && !window_->isHidden(); }
    // Ends the close boxes' showing (every icon loses its close box); logged
    // "switcher.closeboxes.hidden". Does nothing when none show.
    void hideCloseBoxes();
    // The window that holds the bar and, above it, the area whose tap hides the switcher; made on
    // the first showing.
    SBWindow* window() const { return window_.get(); }

    // Action of the tap on the area above the bar ("_dismissAreaTapped:").
    void dismissAreaTapped(rt::Object* recognizer);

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
    void makeWindow();

    std::vector<rt::Ref<SBIconView>> views_;
    // The arrays last handed out, kept alive as the caller does not own them.
    rt::Ref<rt::Object> lastIconArray_;
    rt::Ref<rt::Object> lastIdentifierArray_;
    std::string topApp_;
    rt::Ref<SBAppSwitcherBarView> _bottomBar;
    rt::Ref<SBWindow> window_;
    rt::Ref<UIView> dismissArea_;
    bool closeBoxes_ = false;
    int reloads_ = 0;
};
