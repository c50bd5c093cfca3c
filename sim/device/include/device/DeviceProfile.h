#pragma once
// The devices a simulated SpringBoard can run on: model string, screen in points and its scale,
// SpringBoard's default icon view size and the rear camera's torch.

#include "coregraphics/CGGeometry.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace device {

// Every error of booting a device: unknown profile, unreadable device root, a library that does
// not load. The message names what failed and where.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DeviceProfile {
    std::string name;          // "iPhone 4S", "iPod touch (5th generation)", "iPad mini"
    std::string model;         // "iPhone", "iPod touch" or "iPad", as UIDevice reports it
    CGSize screenSize;         // portrait, in points
    CGFloat scale = 1;         // pixels per point
    CGSize iconViewSize;       // SpringBoard's default icon view (icon and label)
    bool hasCamera = true;     // a default video capture device exists
    bool hasTorch = false;     // that device has a torch

    bool isPad() const { return model == "iPad"; }
};

// All profiles, in a fixed order (phones, iPods, iPads).
const std::vector<DeviceProfile>& profiles();

// The profile called `name`, compared without case and with spaces, hyphens, underscores and
// parentheses treated alike: "iphone-5", "iPhone 5", "ipod-touch-5th-generation" all work.
// Null when none matches.
const DeviceProfile* findProfile(std::string_view name);

// As findProfile, but an unknown name throws device::Error naming it and listing the known ones.
const DeviceProfile& profileNamed(std::string_view name);

}  // namespace device
