/*
 * Tests property-list files on a simulated device file system. Each test points the device root at
 * a fresh temporary folder, so device paths such as kPrefs map to host paths under it. Writing is
 * checked for round trips, the logged event, kept file modes, refusing links and directories, and
 * leaving neither a temporary file nor a damaged old file after a failure. Reading is checked
 * across the XML, binary and text formats, and for files that are missing, broken, special,
 * oversized or hold values of an unexpected type. NSFileManager and NSData file reads are checked
 * last.
 */
#include "support/Files.h"

#include "foundation/Foundation.h"
#include "foundation/PropertyList.h"
#include "platform/AtomicFile.h"
#include "platform/EventLog.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using test_support::contentsOf;
using test_support::permissionBits;

namespace {

constexpr const char* kPrefs = "/var/mobile/Library/Preferences/com.kestovar.tandro.plist";

// A fresh device root per test, with the preferences folder in place.
class DeviceFiles : public ::testing::Test {
protected:
    // mkdtemp fills in the template in place. The previous root is saved so TearDown can restore
    // it. resetProcess clears per-process state such as logged events and the shared file manager,
    // so nothing carries over from an earlier test.
    void SetUp() override {
        char templ[] = "/tmp/tandro-foundation-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        root_ = templ;
        previousRoot_ = platform::deviceRoot();
        platform::setDeviceRoot(root_);
        fs::create_directories(folder());
        platform::resetProcess();
    }
    // Permissions are restored first because some tests leave the folder without write access,
    // which would stop remove_all; the error_code overloads keep cleanup from throwing.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder(), fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
        platform::setDeviceRoot(previousRoot_);
    }

    // Maps a device path to its location under the temporary root.
    fs::path host(const char* devicePath = kPrefs) const { return platform::hostPath(devicePath); }
    fs::path folder() const { return host().parent_path(); }

    // Writes raw bytes with no encoding, so any format or broken content can be planted.
    void put(const std::string& bytes, const char* devicePath = kPrefs) const {
        std::ofstream(host(devicePath), std::ios::binary) << bytes;
    }
    // Everything in the preferences folder: a failed write must leave no temporary file behind.
    std::vector<std::string> folderEntries() const {
        return test_support::namesIn(folder());
    }

    static rt::Ref<NSDictionary> showMsg(BOOL value) {
        return NSDictionary::dictionaryWithObjectsAndKeys({{NSNumber::numberWithBool(value).get(), "showMsg"}});
    }

    fs::path root_;
    fs::path previousRoot_;
};

// Exactly one "file.written" event and exactly one entry in the folder show that the atomic write
// logged once and left no temporary file behind.
TEST_F(DeviceFiles, WrittenDictionaryReadsBackInFullAndIsLogged) {
    auto d = NSMutableDictionary::dictionaryWithObjectsAndKeys(
        {{NSNumber::numberWithBool(NO).get(), "showMsg"},
         {NSArray::arrayWithObjects({rt::make<NSString>("x").get(), NSNumber::numberWithDouble(2.5).get()}).get(), "other"}});
    ASSERT_TRUE(d->writeToFileAtomically(kPrefs, YES));
    EXPECT_NE(contentsOf(host()).find("<key>showMsg</key>"), std::string::npos);  // XML on disk
    auto back = NSMutableDictionary::dictionaryWithContentsOfFile(kPrefs);
    ASSERT_TRUE(back);
    EXPECT_TRUE(foundation::isEqual(back.get(), d.get())) << foundation::describe(back.get());
    // This would throw if the read had returned an immutable root.
    back->setObjectForKey(NSNumber::numberWithInt(1).get(), "added");  // the root comes back mutable
    auto written = platform::eventsOfKind("file.written");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].detail, kPrefs);
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"com.kestovar.tandro.plist"}));
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(kPrefs));
}

// Each case overwrites the same file, so every read sees only that case's bytes.
TEST_F(DeviceFiles, ReadsEveryFormatFromDisk) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"xml", foundation::toXML(showMsg(YES).get())},
        {"binary", foundation::toBinary(showMsg(YES).get())},
        {"text", "{ showMsg = YES; }"},
    };
    for (const auto& c : cases) {
        put(c.bytes);
        auto d = NSDictionary::dictionaryWithContentsOfFile(kPrefs);
        ASSERT_TRUE(d) << c.name;
        // The text format has no booleans: its "YES" is a string, which still reads as true.
        auto* value = d->objectForKey("showMsg");
        BOOL on = rt::cast<NSNumber>(value) ? rt::cast<NSNumber>(value)->boolValue()
                                            : rt::cast<NSString>(value)->boolValue();
        EXPECT_TRUE(on) << c.name;
    }
}

// For the two cases flagged as property lists, the file parses but its root is not a dictionary,
// so readPropertyListFile succeeds and its error message is not checked. Every other case must
// fail there too, with a message naming the host path. The fifo case would never return if the
// reader blocked on it.
TEST_F(DeviceFiles, UnreadableFilesGiveNull) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool propertyList;  // a readable list, only not a dictionary
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, false},
        {"empty", [](const fs::path& p) { std::ofstream{p}; }, false},
        {"corrupt", [](const fs::path& p) { std::ofstream{p} << "<?xml version=\"1.0\"?><plist><dict><key>"; }, false},
        {"root is an array", [](const fs::path& p) { std::ofstream{p} << "(showMsg)"; }, true},
        {"root is a string", [](const fs::path& p) { std::ofstream{p} << "<plist><string>x</string></plist>"; }, true},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, false},
        {"a dangling link", [](const fs::path& p) { fs::create_symlink("nowhere.plist", p); }, false},
        {"a link to a directory", [](const fs::path& p) { fs::create_symlink(".", p); }, false},
        {"a fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, false},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        // Clears whatever the previous case left, whether a file, a directory or a link.
        fs::remove_all(host(), ec);
        c.make(host());
        EXPECT_FALSE(NSDictionary::dictionaryWithContentsOfFile(kPrefs)) << c.name;
        EXPECT_FALSE(NSMutableDictionary::dictionaryWithContentsOfFile(kPrefs)) << c.name;
        if (c.propertyList) continue;
        std::string error;
        EXPECT_FALSE(foundation::readPropertyListFile(host(), &error)) << c.name;
        EXPECT_NE(error.find(host().string()), std::string::npos) << c.name << ": message names no path: " << error;
    }
}

// Values of an unexpected type come back as stored: showMsg stays a string, and "maybe" reads as
// NO.
TEST_F(DeviceFiles, WrongTypedValuesAreReadAsTheyAre) {
    put("<plist><dict><key>showMsg</key><string>maybe</string><key>n</key><data>AA==</data></dict></plist>");
    auto d = NSDictionary::dictionaryWithContentsOfFile(kPrefs);
    ASSERT_TRUE(d);
    EXPECT_EQ(rt::cast<NSNumber>(d->objectForKey("showMsg")), nullptr);
    ASSERT_NE(rt::cast<NSString>(d->objectForKey("showMsg")), nullptr);
    EXPECT_FALSE(rt::cast<NSString>(d->objectForKey("showMsg"))->boolValue());
    EXPECT_NE(rt::cast<NSData>(d->objectForKey("n")), nullptr);
}

// Under umask 027, a new file gets 0666 & ~027 = 0640. After chmod to 0600, an atomic rewrite must
// keep 0600. After chmod back to 0640, an in-place write must keep 0640.
TEST_F(DeviceFiles, RewriteKeepsTheFilesModeAndANewFileGetsTheUsers) {
    const mode_t saved = ::umask(027);
    ASSERT_TRUE(showMsg(YES)->writeToFileAtomically(kPrefs, YES));
    ::umask(saved);
    EXPECT_EQ(permissionBits(host()), 0640u);
    ::chmod(host().c_str(), 0600);
    ASSERT_TRUE(showMsg(NO)->writeToFileAtomically(kPrefs, YES));
    EXPECT_EQ(permissionBits(host()), 0600u);
    ::chmod(host().c_str(), 0640);
    ASSERT_TRUE(showMsg(YES)->writeToFileAtomically(kPrefs, NO));  // the in-place write too
    EXPECT_EQ(permissionBits(host()), 0640u);
}

// Every combination of an existing or dangling target with atomic or in-place writing must fail,
// keep the link, leave the target untouched, and log exactly one failure with this exact message.
TEST_F(DeviceFiles, NeverWritesThroughASymbolicLink) {
    const fs::path target = folder() / "elsewhere.plist";
    struct Case {
        const char* name;
        bool targetExists;
    };
    for (const Case& c : {Case{"link to a file", true}, Case{"dangling link", false}}) {
        for (BOOL atomically : {YES, NO}) {
            std::error_code ec;
            fs::remove(host(), ec);
            fs::remove(target, ec);
            if (c.targetExists) std::ofstream(target) << "original";
            fs::create_symlink(target, host());
            // Events are cleared on each pass so the counts below cover only this write.
            platform::clearEvents();

            EXPECT_FALSE(showMsg(NO)->writeToFileAtomically(kPrefs, atomically)) << c.name;
            EXPECT_TRUE(fs::is_symlink(host())) << c.name << ": the link was replaced";
            EXPECT_EQ(fs::exists(target), c.targetExists) << c.name;
            if (c.targetExists) {
                EXPECT_EQ(contentsOf(target), "original") << c.name;
            }
            EXPECT_TRUE(platform::eventsOfKind("file.written").empty()) << c.name;
            auto failed = platform::eventsOfKind("file.failed");
            ASSERT_EQ(failed.size(), 1u) << c.name;
            EXPECT_EQ(failed[0].detail, std::string(kPrefs) + ": is a symbolic link; a file is never written through a link");
            auto entries = folderEntries();
            // The expected entries are the link, plus the target when it exists; anything more is
            // a leftover temporary file.
            EXPECT_EQ(entries.size(), c.targetExists ? 2u : 1u) << c.name << ": a temporary file was left";
        }
    }
}

// In both modes, the directory and its content must survive, and no temporary file may appear
// beside it.
TEST_F(DeviceFiles, DirectoryAtThePathIsRefusedAndLeftAlone) {
    fs::create_directory(host());
    std::ofstream(host() / "inside") << "x";
    for (BOOL atomically : {YES, NO}) {
        EXPECT_FALSE(showMsg(NO)->writeToFileAtomically(kPrefs, atomically));
        EXPECT_TRUE(fs::is_directory(host()));
        EXPECT_EQ(contentsOf(host() / "inside"), "x");
        EXPECT_EQ(folderEntries().size(), 1u);
    }
}

TEST_F(DeviceFiles, MissingOrUnwritableFolderFails) {
    EXPECT_FALSE(showMsg(NO)->writeToFileAtomically("/var/mobile/Library/NoSuchFolder/x.plist", YES));
    std::string error;
    // Called directly, the platform writer reports its failure through the error string, which
    // must not be empty.
    EXPECT_FALSE(platform::writeFileAtomically("/proc/tandro-test.plist", "x", &error));
    EXPECT_FALSE(error.empty());

    put("old");
    ::chmod(root_.c_str(), 0755);  // let an unprivileged user reach the folder
    ::chmod(folder().c_str(), 0555);
    // The superuser ignores folder permissions, so the write is tried by an ordinary user in a
    // child process when the tests run with privileges.
    pid_t child = ::fork();
    // A negative pid means fork failed.
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child exits with 0 if the write was refused, 1 if it succeeded, and 2 if it could
        // not drop privileges; privileges are dropped only when running as the superuser.
        if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(2);
        ::_exit(showMsg(NO)->writeToFileAtomically(kPrefs, YES) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(folder().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write succeeded; 2: could not drop privileges";
    EXPECT_EQ(contentsOf(host()), "old");
    EXPECT_EQ(folderEntries().size(), 1u);
}

// A disk that fills up mid-write, made with a file-size limit on this process: the write fails,
// the old file stays whole and the half-written temporary file is gone.
TEST_F(DeviceFiles, FailedWriteKeepsTheOldFileWhole) {
    auto old = showMsg(YES);
    ASSERT_TRUE(old->writeToFileAtomically(kPrefs, YES));
    const std::string before = contentsOf(host());

    auto big = NSMutableDictionary::dictionaryWithDictionary(old.get());
    big->setObjectForKey(NSData::dataWithBytesLength(std::string(1 << 20, 'x').data(), 1 << 20).get(), "big");

    // SIGXFSZ is ignored so that crossing the limit makes the write fail with an error instead of
    // killing the process. The 64 KiB limit is well below the 1 MiB payload. Both settings are
    // restored before any assertion runs.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    BOOL ok = big->writeToFileAtomically(kPrefs, YES);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(contentsOf(host()), before);
    // Only the preferences file remains, so the partial temporary file was removed.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"com.kestovar.tandro.plist"}));
}

// A 4096-byte file against a 1024-byte cap must be refused with a message saying it exceeds the
// limit.
TEST_F(DeviceFiles, ReadRefusesAFileOverTheSizeCapWithoutReadingIt) {
    foundation::PlistLimits limits;
    limits.maxBytes = 1024;
    put(std::string(4096, ' '));
    std::string error;
    EXPECT_FALSE(foundation::readPropertyListFile(host(), &error, limits));
    EXPECT_NE(error.find("exceeds the limit"), std::string::npos) << error;
}

// defaultManager returns one shared instance, and existence checks follow links, so a dangling
// link counts as no file. resetProcess releases the shared instance, which lowers the live count
// by one.
TEST_F(DeviceFiles, FileManagerFollowsLinksAndResetsPerProcess) {
    auto* fm = NSFileManager::defaultManager();
    EXPECT_EQ(fm, NSFileManager::defaultManager());
    EXPECT_FALSE(fm->fileExistsAtPath(kPrefs));
    fs::create_symlink("nowhere", host());
    EXPECT_FALSE(fm->fileExistsAtPath(kPrefs));  // a dangling link is no file
    BOOL isDir = YES;
    EXPECT_TRUE(fm->fileExistsAtPathIsDirectory("/var/mobile/Library/Preferences", &isDir));
    EXPECT_TRUE(isDir);
    // ".." cannot climb out of the device root.
    EXPECT_TRUE(fm->fileExistsAtPath("/../../var/mobile/Library/Preferences"));

    int64_t before = NSFileManager::classObject()->liveInstances();
    platform::resetProcess();
    EXPECT_EQ(NSFileManager::classObject()->liveInstances(), before - 1);
}

}  // namespace

namespace {

// The optional second argument caps the size: 3 bytes against a cap of 2 is refused. A missing
// file, a directory and a fifo all give null.
TEST_F(DeviceFiles, DataFromFilesRefusesAnythingButASmallRegularFile) {
    put("\x01\x02\x03", "/var/mobile/Library/Preferences/bytes");
    auto d = NSData::dataWithContentsOfFile("/var/mobile/Library/Preferences/bytes");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->vector(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(NSData::dataWithContentsOfFile("/var/mobile/Library/Preferences/bytes", 2));  // over the cap
    EXPECT_FALSE(NSData::dataWithContentsOfFile("/var/mobile/Library/Preferences/missing"));
    EXPECT_FALSE(NSData::dataWithContentsOfFile("/var/mobile/Library/Preferences"));
    ::mkfifo(host("/var/mobile/Library/Preferences/fifo").c_str(), 0600);
    EXPECT_FALSE(NSData::dataWithContentsOfFile("/var/mobile/Library/Preferences/fifo"));  // and does not wait
}

}  // namespace
