#pragma once
// What a test of SpringBoard's own screens asks most: which app is in front, and where a finger
// must go to touch a view as it is drawn now.

#include "springboard/SBApplication.h"
#include "springboard/SpringBoard.h"
#include "uikit/UIView.h"

#include <string>

namespace test_support {

// The front app's identifier, or "home" when the home screen shows.
inline std::string front() {
    SBApplication* app = SpringBoard::shared()->frontApplication();
    return app ? app->identifier() : std::string("home");
}

// The centre of `v` on the screen, in presentation geometry (mid-animation included).
inline CGPoint centreOnScreen(const UIView* v) {
    CGRect r = v->presentationFrameOnScreen();
    return {CGRectGetMidX(r), CGRectGetMidY(r)};
}

}  // namespace test_support
