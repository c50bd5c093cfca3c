// The rotation-lock button and the brightness slider act on SpringBoard's own settings; neither
// keeps state of its own.

#include "controller/Tandro.h"
#include "host/SpringBoard.h"
#include "host/Toolkit.h"
#include "startup/Environment.h"

namespace {
constexpr const char* kRotationOpenPicture = "/Library/Application Support/tandro/RotationOpen.png";
constexpr const char* kRotationClosedPicture = "/Library/Application Support/tandro/RotationClosed.png";
}  // namespace

void Tandro::toggleLock() {
    // Decided by SpringBoard's state at the tap, not by the picture (it may have changed elsewhere).
    rt::Object* manager = host::orientationLockManager();
    const char* picture;
    if (host::orientationIsLocked(manager)) {
        host::unlockOrientation(manager);
        picture = kRotationOpenPicture;
    } else {
        host::lockOrientation(manager);
        picture = kRotationClosedPicture;
    }
    // Read from the file each time: nothing is cached between taps.
    if (_lockButton) _lockButton->setBackgroundImageForState(host::imageAtPath(picture).get(), UIControlStateNormal);
}

void Tandro::brightnessSliderChanged(rt::Object* sender) {
    auto* slider = rt::cast<UISlider>(sender);
    float level = slider ? slider->value() : 0.0f;
    // SpringBoard's level indicator only on the systems that draw it over the panel.
    host::setBrightnessLevel(level, deviceVersion < kVersionOther ? YES : NO);
}
