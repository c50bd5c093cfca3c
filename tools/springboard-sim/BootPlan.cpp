/*
 * Builds the boot options for the next device from setup commands while keeping any device or
 * version that a front end imposes. imposeDevice and imposeVersion overwrite what earlier device
 * commands chose, and they set flags that make apply leave the profile or version alone on later
 * ones, so imposed values win in either order. apply also collects files to place and the text of
 * each command it accepted; a command that throws is left out of lines().
 */
#include "BootPlan.h"

#include "LocalFile.h"

#include "springboard/SystemVersion.h"

#include <set>

namespace sim {

// Returns the profile's own name for the given one. For an unknown name it joins every profile
// name with ", " into the message, so the error shows the full list of choices.
std::string deviceProfileName(const std::string& name) {
    if (const device::DeviceProfile* p = device::findProfile(name)) return p->name;
    std::string known;
    for (const auto& p : device::profiles()) known += (known.empty() ? "" : ", ") + p.name;
    throw CommandError("unknown device '" + name + "' (known: " + known + ")");
}

BootPlan::BootPlan() {
    options_.profile = "iPhone 5";
    options_.systemVersion = "6.0";
}

// The name is checked before the flag is set, so an unknown device throws and leaves the plan
// unimposed.
void BootPlan::imposeDevice(const std::string& name) {
    options_.profile = deviceProfileName(name);
    deviceImposed_ = true;
}

// Unlike imposeDevice, the version string is taken as given, without a check.
void BootPlan::imposeVersion(const std::string& version) {
    options_.systemVersion = version;
    versionImposed_ = true;
}

// Linear search by identifier. The pointer returned points into options_.apps, so it holds only
// until the next apps command clears or grows that vector.
device::AppSpec* BootPlan::app(const std::string& id) {
    for (auto& a : options_.apps)
        if (a.identifier == id) return &a;
    return nullptr;
}

device::AppSpec& BootPlan::listedApp(const std::string& id) {
    device::AppSpec* a = app(id);
    if (!a) throw CommandError("'" + id + "' is not among the apps (list it with 'apps' first)");
    return *a;
}

void BootPlan::apply(const Command& c, const std::filesystem::path& scenarioDir) {
    switch (c.kind) {
    case CommandKind::Device:
        // An imposed device or version survives this command. An empty version word leaves the
        // current version in place, such as the default 6.0.
        if (!deviceImposed_) options_.profile = deviceProfileName(c.name);
        if (!c.value.empty() && !versionImposed_) options_.systemVersion = c.value;
        break;
    case CommandKind::MissingClass: {
        bool known = false;
        // A class name is accepted if any of the three eras lists it, not only the era of the
        // chosen version; repeating a name appends it again.
        for (sb::Era era : {sb::Era::Four, sb::Era::Five, sb::Era::Six})
            for (const auto& name : sb::classNamesFor(era)) known = known || name == c.name;
        if (!known) throw CommandError("'" + c.name + "' is not one of SpringBoard's classes");
        options_.removeClasses.push_back(c.name);
        break;
    }
    case CommandKind::Apps: {
        std::set<std::string> seen;
        // Each apps command replaces the whole list, dropping display names set by earlier name
        // commands; a repeated identifier throws.
        options_.apps.clear();
        for (const auto& id : c.words) {
            if (!seen.insert(id).second) throw CommandError("app '" + id + "' is listed twice");
            options_.apps.push_back({id, {}});
        }
        break;
    }
    case CommandKind::Name: listedApp(c.name).displayName = c.value; break;
    case CommandKind::Front:
        // front none clears the front app; any other name must already be listed.
        options_.frontApp = c.name == "none" ? std::string() : listedApp(c.name).identifier;
        break;
    case CommandKind::Playing: {
        if (c.name == "none") {
            options_.nowPlaying.reset();
            break;
        }
        // Called only so that an app that is not listed throws.
        listedApp(c.name);
        device::NowPlayingSpec np;
        np.app = c.name;
        np.title = c.title;
        // builtin sets the flag with no bytes. A file's bytes are read now, at setup, and an empty
        // file throws.
        np.artwork = c.artwork.has_value();
        if (c.artwork && *c.artwork != "builtin") {
            std::filesystem::path file = localPath(scenarioDir, *c.artwork);
            np.artworkData = readLocalFile(file, "artwork");
            if (np.artworkData.empty()) throw CommandError("artwork: '" + file.string() + "' is empty");
        }
        options_.nowPlaying = std::move(np);
        break;
    }
    case CommandKind::OrientationLock: options_.orientationLocked = c.flag; break;
    case CommandKind::Brightness: options_.brightness = float(c.number); break;
    case CommandKind::Torch:
        // Any name other than none, off or on maps to Auto.
        options_.torch = c.name == "none"  ? device::TorchState::None
                         : c.name == "off" ? device::TorchState::Off
                         : c.name == "on"  ? device::TorchState::On
                                           : device::TorchState::Auto;
        break;
    case CommandKind::File:
        // The file is read when the command is applied, not at boot, and its command's line is
        // kept for later messages.
        files_.push_back({c.line, c.name, readLocalFile(localPath(scenarioDir, c.value), "file")});
        break;
    default:
        throw CommandError("'" + commandName(c.kind) + "' is not a setup command");
    }
    // Reached only when no case threw. device lines are left out because their effect, together
    // with anything imposed, is in options().
    if (c.kind != CommandKind::Device) lines_.push_back(c.text);
}

}  // namespace sim
