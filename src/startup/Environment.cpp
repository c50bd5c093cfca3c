#include "startup/Environment.h"

namespace tandro {

int32_t classifyVersion(const NSString* v) {
    // First matching prefix decides; a null string matches none.
    if (v && v->hasPrefix("5.0")) return kVersion5_0;
    if (v && v->hasPrefix("5.")) return kVersion5_x;
    if (v && v->hasPrefix("6.0")) return kVersion6_0;
    return kVersionOther;
}

int32_t classifyModel(const NSString* model) {
    if (!model) return kDevicePhone;
    return model->rangeOfString("iPad").location != NSNotFound ? kDevicePad : kDevicePhone;
}

namespace {
SpringBoardClasses gClasses;
}

const SpringBoardClasses& classes() { return gClasses; }

void resolveClasses() {
    gClasses.SBAwayMediaControlsView = rt::getClass("SBAwayMediaControlsView");
    gClasses.SBMediaController = rt::getClass("SBMediaController");
    gClasses.SBUIController = rt::getClass("SBUIController");
    gClasses.SBIconView = rt::getClass("SBIconView");
    gClasses.SBIconViewMap = rt::getClass("SBIconViewMap");
    gClasses.SBBrightnessController = rt::getClass("SBBrightnessController");
    gClasses.SBOrientationLockManager = rt::getClass("SBOrientationLockManager");
    gClasses.SBAwayDateView = rt::getClass("SBAwayDateView");
    gClasses.SBAppSwitcherController = rt::getClass("SBAppSwitcherController");
}

}  // namespace tandro
