#pragma once
// What start-up learns about the running system, written once by the load-time initializer and only
// read afterwards. The three globals are the library's exported interface, under exactly these
// symbol names.

#include "foundation/NSString.h"
#include "runtime/Runtime.h"

#include <cstdint>

enum : int32_t {
    kVersion5_0 = 0,
    kVersion5_x = 1,
    kVersion6_0 = 2,
    kVersionOther = 3,
};

enum : int32_t {
    kDevicePhone = 0,
    kDevicePad = 1,
};

extern "C" {
__attribute__((visibility("default"))) extern int32_t deviceVersion;
__attribute__((visibility("default"))) extern int32_t deviceType;
// GCC passes an assembler name through as written, so the dollar sign needs quoting there; clang
// quotes symbol names itself and would keep the quotes as part of the name.
#ifdef __clang__
#define TANDRO_VOLUME_SLIDER_SYMBOL "$SBSwitcherVolumeSlider"
#else
#define TANDRO_VOLUME_SLIDER_SYMBOL "\"$SBSwitcherVolumeSlider\""
#endif
__attribute__((visibility("default"))) extern rt::Class* SBSwitcherVolumeSliderClass __asm__(TANDRO_VOLUME_SLIDER_SYMBOL);
}

namespace tandro {

// Classifications, exposed for the initializer (and nothing else reads the strings).
int32_t classifyVersion(const NSString* systemVersion);
int32_t classifyModel(const NSString* model);

// The resolved-class table: SpringBoard's classes that receive class messages, resolved once in
// this order. A class the running SpringBoard lacks stays null.
struct SpringBoardClasses {
    rt::Class* SBAwayMediaControlsView = nullptr;
    rt::Class* SBMediaController = nullptr;
    rt::Class* SBUIController = nullptr;
    rt::Class* SBIconView = nullptr;
    rt::Class* SBIconViewMap = nullptr;
    rt::Class* SBBrightnessController = nullptr;
    rt::Class* SBOrientationLockManager = nullptr;
    rt::Class* SBAwayDateView = nullptr;
    rt::Class* SBAppSwitcherController = nullptr;
};
const SpringBoardClasses& classes();
void resolveClasses();

}  // namespace tandro
