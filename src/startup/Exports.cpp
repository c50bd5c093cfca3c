#include "startup/Environment.h"

// Zero until the initializer writes them, each exactly once.
extern "C" {
int32_t deviceVersion = 0;
int32_t deviceType = 0;
rt::Class* SBSwitcherVolumeSliderClass = nullptr;
}
