#pragma once
// What the next boot will be: the boot options that setup commands build, the files to place in
// the device root, and the device and system version a front end imposes over the scenario's own
// (`--device`, `--ios`, one cell of a test matrix). A plan outlives the devices booted from it, so
// a session can boot it again, or boot it with another device imposed.

#include "Scenario.h"

#include "device/Device.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// A local file's bytes, to be placed at `devicePath` below the device root before the boot.
struct PlacedFile {
    int line = 0;  // of its `file` command, for messages
    std::string devicePath;
    std::vector<uint8_t> bytes;
};

class BootPlan {
public:
    // The device people mean when a scenario names none: an iPhone 5 on iOS 6.0.
    BootPlan();

    // Applies one setup command, reading the local files it names from `scenarioDir`. Throws
    // CommandError for a name it does not know or a file it cannot read.
    void apply(const Command& command, const std::filesystem::path& scenarioDir);

    // Imposed over every `device` command, before or after it. An unknown device throws
    // CommandError naming the known ones.
    void imposeDevice(const std::string& name);
    void imposeVersion(const std::string& version);

    const device::BootOptions& options() const { return options_; }
    const std::vector<PlacedFile>& files() const { return files_; }
    // The setup commands applied so far, as written, but for `device` lines: what they chose is in
    // options(), together with whatever was imposed.
    const std::vector<std::string>& lines() const { return lines_; }

private:
    device::AppSpec* app(const std::string& id);
    device::AppSpec& listedApp(const std::string& id);

    device::BootOptions options_;
    std::vector<PlacedFile> files_;
    std::vector<std::string> lines_;
    bool deviceImposed_ = false;
    bool versionImposed_ = false;
};

// The profile's own name for `name` ("iphone-5" gives "iPhone 5"); throws CommandError listing
// the known names.
std::string deviceProfileName(const std::string& name);

}  // namespace sim
