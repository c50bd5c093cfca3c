#pragma once
// The devices a simulated SpringBoard can run on: model string, screen in points and its scale,
// SpringBoard's default icon view size, the rear camera's torch, and the system versions the
// device shipped with and ran.

#include "coregraphics/CGGeometry.h"

#include <stdexcept>
#include <string>
#include <optional>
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
    // The system versions the device ran: from the one it shipped with to the last it was given
    // ("6.1" covers every 6.1.x, "7" every 7.x; empty: no last one yet).
    std::string firstVersion;
    std::string lastVersion;

    bool isPad() const { return model == "iPad"; }
    // Whether the device ever ran `systemVersion`; an unparsable version never ran anywhere.
    bool ran(std::string_view systemVersion) const;
    // "3.0-6.1.x", "4.0-7.x", "5.0+".
    std::string versionRange() const;
};

// "5.1.1" as {5, 1, 1}; nothing unless the text is numbers joined by single dots.
std::optional<std::vector<int>> versionNumbers(std::string_view systemVersion);
// Orders two parsed versions, a missing part counting as 0 (6 and 6.0 are equal): <0, 0, >0.
int compareVersions(const std::vector<int>& a, const std::vector<int>& b);

// All profiles, in a fixed order (phones, iPods, iPads).
const std::vector<DeviceProfile>& profiles();

// The profile called `name`, compared without case and with spaces, hyphens, underscores and
// parentheses treated alike: "iphone-5", "iPhone 5", "ipod-touch-5th-generation" all work.
// Null when none matches.
const DeviceProfile* findProfile(std::string_view name);

// As findProfile, but an unknown name throws device::Error naming it and listing the known ones.
const DeviceProfile& profileNamed(std::string_view name);

}  // namespace device
