/*
 * Boots a simulated device with copies of a probe library placed in the MobileSubstrate folder
 * under the test's root, then checks which libraries load, in what order, and what each boot and
 * shutdown leaves behind. The Loader fixture's install and write put files into libraryFolder.
 * bootWithLibraries and bootError boot with loading turned on. Tests then compare the Device's
 * loaded and skipped file names with what the probe logged through details(). Two tests run their
 * check in a child process started by EXPECT_EXIT, so class lookup is tried in a process that has
 * not used those classes yet. The last test boots the real package tree instead of the fixture's
 * root.
 */
#include "Support.h"

#include "activator/LAActivator.h"
#include "avfoundation/AVFoundation.h"
#include "foundation/NSFileManager.h"
#include "platform/FileSystem.h"
#include "uikit/UIAlertView.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using springboard_test::phoneOn;

namespace {

// Path as the device sees it; libraryFolder places it under the test's root.
constexpr const char* kLibraries = "/Library/MobileSubstrate/DynamicLibraries";
// Old-style property-list text whose Filter names SpringBoard's bundle; a library with this file
// beside it is one SpringBoard loads.
constexpr const char* kSpringBoardFilter = "{ Filter = { Bundles = ( \"com.apple.springboard\" ); }; }";

class Loader : public springboard_test::SpringBoardTest {
public:
    fs::path libraryFolder() { return root() / kLibraries; }

    // The file is always named name.dylib and overwrites an earlier copy. With no filter, no plist
    // is written, so the library has no filter and is skipped, as D is below.
    void install(const std::string& name, std::optional<std::string> filter) {
        fs::copy_file(PROBE_LIBRARY, libraryFolder() / (name + ".dylib"), fs::copy_options::overwrite_existing);
        if (filter) write(name + ".plist", *filter);
    }
    void write(const std::string& fileName, const std::string& contents) {
        // The temporary stream is flushed and closed at the end of this statement, replacing any
        // earlier file of that name.
        std::ofstream(libraryFolder() / fileName) << contents;
    }
    device::Device& bootWithLibraries() {
        device::BootOptions o = phoneOn("6.0");
        o.loadLibraries = true;
        return boot(o);
    }
    // Device paths are cut down to file names so tests can compare plain names like "A.dylib".
    static std::vector<std::string> loadedNames(const device::Device& d) {
        std::vector<std::string> out;
        for (const auto& lib : d.libraries()) out.push_back(fs::path(lib.devicePath).filename().string());
        return out;
    }
    // A boot that succeeds returns "<no error>", so a case expecting an error fails on the
    // fragment search instead of the test crashing.
    std::string bootError(device::BootOptions o) {
        try {
            boot(std::move(o));
        } catch (const device::Error& e) {
            return e.what();
        }
        return "<no error>";
    }
};

// B is installed before A, yet A loads first: loading follows file name, not install order.
TEST_F(Loader, LoadsInNameOrderOnlyLibrariesWhoseFilterNamesSpringBoard) {
    install("B", kSpringBoardFilter);
    install("A", kSpringBoardFilter);
    // This filter names only Safari, so SpringBoard skips C.
    install("C", "{ Filter = { Bundles = ( \"com.apple.mobilesafari\" ); }; }");
    install("D", std::nullopt);
    // Bundles outside a Filter dictionary is no filter at all.
    install("E", "{ Bundles = ( \"com.apple.springboard\" ); }");
    // The filter can be in any property-list format.
    install("F", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Filter</key><dict>"
                 "<key>Bundles</key><array><string>com.apple.UIKit</string><string>com.apple.springboard</string>"
                 "</array></dict></dict></plist>\n");
    // A file that is not a .dylib shows up in neither the loaded list nor the skipped list.
    write("notes.txt", "not a library");

    device::Device& d = bootWithLibraries();

    EXPECT_EQ(loadedNames(d), (std::vector<std::string>{"A.dylib", "B.dylib", "F.dylib"}));
    EXPECT_EQ(d.skippedLibraries(), (std::vector<std::string>{"C.dylib", "D.dylib", "E.dylib"}));
    // Each probe initializer logs its name and a count. "1" shows it ran once in this boot.
    EXPECT_EQ(details("probe.init"), (std::vector<std::string>{"A 1", "B 1", "F 1"}));
    EXPECT_EQ(details("probe.load"), (std::vector<std::string>{"ProbeA", "ProbeB", "ProbeF"}));
    ASSERT_EQ(d.libraries().size(), 3u);
    // Library A registered exactly one class, ProbeA. Since C was never loaded, ProbeC is never
    // registered.
    ASSERT_EQ(d.libraries()[0].classes.size(), 1u);
    EXPECT_EQ(d.libraries()[0].classes[0]->name(), "ProbeA");
    EXPECT_EQ(rt::getClass("ProbeC"), nullptr);
}

TEST_F(Loader, EveryBootRunsTheInitializerAndLoadOnceWithFreshGlobals) {
    install("A", kSpringBoardFilter);
    for (int bootNumber = 1; bootNumber <= 3; ++bootNumber) {
        SCOPED_TRACE(bootNumber);
        bootWithLibraries();
        // "A 1" every time: a library kept mapped between boots would count on.
        EXPECT_EQ(details("probe.init"), (std::vector<std::string>{"A 1"}));
        EXPECT_EQ(details("probe.load"), (std::vector<std::string>{"ProbeA"}));
        EXPECT_NE(rt::getClass("ProbeA"), nullptr);
    }
    // Calling TearDown directly shuts the device down here, so the checks after it see the state
    // after shutdown.
    TearDown();
    EXPECT_EQ(rt::getClass("ProbeA"), nullptr);
    EXPECT_EQ(device::Device::current(), nullptr);
}

TEST_F(Loader, PrivateCopiesAreFreshPerBootAndRemovedAtShutdown) {
    install("A", kSpringBoardFilter);
    for (int bootNumber = 1; bootNumber <= 2; ++bootNumber) {
        device::BootOptions o = phoneOn("6.0");
        o.loadLibraries = true;
        // With private copies, each boot loads a fresh copy from the temp folder. devicePath still
        // reports the installed path, as the check below shows.
        o.privateLibraryCopies = true;
        device::Device& d = boot(o);
        EXPECT_EQ(details("probe.init"), (std::vector<std::string>{"A 1"}));
        ASSERT_EQ(d.libraries().size(), 1u);
        EXPECT_EQ(d.libraries()[0].devicePath, std::string(kLibraries) + "/A.dylib");
    }
    // The temp folder is looked up before TearDown, which is expected to remove this process's
    // copies from it.
    const fs::path tmp = fs::temp_directory_path();
    TearDown();
    for (const auto& entry : fs::directory_iterator(tmp)) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 is a starts-with test on "tandro-lib-<pid>-".
        EXPECT_FALSE(name.rfind("tandro-lib-" + std::to_string(getpid()) + "-", 0) == 0) << name << " left behind";
    }
}

TEST_F(Loader, ShutdownUnloadsTheLibrary) {
    install("A", kSpringBoardFilter);
    fs::path installed = libraryFolder() / "A.dylib";
    bootWithLibraries();
    // RTLD_NOLOAD only asks whether the file is already mapped and never maps it. A non-null
    // handle adds a reference, which dlclose drops again.
    void* whileBooted = dlopen(installed.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(whileBooted, nullptr);
    if (whileBooted) dlclose(whileBooted);
    TearDown();
    void* afterShutdown = dlopen(installed.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(afterShutdown, nullptr) << "the library stayed mapped after its device shut down";
    if (afterShutdown) dlclose(afterShutdown);
    // This boot did not ask for private copies, so the flag is off.
    EXPECT_FALSE(device::Device::usesPrivateCopies());
}

TEST_F(Loader, BadInstallationsFailWithTheirPath) {
    struct Case {
        const char* what;
        std::function<void(Loader&)> arrange;
        std::vector<std::string> expected;  // fragments of the message
    };
    const std::vector<Case> cases = {
        {"a library that is not one",
         [](Loader& t) {
             // A text file with a .dylib name and a SpringBoard filter, so the loader tries to
             // load it and fails.
             t.write("Broken.dylib", "not an ELF file");
             t.write("Broken.plist", kSpringBoardFilter);
         },
         {"cannot load library", "Broken.dylib"}},
        {"an unreadable filter",
         [](Loader& t) {
             // A truncated plist that cannot be parsed.
             t.install("A", "{ Filter = ");
         },
         {"cannot read filter", "A.plist"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied before each case so files from an earlier case cannot cause or
        // hide its error.
        fs::remove_all(libraryFolder());
        fs::create_directories(libraryFolder());
        c.arrange(*this);
        device::BootOptions o = phoneOn("6.0");
        o.loadLibraries = true;
        const std::string message = bootError(o);
        for (const std::string& fragment : c.expected) EXPECT_NE(message.find(fragment), std::string::npos) << message;
        // A failed boot leaves no current device behind.
        EXPECT_EQ(device::Device::current(), nullptr);
    }
}

TEST_F(Loader, BadBootOptionsAreRefusedBeforeAnythingRuns) {
    // A plain file used as a root, which the root check must reject.
    fs::path plainFile = root() / "/etc-file";
    std::ofstream(plainFile) << "x";
    // A root that exists but has no library folder, for the "no library folder" case.
    fs::path emptyRoot = fs::temp_directory_path() / "tandro-empty-root-test";
    fs::create_directories(emptyRoot);

    struct Case {
        const char* what;
        std::function<void(device::BootOptions&)> change;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"unknown profile", [](auto& o) { o.profile = "Newton"; }, {"\"Newton\"", "iPhone 4S"}},
        {"missing root", [](auto& o) { o.root = "/nonexistent/tandro-root"; }, {"/nonexistent/tandro-root", "does not exist"}},
        {"root is a file", [&](auto& o) { o.root = plainFile; }, {plainFile.string()}},
        {"no library folder", [&](auto& o) { o.root = emptyRoot; }, {kLibraries, emptyRoot.string()}},
        {"no root but libraries", [](auto& o) { o.root.clear(); }, {"no device root"}},
        {"front app not running", [](auto& o) { o.frontApp = "com.apple.weather"; }, {"com.apple.weather"}},
        {"unknown class to remove", [](auto& o) { o.removeClasses = {"SBNoSuchThing"}; }, {"SBNoSuchThing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device::BootOptions o = phoneOn("6.0");
        o.loadLibraries = true;
        // Each case starts from valid options on the fixture's root and breaks exactly one of
        // them.
        o.root = root().path();
        c.change(o);
        std::string message;
        try {
            // The Device is built directly, so the error must come from its constructor. An empty
            // message means the constructor returned normally.
            device::Device d(o);
        } catch (const device::Error& e) {
            message = e.what();
        }
        ASSERT_FALSE(message.empty()) << "booted anyway";
        for (const std::string& fragment : c.expected) EXPECT_NE(message.find(fragment), std::string::npos) << message;
    }
    fs::remove_all(emptyRoot);
}

// The second device uses a different version on the same root and must be refused while the first
// one runs.
TEST_F(Loader, OnlyOneDeviceRunsAtATime) {
    boot(phoneOn("6.0"));
    device::BootOptions second = phoneOn("5.1");
    second.root = root().path();
    EXPECT_THROW(device::Device{second}, device::Error);
    // The running device is untouched.
    EXPECT_NE(rt::getClass("SBAppSwitcherVolumeSlider"), nullptr);
}

// A library looks classes up by name during its load; the frameworks' classes must be there
// already, even in a process where nothing has used them yet. The check runs in a freshly started
// copy of this test program for that reason.
TEST_F(Loader, FrameworkClassesAreFoundByNameFromTheStartOfABoot) {
    // The threadsafe style re-runs the test program for the child, so the child starts in a fresh
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            boot(phoneOn("6.0"));
            int missing = 0;
            for (const char* name : {"NSObject", "NSMutableArray", "NSMutableDictionary", "UIView", "UIWindow",
                                     "UISlider", "UILongPressGestureRecognizer", "UIAlertView",
                                     "AVCaptureSession", "LAActivator"}) {
                // Every missing name is printed before the exit, so one run reports all of them.
                // The exit code is 0 only when nothing is missing and both subclass relations
                // hold.
                if (!rt::getClass(name)) {
                    std::fprintf(stderr, "no class %s\n", name);
                    ++missing;
                }
            }
            const bool kinds = rt::getClass("UIWindow")->isSubclassOf(rt::getClass("UIView")) &&
                               rt::getClass("NSMutableArray")->isSubclassOf(rt::getClass("NSArray"));
            std::exit(missing == 0 && kinds ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The methods the frameworks' classes answer by selector are there as early as the classes, in a
// process where no such object was made yet.
TEST_F(Loader, FrameworkMethodsAnswerBySelectorFromTheStartOfABoot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            boot(phoneOn("6.0"));
            int missing = 0;
            for (auto [cls, selector] : {std::pair{"UIAlertView", "_buttonClicked:"},
                                         std::pair{"UIScrollView", "handlePan:"},
                                         std::pair{"UIApplication", "nowPlayingApp"}}) {
                // A null imp means the class has no implementation for that selector. The exit
                // status is the number of misses, so 0 means every method was found.
                if (!rt::getClass(cls)->lookup(rt::sel(selector)).imp) {
                    std::fprintf(stderr, "-[%s %s] missing\n", cls, selector);
                    ++missing;
                }
            }
            if (!rt::getClass("UIApplication")->lookupClassMethod(rt::sel("sharedApplication")).imp) ++missing;
            std::exit(missing);
        },
        ::testing::ExitedWithCode(0), "");
}

// What a boot made for itself (SpringBoard and its singletons, the frameworks' shared objects, the
// alert window) ends with its process, and the next boot starts without it.
TEST_F(Loader, ShutdownReleasesWhatTheBootMade) {
    // One or more live instances of each kind are expected while booted and none after shutdown.
    const char* kinds[] = {"SpringBoard", "SBAppSwitcherController", "SBMediaController", "SBAwayController",
                           "UIScreen",    "UIDevice",                "UIWindow",          "UIAlertView",
                           "LAActivator", "NSFileManager",           "AVCaptureDevice"};
    device::BootOptions o = phoneOn("6.0");
    o.root = root().path();
    for (int boot = 1; boot <= 2; ++boot) {
        SCOPED_TRACE(boot);
        {
            // The Device lives only inside these braces, so leaving them shuts it down.
            device::Device d(o);
            LAActivator::sharedInstance()->registerListenerForName(rt::make<rt::Object>().get(), "probe");
            NSFileManager::defaultManager();
            ASSERT_NE(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), nullptr);
            auto alert = rt::make<UIAlertView>();
            alert->addButtonWithTitle("OK");
            alert->show();
            // A count of 1 on the second boot shows that the first boot's registration did not
            // survive its shutdown.
            EXPECT_EQ(LAActivator::sharedInstance()->registrationCount("probe"), 1);  // not the last boot's
            for (const char* kind : kinds) EXPECT_GT(rt::liveInstancesNamed(kind), 0) << kind;
        }
        for (const char* kind : kinds) EXPECT_EQ(rt::liveInstancesNamed(kind), 0) << kind;
    }
}

// The real package: the system's library loads from the package tree and is gone after shutdown.
TEST(PackageTree, TheSystemLibraryLoadsAndUnloadsWithEachBoot) {
    // This root is built from the package tree itself, not from the fixture.
    device::TemporaryRoot root;
    const fs::path library = root / "/Library/MobileSubstrate/DynamicLibraries/Tandro.dylib";
    ASSERT_TRUE(fs::exists(library));
    for (const char* picture : {"flashlight.png", "RotationOpen.png", "RotationClosed.png", "Default-NowPlaying.png"}) {
        EXPECT_TRUE(fs::exists(root / (std::string("/Library/Application Support/tandro/") + picture))) << picture;
    }
    for (const char* picture : {"SwitcherVolumeIcon.png", "brightness.png"}) {
        EXPECT_TRUE(fs::exists(root / (std::string("/System/Library/CoreServices/SpringBoard.app/") + picture))) << picture;
    }
    // The tree must not contain build-system files.
    EXPECT_FALSE(fs::exists(root / "/CMakeFiles"));

    for (const char* version : {"6.0", "5.1"}) {
        SCOPED_TRACE(version);
        device::BootOptions o = phoneOn(version);
        o.root = root.path();
        o.loadLibraries = true;
        {
            device::Device d(o);
            ASSERT_EQ(d.libraries().size(), 1u);
            EXPECT_NE(rt::getClass("Tandro"), nullptr);
        }
        // The class goes away with the device, and RTLD_NOLOAD checks that the library file is no
        // longer mapped.
        EXPECT_EQ(rt::getClass("Tandro"), nullptr);
        void* still = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << "Tandro.dylib stayed mapped after shutdown";
        if (still) dlclose(still);
    }
}

}  // namespace
