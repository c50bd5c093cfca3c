#pragma once
// SpringBoard's own windows: the home screen and the switcher. They are ordinary windows on screen
// that take touches; their class tells them apart from the windows of the libraries SpringBoard
// loads. Their levels lie below the normal level, so every other window is above them.

#include "uikit/UIWindow.h"

class SBWindow : public UIWindow {
    RT_OBJECT(SBWindow, UIWindow)
public:
    using UIWindow::UIWindow;
};

namespace sb {
inline constexpr UIWindowLevel kHomeScreenWindowLevel = UIWindowLevelNormal - 2;
// Above the home screen, whose icons it covers while the bar shows.
inline constexpr UIWindowLevel kSwitcherWindowLevel = UIWindowLevelNormal - 1;
}  // namespace sb
