// The preferences file through every way its write can go wrong. The write of the first unlock
// is played once without faults to learn its steps; then it is cut off after each step, as a power
// loss would, and every disk the machine may come back to is booted; and each step is made to fail
// with the errors a real disk gives. The file is always the whole old one or the whole new one,
// and the notice is due exactly when the old one is there.

#include "support/FaultyFileCalls.h"
#include "support/Files.h"
#include "support/SystemFixture.h"

#include "springboard/SBControllers.h"
#include "uikit/UIKit.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

using tandro_test::FaultyFileCalls;
using tandro_test::SystemFixture;
namespace fs = std::filesystem;

constexpr const char* kPrefs = "/var/mobile/Library/Preferences/com.kestovar.tandro.plist";
constexpr const char* kName = "com.kestovar.tandro.plist";

const std::string kAsksForTheNotice =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>showMsg</key><true/>"
    "<key>keep</key><string>me</string></dict>\n</plist>\n";

// How the writer names each step in its errors, by the call that makes it.
const std::map<std::string, std::string> kStepNames = {
    {"openFolder", "open folder"}, {"inspect", "inspect"},   {"openat", "create"},
    {"write", "write"},            {"fchmod", "chmod"},      {"fsync file", "sync"},
    {"close file", "close"},       {"linkat", "keep old"},   {"renameat", "rename"},
    {"fsync folder", "sync folder"},
};
// Once the folder is synced the new file is in place for good; these calls only tidy up.
const std::set<std::string> kAfterCommit = {"unlinkat", "close folder"};

struct Start {
    const char* name;
    std::optional<std::string> file;  // the preferences file before the unlock, if any
};
const Start kStarts[] = {{"an old file that asks for the notice", kAsksForTheNotice}, {"no file yet", std::nullopt}};

class PreferencesFaultTest : public SystemFixture {
protected:
    fs::path folder() { return hostPath(kPrefs).parent_path(); }

    // Lays out the preferences folder as `file` says, and nothing else in it.
    void lay(const std::optional<std::string>& file) {
        fs::create_directories(folder());
        for (const auto& e : fs::directory_iterator(folder())) fs::remove_all(e.path());
        if (file) std::ofstream(hostPath(kPrefs), std::ios::binary) << *file;
    }
    std::optional<std::string> file() {
        std::ifstream in(hostPath(kPrefs), std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> folderNames() {
        return test_support::namesIn(folder());
    }


    // The calls of one write without faults from `start`, and the file it leaves.
    std::pair<std::vector<std::string>, std::string> cleanWrite(const Start& start) {
        lay(start.file);
        boot();
        std::vector<std::string> calls;
        {
            FaultyFileCalls faulty(folder());
            EXPECT_EQ(unlock(), 1u);
            calls = faulty.calls();
        }
        shutdown();
        return {calls, file().value_or("")};
    }
};

TEST_F(PreferencesFaultTest, PowerLossAfterAnyStepLeavesTheOldFileOrTheNewOne) {
    size_t cuts = 0, disks = 0, lost = 0;
    for (const Start& start : kStarts) {
        SCOPED_TRACE(start.name);
        auto [calls, written] = cleanWrite(start);
        ASSERT_GE(calls.size(), 7u);
        for (size_t k = 1; k <= calls.size(); ++k) {
            SCOPED_TRACE("power lost after " + calls[k - 1] + " (call " + std::to_string(k) + ")");
            lay(start.file);
            boot();
            std::set<std::optional<std::string>> outcomes;
            {
                FaultyFileCalls faulty(folder());
                faulty.cutAt(k);
                EXPECT_EQ(unlock(), 1u);
                outcomes = faulty.afterPowerLoss(kName);
            }
            shutdown();
            ++cuts;
            for (const auto& outcome : outcomes) {
                ++disks;
                const bool old = outcome == start.file;
                if (!old && outcome != written) {
                    ++lost;
                    ADD_FAILURE() << "the disk may hold " << (outcome ? std::to_string(outcome->size()) + " bytes" : "no file")
                                  << ", neither the old file nor the new one";
                    continue;
                }
                // The machine comes back with this disk: the notice is due only if the write never
                // happened, and the file reads as what it holds.
                lay(outcome);
                boot();
                EXPECT_EQ(unlock(), old ? 1u : 0u) << (old ? "old file" : "new file");
                EXPECT_EQ(file(), written);
                dismissAlerts();
                shutdown();
            }
        }
    }
    std::printf("power cut after each step: %zu cuts, %zu possible disks, %zu files lost\n", cuts, disks, lost);
    RecordProperty("cuts", int(cuts));
    RecordProperty("lost", int(lost));
    EXPECT_EQ(lost, 0u);
}

TEST_F(PreferencesFaultTest, AnyStepFailingKeepsTheOldFileAndTheNoticeDue) {
    const int codes[] = {ENOSPC, EIO, EROFS, EACCES};
    size_t faults = 0, lost = 0;
    for (const Start& start : kStarts) {
        SCOPED_TRACE(start.name);
        auto [calls, written] = cleanWrite(start);
        for (size_t i = 0; i < calls.size(); ++i) {
            for (int code : codes) {
                SCOPED_TRACE(calls[i] + " (call " + std::to_string(i) + ") fails with " + std::strerror(code));
                lay(start.file);
                boot();
                clearLog();
                {
                    FaultyFileCalls faulty(folder());
                    faulty.failAt(i, code);
                    EXPECT_EQ(unlock(), 1u);
                    ASSERT_EQ(faulty.calls()[i], calls[i]) << "the write took another road";
                }
                ++faults;
                if (kAfterCommit.count(calls[i])) {
                    // The new file was already in place for good.
                    if (file() != written) ++lost;
                    EXPECT_EQ(file(), written);
                    EXPECT_EQ(count("file.failed"), 0u);
                    dismissAlerts();
                    EXPECT_EQ(unlock(), 0u);
                    shutdown();
                    continue;
                }
                if (file() != start.file) ++lost;
                EXPECT_EQ(file(), start.file) << "the old file is not whole";
                std::vector<std::string> expected;
                if (start.file) expected.push_back(kName);
                EXPECT_EQ(folderNames(), expected) << "something was left beside the file";

                // The log says which step failed and why.
                auto failed = log("file.failed");
                ASSERT_EQ(failed.size(), 1u);
                ASSERT_TRUE(kStepNames.count(calls[i])) << calls[i];
                EXPECT_EQ(failed[0].detail,
                          std::string(kPrefs) + ": " + kStepNames.at(calls[i]) + ": " + std::strerror(code));
                EXPECT_EQ(count("file.written"), 0u);

                // Still due: the next unlock shows it again, and this time the write goes through.
                dismissAlerts();
                EXPECT_EQ(unlock(), 1u);
                EXPECT_EQ(file(), written);
                dismissAlerts();
                shutdown();
            }
        }
    }
    std::printf("each step failing with ENOSPC, EIO, EROFS, EACCES: %zu faults, %zu files lost\n", faults, lost);
    RecordProperty("faults", int(faults));
    RecordProperty("lost", int(lost));
    EXPECT_EQ(lost, 0u);
}

}  // namespace
