/*
 * Keeps a per-boot registry of every window in the process, which one is key, and a counter that
 * stamps windows as they become visible. A new window starts hidden and registers itself, and its
 * destructor unregisters it and gives up key status. windowsOnScreen orders the visible windows by
 * level and then by when each was last shown. hitTestScreen walks that order from the top down.
 */
#include "uikit/UIWindow.h"

#include "platform/Process.h"

#include <algorithm>

namespace {

struct Screen {
    std::vector<UIWindow*> windows;  // every live window of this process; not owned
    UIWindow* key = nullptr;
    // Bumped on each hidden-to-visible transition, so a window shown later gets a larger stamp.
    uint64_t order = 0;
    rt::Ref<UIView> backdrop;  // drawn under every window

    Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    // Windows that outlive their process stay alive but are no longer on any screen.
    ~Screen() {
        for (UIWindow* w : windows) w->setHidden(YES);
    }
};
platform::PerBoot<Screen> perBoot;
Screen& screen() { return *perBoot; }

}  // namespace

UIWindow::UIWindow() {
    hidden_ = YES;
    // Starting hidden makes the first setHidden(NO) count as a transition and stamp the window.
    screen().windows.push_back(this);
}

UIWindow::UIWindow(CGRect frame) : UIWindow() { setFrame(frame); }

UIWindow::~UIWindow() {
    Screen& s = screen();
    s.windows.erase(std::remove(s.windows.begin(), s.windows.end(), this), s.windows.end());
    if (s.key == this) s.key = nullptr;
}

void UIWindow::setWindowLevel(UIWindowLevel level) { level_ = level; }

void UIWindow::setHidden(BOOL hidden) {
    // Stamps only on a real hidden-to-shown change, so showing an already visible window keeps its
    // place. Example: A shown gets 1 and B gets 2; hiding and reshowing A gives it 3, so A now
    // sorts above B at an equal level.
    if (hidden_ && !hidden) order_ = ++screen().order;
    UIView::setHidden(hidden);
    // A hidden window cannot stay key, so keyWindow() then returns null until another window is
    // made key.
    if (hidden && screen().key == this) screen().key = nullptr;
}

void UIWindow::makeKeyAndVisible() {
    setHidden(NO);
    makeKeyWindow();
}

void UIWindow::makeKeyWindow() { screen().key = this; }

BOOL UIWindow::isKeyWindow() const { return screen().key == this; }

UIView* UIWindow::hitTest(CGPoint point) {
    if (hidden_) return nullptr;
    return UIView::hitTest(point);
}

namespace uikit {

std::vector<UIWindow*> windowsOnScreen() {
    std::vector<UIWindow*> out;
    for (UIWindow* w : screen().windows)
        if (!w->isHidden()) out.push_back(w);
    // Lowest level first and, within a level, earliest shown first, so the last element is the
    // topmost window.
    std::stable_sort(out.begin(), out.end(), [](UIWindow* a, UIWindow* b) {
        if (a->windowLevel() != b->windowLevel()) return a->windowLevel() < b->windowLevel();
        return a->visibleOrder() < b->visibleOrder();
    });
    return out;
}

UIWindow* keyWindow() { return screen().key; }

UIView* hitTestScreen(CGPoint p) {
    auto windows = windowsOnScreen();
    // Walks from the topmost window down, and the first window that returns a hit wins.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        UIWindow* w = *it;
        // Maps the screen point into the window's own coordinates by inverting its presentation
        // transform.
        CGPoint local = CGPointApplyAffineTransform(p, CGAffineTransformInvert(w->presentationToSuperview()));
        if (UIView* hit = w->hitTest(local)) return hit;
    }
    return nullptr;
}

void setScreenBackdrop(UIView* view) { screen().backdrop = view; }

UIView* screenBackdrop() { return screen().backdrop.get(); }

}  // namespace uikit
