/*
 * Sorts the system version and device model into the start-up enums, and keeps SpringBoard's class
 * table, filled once by resolveClasses and only read through classes() afterwards.
 */
#include "startup/Environment.h"

#include "host/SpringBoard.h"

namespace tandro {

int32_t classifyVersion(const NSString* v) {
    // First matching prefix decides; a null string matches none.
    if (v && v->hasPrefix("5.0")) return kVersion5_0;
    // Checked after "5.0", so "5.0.1" classifies as kVersion5_0 and "5.1" as kVersion5_x; "6.1"
    // falls through to kVersionOther.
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

void resolveClasses() { gClasses = host::lookUpSpringBoardClasses(); }

}  // namespace tandro
