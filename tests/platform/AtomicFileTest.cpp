// The one file writer: a replacement appears whole or not at all, keeps the old file's mode (a new
// file gets the user's), never goes through a link, leaves nothing behind when it fails, and
// places files below a root only. The power-loss and failed-step behaviour of the preferences
// write is in tests/system/PreferencesFaultTest.cpp; here is what the writer promises any caller.

#include "support/FaultyFileCalls.h"
#include "support/Files.h"

#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tandro_test::FaultyFileCalls;
using test_support::contentsOf;
using test_support::namesIn;
using test_support::permissionBits;

// Each test gets a fresh folder under /tmp, removed afterwards, so listings see only what that
// test made.
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/tandro-atomic-XXXXXX";
        // mkdtemp replaces the X's in place, so templ then holds the created path; the ASSERT
        // stops the test if creation fails.
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir_ = templ;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form, so a failed cleanup cannot throw out of TearDown.
        fs::remove_all(dir_, ec);
    }

    fs::path at(const std::string& name) const { return dir_ / name; }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next line reads it.
    static void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

    fs::path dir_;
};

// The three ways to write a file, as one signature.
using Writer = std::function<bool(const fs::path&, const std::string&, std::string*)>;
const std::vector<std::pair<const char*, Writer>>& writers() {
    // Built once and shared; every writer returns false on failure and fills the error string when
    // one is given.
    static const std::vector<std::pair<const char*, Writer>> all = {
        {"atomic", [](const fs::path& p, const std::string& b, std::string* e) { return platform::writeFileAtomically(p, b, e); }},
        {"streamed",
         [](const fs::path& p, const std::string& b, std::string* e) {
             platform::AtomicFile f;
             if (!f.begin(p, e)) return false;
             // 7-byte pieces drive many small writes; for 10 bytes, pieces start at 0 and 7, and
             // substr cuts the second to 3 bytes.
             for (size_t i = 0; i < b.size(); i += 7) f.write(b.substr(i, 7));
             return f.commit(e);
         }},
        {"in place", [](const fs::path& p, const std::string& b, std::string* e) { return platform::writeFileInPlace(p, b, e); }},
    };
    return all;
}

TEST_F(AtomicFileTest, AStreamedFileAppearsWholeOnlyWhenCommitted) {
    put(at("rec.gif"), "old");
    // Pieces small and large, so both the gathering of small writes and the direct large write run.
    const std::string big(200 * 1024, 'b');
    // Small pieces are gathered, while the 70 KiB and 200 KiB pieces take the direct large write.
    const std::vector<std::string> pieces = {"GIF89a", std::string(70 * 1024, 'x'), "y", big, "z"};
    std::string whole;
    {
        platform::AtomicFile file;
        std::string error;
        ASSERT_TRUE(file.begin(at("rec.gif"), &error)) << error;
        for (const auto& piece : pieces) {
            ASSERT_TRUE(file.write(piece));
            whole += piece;
            EXPECT_EQ(contentsOf(at("rec.gif")), "old") << "the old file stays until the commit";
        }
        auto during = namesIn(dir_);
        // Exactly two names while writing: the target and one file in progress. The check expects
        // the hidden one listed first.
        ASSERT_EQ(during.size(), 2u);
        EXPECT_EQ(during[0][0], '.') << "the file being written is hidden beside the target";
        ASSERT_TRUE(file.commit(&error)) << error;
        // After a successful commit the object is spent, and a second commit fails.
        EXPECT_FALSE(file.commit(&error)) << "a commit happens once";
    }
    EXPECT_EQ(contentsOf(at("rec.gif")), whole);
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"rec.gif"});
}

TEST_F(AtomicFileTest, AnAbandonedFileLeavesNothing) {
    // Runs with and without an existing file; in both cases abandoning must leave the folder as it
    // was.
    for (bool old : {true, false}) {
        fs::remove(at("rec.gif"));
        if (old) put(at("rec.gif"), "old");
        {
            platform::AtomicFile dropped;
            ASSERT_TRUE(dropped.begin(at("rec.gif")));
            dropped.write(std::string(100 * 1024, 'x'));
            dropped.abandon();
            // Writes after abandon are refused.
            EXPECT_FALSE(dropped.write("more"));
            platform::AtomicFile destroyed;
            ASSERT_TRUE(destroyed.begin(at("rec.gif")));
            // `destroyed` is never committed; leaving the scope must discard its file like abandon
            // does.
            destroyed.write("unfinished");
        }
        EXPECT_EQ(namesIn(dir_), old ? std::vector<std::string>{"rec.gif"} : std::vector<std::string>{});
        if (old) {
            EXPECT_EQ(contentsOf(at("rec.gif")), "old");
        }
    }
}

TEST_F(AtomicFileTest, ANewFileGetsTheUsersModeAndARewriteKeepsTheOldOne) {
    // umask returns the old mask, put back at the end so later tests run under the mask they
    // started with.
    const mode_t saved = ::umask(0);
    for (const auto& [name, write] : writers()) {
        for (mode_t mask : {mode_t(022), mode_t(077), mode_t(002), mode_t(0)}) {
            SCOPED_TRACE(std::string(name) + " with umask 0" + std::to_string(mask));
            ::umask(mask);
            fs::remove(at("f"));
            ASSERT_TRUE(write(at("f"), "new", nullptr));
            // A new file gets 0666 less the mask: 022 gives 0644, 077 gives 0600, and 0 gives
            // 0666.
            EXPECT_EQ(permissionBits(at("f")), 0666u & ~mask);
        }
        ::umask(022);
        for (unsigned kept : {0600u, 0640u, 0755u, 0444u}) {
            SCOPED_TRACE(std::string(name) + " over mode 0" + std::to_string(kept));
            ::chmod(at("f").c_str(), kept);
            // The in-place write needs to open the file for writing, which 0444 forbids to a user.
            if (std::string(name) == "in place" && !(kept & 0200) && ::geteuid() != 0) continue;
            ASSERT_TRUE(write(at("f"), "again", nullptr));
            // The replacement carries the old file's mode, even 0755 or 0444, rather than the
            // umask's.
            EXPECT_EQ(permissionBits(at("f")), kept);
            EXPECT_EQ(contentsOf(at("f")), "again");
        }
        ::chmod(at("f").c_str(), 0644);
    }
    ::umask(saved);
}

// Whatever is at the name other than a regular file is refused and left exactly as it was: a link
// is never written through (nor replaced), and a FIFO is not waited on.
TEST_F(AtomicFileTest, RefusesALinkAFolderOrASpecialFileAtTheName) {
    const fs::path outside = at("outside.txt");
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* words;
    } cases[] = {
        {"link to a file", [&](const fs::path& p) { fs::create_symlink(outside, p); }, "is a symbolic link"},
        {"dangling link", [&](const fs::path& p) { fs::create_symlink(dir_ / "nowhere", p); }, "is a symbolic link"},
        {"link to a folder", [&](const fs::path& p) { fs::create_directory_symlink(dir_, p); }, "is a symbolic link"},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder"},
        {"FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, "is not a regular file"},
    };
    for (const auto& [writerName, write] : writers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writerName) + ", " + c.name);
            put(outside, "untouched");
            const fs::path target = at("target");
            // Makes the odd entry at `target`; its kind and the folder listing are then saved to
            // compare after the refused write.
            c.make(target);
            const auto before = namesIn(dir_);
            // symlink_status does not follow links, so this records what the name itself is.
            const auto type = fs::symlink_status(target).type();
            std::string error;
            // Every writer refuses, and the error string has to contain the case's words.
            EXPECT_FALSE(write(target, "payload", &error));
            EXPECT_NE(error.find(c.words), std::string::npos) << error;
            // The same names as before: no temporary file left behind.
            EXPECT_EQ(namesIn(dir_), before);
            EXPECT_EQ(contentsOf(outside), "untouched");
            EXPECT_EQ(fs::symlink_status(target).type(), type);
            // Removes only the link, never what it points to; the folder is empty, so fs::remove
            // succeeds.
            fs::remove(target);
        }
    }
}

// The rename is undone when the folder cannot be synced, so a failed write never leaves the new
// file visible; a file system without hard links writes all the same.
TEST_F(AtomicFileTest, AFolderThatCannotBeSyncedTakesTheNewFileBack) {
    for (bool old : {true, false}) {
        SCOPED_TRACE(old ? "replacing a file" : "a new file");
        fs::remove(at("f"));
        if (old) put(at("f"), "old");
        std::vector<std::string> calls;
        {
            // A counting run of a successful write, to find where the folder sync falls in the
            // call sequence.
            FaultyFileCalls counting(dir_);
            ASSERT_TRUE(platform::writeFileAtomically(at("f"), "new"));
            calls = counting.calls();
        }
        // Restores the starting state, so the failing run below begins where the counting run did.
        if (old) put(at("f"), "old");
        else fs::remove(at("f"));
        size_t sync = std::find(calls.begin(), calls.end(), "fsync folder") - calls.begin();
        ASSERT_LT(sync, calls.size());
        std::string error;
        {
            FaultyFileCalls faulty(dir_);
            // Fails only the folder sync, with EIO; every earlier call, the rename included,
            // succeeds.
            faulty.failAt(sync, EIO);
            EXPECT_FALSE(platform::writeFileAtomically(at("f"), "new", &error));
        }
        // The error names the failed step, then the system's text for EIO.
        EXPECT_EQ(error, "sync folder: Input/output error");
        // The rename was taken back: the old file is again in place, or no file exists at all.
        EXPECT_EQ(namesIn(dir_), old ? std::vector<std::string>{"f"} : std::vector<std::string>{});
        if (old) {
            EXPECT_EQ(contentsOf(at("f")), "old");
        }
    }

    // Second part: a failed hard link must fall back to another way of placing the file.
    put(at("f"), "old");
    std::vector<std::string> calls;
    {
        FaultyFileCalls counting(dir_);
        ASSERT_TRUE(platform::writeFileAtomically(at("f"), "new"));
        calls = counting.calls();
    }
    size_t link = std::find(calls.begin(), calls.end(), "linkat") - calls.begin();
    ASSERT_LT(link, calls.size());
    FaultyFileCalls noLinks(dir_);
    // EPERM on linkat, as on a file system without hard links; the write still succeeds with no
    // file left over.
    noLinks.failAt(link, EPERM);
    EXPECT_TRUE(platform::writeFileAtomically(at("f"), "newer"));
    EXPECT_EQ(contentsOf(at("f")), "newer");
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"f"});
}

TEST_F(AtomicFileTest, AFailedStreamSaysWhichStepAndLeavesNothing) {
    put(at("rec.gif"), "old");
    FaultyFileCalls faulty(dir_);
    // Counted from 0, so index 4 is the second write.
    faulty.failAt(4, ENOSPC);  // open folder, inspect, create, the first write, then the second
    platform::AtomicFile file;
    ASSERT_TRUE(file.begin(at("rec.gif")));
    const std::string chunk(64 * 1024, 'x');
    // The first 64 KiB write succeeds; the second reaches the failing call and fails.
    EXPECT_TRUE(file.write(chunk));
    EXPECT_FALSE(file.write(chunk));
    EXPECT_FALSE(file.write(chunk)) << "a stream stays failed";
    std::string error;
    // The commit fails and reports the first failure, with its step name.
    EXPECT_FALSE(file.commit(&error));
    EXPECT_EQ(error, "write: No space left on device");
    // The old file is untouched and no partial file remains.
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"rec.gif"});
    EXPECT_EQ(contentsOf(at("rec.gif")), "old");
}

// The model the power-loss tests rely on sees the classic fault: a file renamed into place before
// its data is synced may come back empty.
TEST_F(AtomicFileTest, TheDiskModelSeesARenameBeforeTheDataIsSynced) {
    put(at("f"), "old");
    FaultyFileCalls faulty(dir_);
    platform::FileCalls& calls = platform::fileCalls();
    // These are the raw calls, not the writer: the data is written and renamed with no fsync of
    // the file, and only the folder is synced.
    int folder = calls.openFolder(dir_.c_str());
    int fd = calls.openat(folder, ".f.tmp", O_WRONLY | O_CREAT | O_EXCL, 0644);
    calls.write(fd, "new", 3);
    calls.close(fd);
    calls.renameat(folder, ".f.tmp", "f");
    calls.fsync(folder);
    calls.close(folder);
    auto outcomes = faulty.afterPowerLoss("f");
    // An empty file is one possible outcome after power loss, because the file's data was never
    // synced.
    EXPECT_TRUE(outcomes.count(std::string()));
    // The folder sync made the rename last, so the old contents cannot come back.
    EXPECT_FALSE(outcomes.count(std::string("old"))) << "the folder was synced";
}

TEST_F(AtomicFileTest, FilesBeneathARootStayBelowIt) {
    const fs::path root = at("root"), outside = at("outside");
    // Links pointing out of the root by absolute and by relative paths, a link that stays inside,
    // and a final link to a file outside.
    fs::create_directories(root / "var" / "mobile");
    fs::create_directories(outside);
    put(root / "plain", "a file");
    fs::create_symlink(outside, root / "out-absolute");
    fs::create_symlink("../outside", root / "out-relative");
    fs::create_symlink("var", root / "in-root");
    fs::create_symlink(outside / "x", root / "var" / "final-link");

    // Missing folders, new and deeper here, are created below the root.
    ASSERT_TRUE(platform::writeFileBeneath(root, "/var/mobile/new/deeper/f.plist", "ok"));
    EXPECT_EQ(contentsOf(root / "var/mobile/new/deeper/f.plist"), "ok");
    // A path without a leading slash, with a doubled slash and a "." part, still lands at
    // var/mobile/g.
    ASSERT_TRUE(platform::writeFileBeneath(root, "var//./mobile/g", "ok"));
    EXPECT_EQ(contentsOf(root / "var/mobile/g"), "ok");

    // Each path must be refused with the given words. Any link on the way is refused, even one
    // that stays inside the root.
    struct Case {
        const char* path;
        const char* words;
    } cases[] = {
        {"/../outside/x", "climbs with '..'"},
        {"/var/../../outside/x", "climbs with '..'"},
        {"/out-absolute/x", "'/out-absolute' is a symbolic link"},
        {"/out-relative/x", "'/out-relative' is a symbolic link"},
        {"/in-root/mobile/x", "'/in-root' is a symbolic link"},
        {"/var/final-link", "is a symbolic link"},
        {"/plain/x", "'/plain' is not a folder"},
        {"/var/", "names no file"},
        {"/", "names no file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::writeFileBeneath(root, c.path, "escaped", &error)) << c.path;
        EXPECT_NE(error.find(c.words), std::string::npos) << c.path << ": " << error;
    }
    // No refused path wrote anything outside the root.
    EXPECT_TRUE(fs::is_empty(outside));
    // The final link is left as a link, not replaced by a file.
    EXPECT_TRUE(fs::is_symlink(root / "var" / "final-link"));
}

}  // namespace
