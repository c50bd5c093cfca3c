#pragma once
// Windows and the screen list. The screen holds windows weakly: a window is on screen while it is
// visible and alive, and its last release takes it (and its views) off the screen.

#include "uikit/UIView.h"

#include <vector>

using UIWindowLevel = CGFloat;
constexpr UIWindowLevel UIWindowLevelNormal = 0;
constexpr UIWindowLevel UIWindowLevelAlert = 2000;
constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;

class UIWindow : public UIView {
    RT_OBJECT(UIWindow, UIView)
public:
    UIWindow();
    explicit UIWindow(CGRect frame);
    ~UIWindow() override;

    UIWindowLevel windowLevel() const { return level_; }
    void setWindowLevel(UIWindowLevel level);
    void makeKeyAndVisible();
    void makeKeyWindow();
    BOOL isKeyWindow() const;
    // Windows start hidden; makeKeyAndVisible shows them. Hiding a window takes it off screen;
    // showing it again puts it back on top of its level.
    BOOL isVisible() const { return !hidden_; }
    void setHidden(BOOL hidden) override;
    UIView* hitTest(CGPoint point) override;

    // Order in which windows at the same level were made visible (later is higher).
    uint64_t visibleOrder() const { return order_; }

private:
    UIWindowLevel level_ = UIWindowLevelNormal;
    uint64_t order_ = 0;
};

namespace uikit {
// The windows on screen, bottom to top (by level, ties by the order they were made visible).
std::vector<UIWindow*> windowsOnScreen();
UIWindow* keyWindow();
// The view a touch at `screenPoint` goes to: hit-testing from the top window down; null if none.
UIView* hitTestScreen(CGPoint screenPoint);
// What the screen shows under every window: the system's own screen (SpringBoard installs its home
// and lock screens here). It is drawn like a window below all others but is none: it is not among
// the windows on screen and takes no touches. Held until replaced or the process resets.
void setScreenBackdrop(UIView* view);
UIView* screenBackdrop();
}  // namespace uikit
