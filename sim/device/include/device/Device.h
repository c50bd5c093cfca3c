#pragma once
// Booting a simulated device: a fresh SpringBoard process for a profile and a system version, with
// the libraries of the device root's "/Library/MobileSubstrate/DynamicLibraries" loaded as the real
// loader loads them. One device is alive at a time; its destructor ends the process.

#include "device/DeviceProfile.h"
#include "springboard/SystemVersion.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rt { class Class; }

namespace device {

// The torch at boot: no video device at all, or the profile's camera with the torch in this mode
// (a camera without a torch ignores the mode).
enum class TorchState { None, Off, On, Auto };

struct AppSpec {
    std::string identifier;   // "com.apple.mobilesafari"
    std::string displayName;  // empty: the usual name of a well-known app, else derived from the id
};

struct NowPlayingSpec {
    // Identifier of the playing app; empty: none. A player that is not among the running apps is
    // started in the background, so it shows in the switcher as on a device.
    std::string app;
    std::optional<std::string> title;             // absent: no "title" key
    bool artwork = true;                          // put "artworkData" in the info
    std::vector<uint8_t> artworkData;             // empty with artwork: a drawn cover
    bool playing = true;
};

struct BootOptions {
    std::string profile = "iPhone 4S";
    std::string systemVersion = "6.0";
    // The folder that stands for "/". Required when loading libraries.
    std::filesystem::path root;
    // SpringBoard classes this device lacks (removed from the class table after registration).
    std::vector<std::string> removeClasses;
    // Running apps, in the switcher's order (most recently used first). The front app, being the
    // most recently used, moves to the head of that order.
    std::vector<AppSpec> apps;
    // Identifier of the front app; empty: the home screen. Must be one of `apps`.
    std::string frontApp;
    std::optional<NowPlayingSpec> nowPlaying;
    bool orientationLocked = false;
    float brightness = 0.5f;
    float volume = 0.5f;
    // Unset: the profile's camera with its torch off.
    std::optional<TorchState> torch;
    // False: boot SpringBoard without loading any library (tests of SpringBoard alone).
    bool loadLibraries = true;
    // Open a private copy of each library instead of the installed file. Boots switch to this by
    // themselves once a closed library was found still mapped.
    bool privateLibraryCopies = false;
};

// A library the loader considered, in the order it considered them.
struct LoadedLibrary {
    std::string devicePath;                 // "/Library/MobileSubstrate/DynamicLibraries/X.dylib"
    std::filesystem::path hostPath;         // the file that was opened
    std::vector<rt::Class*> classes;        // classes its image registered
    void* handle = nullptr;
};

class Device {
public:
    // Throws device::Error on an unknown profile, a missing or unreadable root, a missing library
    // folder, an unreadable filter, a front app that is not running, or a library that fails to load.
    explicit Device(BootOptions options);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const BootOptions& options() const { return options_; }
    const DeviceProfile& profile() const { return *profile_; }
    sb::Era era() const { return era_; }
    // Libraries loaded, in load order; libraries whose filter did not name SpringBoard are absent.
    const std::vector<LoadedLibrary>& libraries() const { return libraries_; }
    // Names of libraries skipped because their filter is missing or does not name SpringBoard.
    const std::vector<std::string>& skippedLibraries() const { return skipped_; }

    // The device alive now, or null.
    static Device* current();
    // Whether boots open private copies of the libraries, because a closed library was found still
    // mapped (each boot must get the library's globals fresh).
    static bool usesPrivateCopies();

private:
    void configurePlatform();
    void startSpringBoard();
    void loadLibraries();
    void unloadLibraries();

    BootOptions options_;
    const DeviceProfile* profile_ = nullptr;
    sb::Era era_ = sb::Era::Six;
    std::vector<LoadedLibrary> libraries_;
    std::vector<std::string> skipped_;
    std::vector<std::filesystem::path> privateCopies_;
};

// The package tree: below the TANDRO_BUILD_DIR environment variable's folder when it is set, else
// found from the running program's place, installed (PREFIX/lib/springboard-sim/package) or in the
// build folder it was built in.
std::filesystem::path packageTree();
// SpringBoard's own files that the build draws (its pictures and app icons), laid out the same way.
std::filesystem::path springBoardFiles();

// A device root in a new temporary folder: the package tree plus SpringBoard's own files, removed
// again when the object goes. Throws device::Error when the build's trees are missing.
class TemporaryRoot {
public:
    TemporaryRoot();
    // `withPackage` false: SpringBoard's files only, an empty DynamicLibraries folder.
    explicit TemporaryRoot(bool withPackage);
    ~TemporaryRoot();
    TemporaryRoot(TemporaryRoot&& other) noexcept;
    TemporaryRoot& operator=(TemporaryRoot&&) = delete;
    TemporaryRoot(const TemporaryRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Host path of a device path below this root.
    std::filesystem::path operator/(std::string_view devicePath) const;

private:
    std::filesystem::path path_;
};

}  // namespace device
