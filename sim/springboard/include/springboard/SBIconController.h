#pragma once
// The home screen: the first page of installed apps' icons in a grid and up to four in the dock,
// as icon views in a window of SpringBoard's own, below every other window. The window shows while
// the home screen does (no app in front, the device unlocked); a tap on an icon launches its app.

#include "runtime/Runtime.h"
#include "springboard/SBIconView.h"
#include "springboard/SBWindow.h"

#include <string>
#include <vector>

// The grid of one page of the home screen, and the dock's row.
class SBIconListView : public UIView {
    RT_OBJECT(SBIconListView, UIView)
public:
    using UIView::UIView;
};

class SBDockIconListView : public SBIconListView {
    RT_OBJECT(SBDockIconListView, SBIconListView)
public:
    using SBIconListView::SBIconListView;
};

namespace sb {
// Where the home screen puts its icons on a screen of a size: the same grid whatever shows it.
struct HomeScreenLayout {
    HomeScreenLayout(CGFloat width, CGFloat height);
    // The picture's side; its left edge and top of grid slot `i` (row after row), and of dock
    // slot `i`.
    CGFloat side;
    CGPoint slot(size_t i) const;
    CGPoint dockSlot(size_t i) const;
    size_t capacity() const { return size_t(rows * columns); }
    CGFloat dockHeight;
    CGFloat width, height;
    int columns = 4, rows = 1;
    CGFloat pitchX, pitchY, top, left;
};
}  // namespace sb

class SBIconController : public rt::Object {
public:
    // Runtime class method: `sharedInstance` (rt::Object*()); null when the boot has no such class.
    static SBIconController* sharedInstance();

    // Runtime: `iconTapped:` (void(rt::Object* icon view)), the home screen's icons' tap: sends the
    // icon `launch` through the runtime.
    void iconTapped(rt::Object* iconView);

    // Lays out icon views for SpringBoard's installed apps: the dock takes the first four of the
    // usual dock apps that are installed, the page the others in install order, as many as fit.
    void reloadIcons();
    // Shows the window while the home screen shows, hides it otherwise.
    void updateVisibility();

    SBWindow* window() const { return window_.get(); }
    bool isShown() const { return window_ && !window_->isHidden(); }
    SBIconListView* listView() const { return list_.get(); }
    SBDockIconListView* dockView() const { return dock_.get(); }
    // The home screen's icon view of an app (grid or dock), or null.
    SBIconView* iconViewForIdentifier(const std::string& identifier) const;

    static void registerMethods(rt::Class* cls);

private:
    void makeWindow();

    rt::Ref<SBWindow> window_;
    rt::Ref<SBIconListView> list_;
    rt::Ref<SBDockIconListView> dock_;
    std::vector<rt::Ref<SBIconView>> icons_;
};
