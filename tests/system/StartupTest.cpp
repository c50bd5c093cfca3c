// Load-time behaviour of the library: the classification of the system and the device, the
// exported globals, the volume-slider class and which SpringBoard methods end up replaced, for the
// systems and devices the library meets, SpringBoards lacking classes included.

#include "support/SystemFixture.h"

#include "springboard/Classes.h"
#include "avfoundation/AVFoundation.h"
#include "springboard/SBControllers.h"
#include "uikit/UIKit.h"

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using tandro_test::SystemFixture;

constexpr const char* kLibraryDevicePath = "/Library/MobileSubstrate/DynamicLibraries/Tandro.dylib";

struct Globals {
    int32_t version = -1;
    int32_t type = -1;
    rt::Class* slider = nullptr;
};

Globals readGlobals(void* handle) {
    Globals g;
    auto* version = static_cast<int32_t*>(dlsym(handle, "deviceVersion"));
    auto* type = static_cast<int32_t*>(dlsym(handle, "deviceType"));
    auto* slider = static_cast<rt::Class**>(dlsym(handle, "$SBSwitcherVolumeSlider"));
    EXPECT_NE(version, nullptr);
    EXPECT_NE(type, nullptr);
    EXPECT_NE(slider, nullptr);
    if (version) g.version = *version;
    if (type) g.type = *type;
    if (slider) g.slider = *slider;
    return g;
}

class StartupTest : public SystemFixture {
protected:
    // The handle of the library the device's loader opened.
    void* libraryHandle() {
        for (const auto& lib : device().libraries())
            if (lib.devicePath == kLibraryDevicePath) return lib.handle;
        ADD_FAILURE() << "Tandro.dylib was not loaded";
        return nullptr;
    }

    Globals bootAndRead(const std::string& version, const std::string& profile = "iPhone 4S") {
        auto o = defaultOptions();
        o.systemVersion = version;
        o.profile = profile;
        boot(o);
        return readGlobals(libraryHandle());
    }

    // Whether (cls, selector) now runs code of the library's image, i.e. the library replaced it.
    bool replacedByLibrary(const char* className, const char* selector) {
        rt::Class* cls = sb::classRecord(className);
        if (!cls) return false;
        rt::Method m = cls->lookup(rt::sel(selector));
        if (!m.imp) return false;
        Dl_info method{}, library{};
        if (!dladdr(reinterpret_cast<void*>(m.imp), &method)) return false;
        if (!dladdr(dlsym(libraryHandle(), "deviceVersion"), &library)) return false;
        return method.dli_fbase == library.dli_fbase;
    }
};

TEST_F(StartupTest, ClassifiesSystemVersionsAndPicksTheVolumeSliderClass) {
    struct Case {
        const char* version;
        int32_t expected;
    };
    const Case cases[] = {
        {"5.0", 0}, {"5.0.1", 0}, {"5.1", 1},   {"5.1.1", 1}, {"6.0", 2}, {"6.0.2", 2},
        {"6.1", 3}, {"7.0", 3},   {"4.3.5", 3}, {"5", 3},     {"", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("version \"") + c.version + "\"");
        Globals g = bootAndRead(c.version);
        EXPECT_EQ(g.version, c.expected);
        // Later systems (and unrecognised ones) use the iOS 6 slider class; it may not exist on
        // this SpringBoard, in which case the handle stays null.
        const char* sliderName = c.expected > 1 ? "SBAppSwitcherVolumeSlider" : "SBSwitcherVolumeSlider";
        EXPECT_EQ(g.slider, rt::getClass(sliderName));
        if (c.expected == 1 || c.expected == 2) {
            EXPECT_NE(g.slider, nullptr);
        }
    }
}

TEST_F(StartupTest, ClassifiesDeviceProfiles) {
    const std::pair<const char*, int32_t> cases[] = {
        {"iPhone 4S", 0}, {"iPhone 5", 0}, {"iPod touch (5th generation)", 0}, {"iPad 2", 1}, {"iPad mini", 1}};
    for (const auto& [profile, expected] : cases) {
        SCOPED_TRACE(profile);
        EXPECT_EQ(bootAndRead("6.0", profile).type, expected);
    }
}

// The model test is a literal, case-sensitive search for "iPad" anywhere in the string. Profiles
// only report the three real model strings, so the library is loaded here by hand (as the device's
// loader does) into a SpringBoard whose UIDevice reports each string.
TEST_F(StartupTest, ModelStringsAreSearchedLiterallyAndCaseSensitively) {
    const std::pair<const char*, int32_t> cases[] = {
        {"iPad", 1},   {"iPad Simulator", 1}, {"MyiPadX", 1}, {"ipad", 0},
        {"IPAD", 0},   {"iPa", 0},            {"iPhone", 0},  {"iPod touch", 0},
        {"", 0},       {"i Pad", 0},
    };
    for (const auto& [model, expected] : cases) {
        SCOPED_TRACE(std::string("model \"") + model + "\"");
        auto o = defaultOptions();
        o.loadLibraries = false;
        boot(o);
        uikit::configureDevice("6.0", model);

        // A private copy, so this load gets its own globals however the device's loader caches.
        std::filesystem::path copy = hostPath("/tmp-tandro-copy.dylib");
        std::filesystem::copy_file(device::packageTree() / "Library/MobileSubstrate/DynamicLibraries/Tandro.dylib",
                                   copy, std::filesystem::copy_options::overwrite_existing);
        rt::beginImage(copy.string());
        void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        rt::endImage();
        ASSERT_NE(handle, nullptr) << dlerror();
        Globals g = readGlobals(handle);
        EXPECT_EQ(g.type, expected);
        EXPECT_EQ(g.version, 2);
        // End the process before the image goes: nothing of it may run afterwards.
        shutdown();
        dlclose(handle);
        std::filesystem::remove(copy);
    }
}

TEST_F(StartupTest, ExportsExactlyTheThreeGlobals) {
    std::filesystem::path library = device::packageTree() / "Library/MobileSubstrate/DynamicLibraries/Tandro.dylib";
    ASSERT_TRUE(std::filesystem::exists(library)) << library;

    // The dynamic symbol table, as the platform's loader and other libraries see it, demangled.
    std::string command = "nm -D -S -C --defined-only '" + library.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::map<std::string, unsigned long> sizes;
    std::vector<std::string> shared;
    std::array<char, 512> line{};
    while (fgets(line.data(), line.size(), pipe)) {
        std::string text(line.data());
        if (!text.empty() && text.back() == '\n') text.pop_back();
        std::istringstream in(text);
        std::string address, size, kind;
        if (!(in >> address >> size >> kind)) continue;
        std::string name;
        std::getline(in >> std::ws, name);
        // The platform's class records are shared with the platform, never defined anew here.
        if (name.find("::classObject()") != std::string::npos) {
            shared.push_back(name);
            continue;
        }
        sizes[name] = std::stoul(size, nullptr, 16);
    }
    ASSERT_EQ(pclose(pipe), 0);

    std::set<std::string> names;
    for (const auto& [name, size] : sizes) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"$SBSwitcherVolumeSlider", "deviceType", "deviceVersion"}));
    // Data objects of the documented sizes: two 32-bit integers and one pointer.
    EXPECT_EQ(sizes["deviceVersion"], 4u);
    EXPECT_EQ(sizes["deviceType"], 4u);
    EXPECT_EQ(sizes["$SBSwitcherVolumeSlider"], sizeof(void*));
    for (const std::string& name : shared) EXPECT_EQ(name.find("Tandro"), std::string::npos) << name;

    // And the running library answers the same names.
    boot();
    void* handle = libraryHandle();
    EXPECT_NE(dlsym(handle, "deviceVersion"), nullptr);
    EXPECT_NE(dlsym(handle, "deviceType"), nullptr);
    EXPECT_NE(dlsym(handle, "$SBSwitcherVolumeSlider"), nullptr);
}

// The library creates platform objects (windows, views, alerts) that the platform then works by
// selector. They must be instances of the platform's own class records: a record of the library's
// own under the same name would lack the platform's methods (an alert whose button does nothing)
// and would replace the platform's record in the class table. Compared with objects the platform
// made itself.
TEST_F(StartupTest, ObjectsTheLibraryMakesBelongToThePlatformsClasses) {
    boot();
    SBAwayController::sharedAwayController()->pressLockButton();
    SBAwayController::sharedAwayController()->unlock();  // the library's first-unlock notice
    auto alerts = uikit::alertsOnScreen();
    ASSERT_EQ(alerts.size(), 1u);
    // Class records live as long as the process; the objects need not.
    ASSERT_NE(uikit::alertWindow(), nullptr);
    rt::Class* platformWindow = uikit::alertWindow()->isa();  // made by the platform
    ASSERT_FALSE(alerts[0].alert->subviews().empty());
    rt::Class* platformButton = alerts[0].alert->subviews()[0]->isa();  // made by the platform

    EXPECT_NE(alerts[0].alert->isa()->lookup(rt::sel("_buttonClicked:")).imp, nullptr);
    EXPECT_EQ(rt::getClass("UIAlertView"), alerts[0].alert->isa());

    alerts[0].alert->dismissWithClickedButtonIndexAnimated(0, NO);
    openAndSettle();
    EXPECT_EQ(field("_window")->isa(), platformWindow);
    EXPECT_EQ(field("_lockButton")->isa(), platformButton);
    EXPECT_EQ(rt::getClass("UIWindow"), platformWindow);
    EXPECT_EQ(rt::getClass("UIButton"), platformButton);
}

struct HookSite {
    const char* cls;
    const char* selector;
};
constexpr HookSite kLongPress{"SBAppSwitcherController", "iconHandleLongPress:"};
constexpr HookSite kLock{"SBAwayController", "lock"};
constexpr HookSite kUnlock{"SBAwayController", "_sendToDeviceLockOwnerDeviceUnlockSucceeded"};
constexpr HookSite kNowPlaying{"SBMediaController", "setNowPlayingInfo:"};
constexpr HookSite kLaunchIcon{"SBApplicationIcon", "launchFromViewSwitcher"};
constexpr HookSite kLaunchSwitcher{"SBAppSwitcherController", "applicationLaunched:"};

TEST_F(StartupTest, ReplacesTheMethodsOfItsSystem) {
    struct Case {
        const char* version;
        bool launchIcon, launchSwitcher;
    };
    // 4.x is classified as "other" and so takes the iOS 6 launch hook, which its SpringBoard lacks.
    const Case cases[] = {{"5.0", false, true}, {"5.1.1", false, true}, {"6.0", true, false},
                          {"6.1", true, false}, {"7.0", true, false},   {"4.3.5", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto o = defaultOptions();
        o.systemVersion = c.version;
        boot(o);
        for (HookSite site : {kLongPress, kLock, kUnlock, kNowPlaying}) {
            SCOPED_TRACE(site.selector);
            EXPECT_TRUE(replacedByLibrary(site.cls, site.selector));
        }
        EXPECT_EQ(replacedByLibrary(kLaunchIcon.cls, kLaunchIcon.selector), c.launchIcon);
        EXPECT_EQ(replacedByLibrary(kLaunchSwitcher.cls, kLaunchSwitcher.selector), c.launchSwitcher);
    }
}

// A class this SpringBoard lacks leaves its hooks out and nothing else: every later step of the
// start-up still runs.
TEST_F(StartupTest, AMissingClassLeavesOnlyItsOwnPartsOut) {
    const char* resolved[] = {"SBAwayMediaControlsView", "SBMediaController",        "SBUIController",
                              "SBIconView",              "SBIconViewMap",            "SBBrightnessController",
                              "SBOrientationLockManager", "SBAwayDateView",          "SBAppSwitcherController",
                              "SBAwayController",        "SBApplicationIcon",        "SBAppSwitcherVolumeSlider"};
    for (const char* missing : resolved) {
        SCOPED_TRACE(std::string("without ") + missing);
        auto o = defaultOptions();
        o.removeClasses = {missing};
        boot(o);
        Globals g = readGlobals(libraryHandle());
        EXPECT_EQ(g.version, 2);
        EXPECT_EQ(g.type, 0);
        EXPECT_EQ(g.slider, rt::getClass("SBAppSwitcherVolumeSlider"));
        EXPECT_EQ(g.slider == nullptr, std::string(missing) == "SBAppSwitcherVolumeSlider");

        for (HookSite site : {kLongPress, kLock, kUnlock, kNowPlaying, kLaunchIcon}) {
            SCOPED_TRACE(site.selector);
            EXPECT_EQ(replacedByLibrary(site.cls, site.selector), std::string(site.cls) != missing);
        }
        // The controller is there and listening whatever SpringBoard lacks.
        EXPECT_NE(controller(), nullptr);
        EXPECT_EQ(activator()->listenerForName(tandro_test::kListener), controller());
    }
}

}  // namespace
