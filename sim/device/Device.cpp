/*
 * Boots one simulated device at a time: the constructor checks its options, resets the process,
 * configures screen, model, classes and camera, starts SpringBoard with the requested apps, media,
 * orientation lock, brightness and switcher state, and then may load the dynamic libraries whose
 * filter property list names SpringBoard. Libraries load in name order and close in reverse; once
 * a closed library is found still mapped, a process-wide flag makes later boots open private
 * temporary copies so each boot gets fresh globals. The rest builds temporary device roots by
 * copying the build's package and SpringBoard file trees into a fresh folder removed with the root
 * object.
 */
#include "device/Device.h"
#include "device/PlatformClasses.h"

#include "avfoundation/AVFoundation.h"
#include "coregraphics/CGPng.h"
#include "foundation/NSArray.h"
#include "foundation/NSData.h"
#include "foundation/NSDictionary.h"
#include "foundation/NSString.h"
#include "foundation/PropertyList.h"
#include "platform/EventLog.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "runtime/Runtime.h"
#include "springboard/Artwork.h"
#include "springboard/Classes.h"
#include "springboard/SBAppSwitcherController.h"
#include "springboard/SBControllers.h"
#include "springboard/SpringBoard.h"
#include "uikit/UIApplication.h"
#include "uikit/UIDevice.h"
#include "uikit/UIScreen.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include <algorithm>
#include <atomic>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace device {

namespace {

constexpr const char* kLibraryFolder = "/Library/MobileSubstrate/DynamicLibraries";
constexpr const char* kSpringBoardBundle = "com.apple.springboard";

// Set while a device is booting or running; a second constructor refuses to start while it is set.
Device* gCurrent = nullptr;
// Set once a closed library was found still mapped: from then on every boot opens a private copy,
// so each boot still gets the library's globals fresh.
bool gUsePrivateCopies = false;

// Whether a filter property list names SpringBoard's bundle under Filter → Bundles.
bool filterNamesSpringBoard(const rt::Object* root) {
    // A missing step or one of the wrong class yields false: no dictionary, no Filter dictionary,
    // or no Bundles array.
    auto* dict = rt::cast<NSDictionary>(const_cast<rt::Object*>(root));
    auto* filter = dict ? rt::cast<NSDictionary>(dict->objectForKey("Filter")) : nullptr;
    auto* bundles = filter ? rt::cast<NSArray>(filter->objectForKey("Bundles")) : nullptr;
    if (!bundles) return false;
    for (const auto& item : *bundles) {
        auto* text = rt::cast<NSString>(item.get());
        // Entries that are not strings are skipped; only an exact match counts.
        if (text && text->str() == kSpringBoardBundle) return true;
    }
    return false;
}

// Names the copy by process id, a process-wide counter and the library's file name, skipping names
// already present in the temp folder.
fs::path privateCopyOf(const fs::path& library) {
    static std::atomic<unsigned> counter{0};
    fs::path dir = fs::temp_directory_path();
    for (;;) {
        fs::path candidate = dir / ("tandro-lib-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(counter++) + "-" + library.filename().string());
        std::error_code ec;
        if (fs::exists(candidate, ec)) continue;
        fs::copy_file(library, candidate, ec);
        if (ec) throw Error("cannot copy library " + library.string() + " to " + candidate.string() + ": " + ec.message());
        return candidate;
    }
}

// A name passes if any of the three eras lists it, whatever era this device boots.
bool isKnownSpringBoardClass(const std::string& name) {
    for (sb::Era era : {sb::Era::Four, sb::Era::Five, sb::Era::Six}) {
        auto names = sb::classNamesFor(era);
        if (std::find(names.begin(), names.end(), name) != names.end()) return true;
    }
    return false;
}

// None and Off both give off here; configurePlatform handles None separately by turning the camera
// off.
AVCaptureTorchMode torchModeOf(TorchState state) {
    switch (state) {
        case TorchState::On: return AVCaptureTorchModeOn;
        case TorchState::Auto: return AVCaptureTorchModeAuto;
        default: return AVCaptureTorchModeOff;
    }
}

}  // namespace

Device* Device::current() { return gCurrent; }

// Every option check runs before anything global is touched, so a rejected boot leaves the earlier
// process state as it was.
Device::Device(BootOptions options) : options_(std::move(options)) {
    if (gCurrent) throw Error("a simulated device is already running; shut it down before booting another");
    profile_ = &profileNamed(options_.profile);
    era_ = sb::eraForVersion(options_.systemVersion);

    // The classes are removed only at the end of startSpringBoard; checking here makes a bad name
    // fail before the boot starts.
    for (const std::string& name : options_.removeClasses) {
        if (!isKnownSpringBoardClass(name)) {
            throw Error("cannot remove class \"" + name + "\": it is not one of SpringBoard's classes");
        }
    }
    if (!options_.frontApp.empty()) {
        bool running = std::any_of(options_.apps.begin(), options_.apps.end(),
                                   [&](const AppSpec& a) { return a.identifier == options_.frontApp; });
        if (!running) throw Error("front app \"" + options_.frontApp + "\" is not among the running apps");
    }
    // With a root, opening an iterator on it checks that it can be read, not only that it is a
    // folder.
    if (options_.root.empty()) {
        if (options_.loadLibraries) throw Error("no device root given, and libraries are to be loaded from it");
    } else {
        std::error_code ec;
        if (!fs::is_directory(options_.root, ec)) {
            throw Error("device root " + options_.root.string() + " does not exist or is not a folder");
        }
        fs::directory_iterator probe(options_.root, ec);
        if (ec) throw Error("device root " + options_.root.string() + " cannot be read: " + ec.message());
    }

    // Process state and dynamic classes left by an earlier device are cleared before this one
    // registers its own.
    platform::resetProcess();
    rt::removeDynamicClasses();
    // Set before the boot steps and cleared, with any loaded libraries closed, if one throws,
    // since the destructor does not run for a constructor that throws.
    gCurrent = this;
    try {
        configurePlatform();
        startSpringBoard();
        if (options_.loadLibraries) loadLibraries();
    } catch (...) {
        gCurrent = nullptr;
        unloadLibraries();
        throw;
    }
}

Device::~Device() {
    // Clears the global only if it still names this device.
    if (gCurrent == this) gCurrent = nullptr;
    unloadLibraries();
}

void Device::configurePlatform() {
    if (!options_.root.empty()) platform::setDeviceRoot(fs::absolute(options_.root));
    uikit::configureScreen(profile_->screenSize, profile_->scale);
    uikit::configureDevice(options_.systemVersion, profile_->model);
    registerPlatformClasses();
    sb::registerClasses(era_);
    sb::setDefaultIconViewSize(profile_->iconViewSize);
    // The camera exists only when the profile has one and the torch option is not None; an unset
    // option counts as Off.
    const bool camera = profile_->hasCamera && options_.torch.value_or(TorchState::Off) != TorchState::None;
    avf::configureVideoDevice(camera, profile_->hasTorch, torchModeOf(options_.torch.value_or(TorchState::Off)));
}

void Device::startSpringBoard() {
    rt::Ref<SpringBoard> board = sb::makeInstance<SpringBoard>("SpringBoard");
    UIApplication::setSharedApplication(board);
    board->installScreen();

    for (const AppSpec& app : options_.apps) {
        // Checked per app, so apps before an empty identifier are already installed when this
        // throws; the constructor's catch then resets the process through unloadLibraries.
        if (app.identifier.empty()) throw Error("an app with an empty identifier cannot run");
        board->launchInBackground(board->installApplication(app.identifier, app.displayName));
    }
    if (!options_.frontApp.empty()) board->activateApplication(board->applicationWithIdentifier(options_.frontApp));

    SBMediaController* media = SBMediaController::sharedInstance();
    // Media, orientation lock, brightness and switcher setup are each skipped when the shared
    // instance is null.
    if (media) {
        media->setVolume(options_.volume);
        if (options_.nowPlaying) {
            const NowPlayingSpec& np = *options_.nowPlaying;
            // The now-playing app is installed and launched even when it is not among the listed
            // apps.
            if (!np.app.empty()) {
                SBApplication* app = board->installApplication(np.app);
                board->launchInBackground(app);
                media->setNowPlayingApplication(app);
            }
            media->setPlaying(np.playing);
            auto info = rt::make<NSMutableDictionary>();
            if (np.title) info->setObjectForKey(rt::make<NSString>(*np.title).get(), "title");
            if (np.artwork) {
                std::vector<uint8_t> bytes = np.artworkData;
                // Without given bytes the artwork is a drawn album cover named after the title, or
                // after the app identifier when there is no title, encoded as PNG.
                if (bytes.empty()) {
                    bytes = cg::encodePng(sb::artwork::albumCover(np.title.value_or(np.app), 200));
                }
                info->setObjectForKey(rt::make<NSData>(std::move(bytes)).get(), "artworkData");
            }
            media->setNowPlayingInfo(info.get());
        }
    }
    if (options_.orientationLocked) {
        if (auto* manager = SBOrientationLockManager::sharedInstance()) manager->lock();
    }
    if (auto* brightness = SBBrightnessController::sharedBrightnessController()) {
        brightness->_setBrightnessLevelShowHUD(options_.brightness, NO);
    }
    if (auto* switcher = SBAppSwitcherController::sharedInstance()) {
        auto top = rt::make<NSString>(options_.frontApp);
        switcher->setTopAppDisplayID(options_.frontApp.empty() ? nullptr : top.get());
        switcher->_reloadIconViewsAndShowFirstPage(YES);
    }
    SBAwayController::sharedAwayController();

    // Removed after the setup above, so that setup still has these classes.
    for (const std::string& name : options_.removeClasses) rt::removeClass(name);
    // The log starts with what happens after the boot, not with how the device was set up.
    platform::clearEvents();
}

void Device::loadLibraries() {
    const fs::path folder = platform::hostPath(kLibraryFolder);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        throw Error("library folder " + std::string(kLibraryFolder) + " is missing under device root " +
                    options_.root.string() + " (looked for " + folder.string() + ")");
    }
    std::vector<std::string> names;
    // Iteration stops at the first error, which is thrown after the loop; only .dylib files are
    // taken.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() == ".dylib") names.push_back(p.filename().string());
    }
    if (ec) throw Error("cannot list library folder " + folder.string() + ": " + ec.message());
    // Sorted so libraries load in name order, whatever order the folder lists them in.
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        const std::string stem = name.substr(0, name.size() - std::string(".dylib").size());
        const fs::path filterPath = folder / (stem + ".plist");
        // A library without a filter, or whose filter does not name SpringBoard, goes to skipped_
        // and is not loaded; an unreadable filter stops the whole load.
        if (!fs::exists(filterPath, ec)) {
            skipped_.push_back(name);
            continue;
        }
        std::string error;
        rt::Ref<rt::Object> filter = foundation::readPropertyListFile(filterPath, &error);
        if (!filter) throw Error("cannot read filter " + filterPath.string() + ": " + error);
        if (!filterNamesSpringBoard(filter.get())) {
            skipped_.push_back(name);
            continue;
        }

        LoadedLibrary lib;
        lib.devicePath = std::string(kLibraryFolder) + "/" + name;
        lib.hostPath = folder / name;
        fs::path opened = lib.hostPath;
        // Either the process-wide flag or the boot option opens a private copy, whose path is kept
        // so unloadLibraries can delete it.
        if (gUsePrivateCopies || options_.privateLibraryCopies) {
            opened = privateCopyOf(lib.hostPath);
            privateCopies_.push_back(opened);
        }
        // beginImage and endImage bracket the dlopen, and endImage's result becomes the library's
        // class list; endImage also runs when the open fails.
        rt::beginImage(lib.devicePath);
        dlerror();
        lib.handle = dlopen(opened.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib.handle) {
            const char* why = dlerror();
            rt::endImage();
            throw Error("cannot load library " + lib.hostPath.string() + ": " + (why ? why : "unknown error"));
        }
        // Libraries loaded before a later failure stay in libraries_, so the constructor's catch
        // closes them.
        libraries_.push_back(lib);
        libraries_.back().classes = rt::endImage();
    }
}

void Device::unloadLibraries() {
    // The process ends first, so nothing the libraries made is still alive when their code goes.
    platform::resetProcess();
    rt::removeDynamicClasses();
    for (auto it = libraries_.rbegin(); it != libraries_.rend(); ++it) {
        if (!it->handle) continue;
        dlclose(it->handle);
        it->handle = nullptr;
        // Probed only while no copies are in use, since a copy is opened under another path than
        // hostPath and the probe would say nothing about it.
        if (!gUsePrivateCopies && privateCopies_.empty()) {
            // Still mapped after its last close (a unique symbol or a leftover reference): the next
            // boot would reuse its globals, so later boots load private copies instead.
            if (void* again = dlopen(it->hostPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
                gUsePrivateCopies = true;
                dlclose(again);
            }
        }
    }
    libraries_.clear();
    for (const fs::path& copy : privateCopies_) {
        std::error_code ec;
        fs::remove(copy, ec);
    }
    privateCopies_.clear();
}

bool Device::usesPrivateCopies() { return gUsePrivateCopies; }

// ---- Build trees and temporary roots ----

namespace {
fs::path buildDir() {
    if (const char* env = std::getenv("TANDRO_BUILD_DIR"); env && *env) return env;
    return TANDRO_BUILD_DIR;
}

// The package tree shares its folder with CMake's bookkeeping for it; that is not part of a device.
bool isBuildBookkeeping(const fs::path& name) {
    const std::string n = name.string();
    return n == "CMakeFiles" || n == "cmake_install.cmake" || n == "CTestTestfile.cmake" || n == "Makefile";
}

// Copies each entry of from into to recursively, overwriting same-named files and keeping symlinks
// as links; the first error stops the copy and is thrown.
void copyTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        if (isBuildBookkeeping(it->path().filename())) continue;
        fs::copy(it->path(), to / it->path().filename(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks, ec);
        if (ec) break;
    }
    if (ec) throw Error("cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
}
}  // namespace

fs::path packageTree() { return buildDir() / "package"; }
fs::path springBoardFiles() { return buildDir() / "springboard-files"; }

TemporaryRoot::TemporaryRoot() : TemporaryRoot(true) {}

// Both trees are checked before any folder is made, so a missing build throws without leaving a
// temporary folder behind.
TemporaryRoot::TemporaryRoot(bool withPackage) {
    const fs::path package = packageTree();
    const fs::path files = springBoardFiles();
    std::error_code ec;
    if (withPackage && !fs::is_directory(package, ec)) {
        throw Error("package tree " + package.string() + " is missing; build the \"package\" target first");
    }
    if (!fs::is_directory(files, ec)) {
        throw Error("SpringBoard files " + files.string() + " are missing; build the \"package\" target first");
    }
    std::string pattern = (fs::temp_directory_path() / "tandro-root-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw Error("cannot make a temporary device root from " + pattern);
    path_ = pattern;
    try {
        // The SpringBoard files are copied after the package, so their same-named files win.
        if (withPackage) copyTree(package, path_);
        copyTree(files, path_);
        // Folders every device has, whether or not anything is installed in them yet.
        for (const char* folder : {"Library/MobileSubstrate/DynamicLibraries", "var/mobile/Library/Preferences"}) {
            fs::create_directories(path_ / folder, ec);
            if (ec) throw Error("cannot make " + (path_ / folder).string() + ": " + ec.message());
        }
    } catch (...) {
        // A failure removes the half-built root before rethrowing, since the destructor does not
        // run for a throwing constructor.
        fs::remove_all(path_, ec);
        throw;
    }
}

TemporaryRoot::~TemporaryRoot() {
    // A moved-from root has an empty path and removes nothing.
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

TemporaryRoot::TemporaryRoot(TemporaryRoot&& other) noexcept : path_(std::exchange(other.path_, {})) {}

// Leading slashes are stripped so a device path such as /var/mobile joins below the root rather
// than replacing it.
fs::path TemporaryRoot::operator/(std::string_view devicePath) const {
    std::string_view rel = devicePath;
    while (!rel.empty() && rel.front() == '/') rel.remove_prefix(1);
    return (path_ / fs::path(rel)).lexically_normal();
}

}  // namespace device
