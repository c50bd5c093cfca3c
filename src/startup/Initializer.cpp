// What runs once when the library is loaded into SpringBoard: classify the system, pick the volume
// slider's class, resolve SpringBoard's classes and install the hooks, in this fixed sequence.

#include "host/SpringBoard.h"
#include "startup/Environment.h"
#include "startup/Hooks.h"

#include "foundation/NSString.h"
#include "uikit/UIDevice.h"

namespace {

__attribute__((constructor)) void tandroInitialize() {
    rt::Ref<NSString> version = NSString::stringWithString(UIDevice::currentDevice()->systemVersion());
    deviceVersion = tandro::classifyVersion(version.get());

    rt::Ref<NSString> model = NSString::stringWithString(UIDevice::currentDevice()->model());
    deviceType = tandro::classifyModel(model.get());

    SBSwitcherVolumeSliderClass = host::lookUpVolumeSliderClass(deviceVersion > kVersion5_x);

    tandro::installVersionIndependentHooks();
    tandro::resolveClasses();
    tandro::installLaunchHook();
}

}  // namespace
