#pragma once
// The device root: a host folder that stands for the device's "/". Every path the platform's
// file operations receive is a device path and is resolved below the root.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

void setDeviceRoot(std::filesystem::path root);
const std::filesystem::path& deviceRoot();

// The host path of a device path. The device path is taken as absolute and normalised lexically,
// so ".." can never climb above the root.
std::filesystem::path hostPath(std::string_view devicePath);

}  // namespace platform
