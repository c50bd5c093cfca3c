// The one-time notice after an unlock and the preferences file that records it, driven by real
// unlocks of the simulated device. The file is the notice's whole state, so every case is a file
// (or its absence) before the unlock and what the unlock leaves: an alert or none, and the file
// rewritten or byte-for-byte as it was.

#include "support/SystemFixture.h"

#include "foundation/Foundation.h"
#include "springboard/SBControllers.h"
#include "uikit/TouchInput.h"
#include "uikit/UIKit.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {

using tandro_test::SystemFixture;

constexpr const char* kPrefs = "/var/mobile/Library/Preferences/com.kestovar.tandro.plist";
constexpr const char* kTitle = "Tandro";
constexpr const char* kMessage =
    "Enable Tandro with activator to show a menu where you can scroll through your apps and access various "
    "other goodies! Happy launching! :)";

std::string xmlPlist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}
std::string dictWith(const std::string& entries) { return xmlPlist("<dict>" + entries + "</dict>"); }

// {showMsg: true, keep: "me"} in the binary format.
const std::string kBinaryShowTrue = {
    '\x62', '\x70', '\x6c', '\x69', '\x73', '\x74', '\x30', '\x30', '\xd2', '\x01', '\x02', '\x03', '\x04', '\x54',
    '\x6b', '\x65', '\x65', '\x70', '\x57', '\x73', '\x68', '\x6f', '\x77', '\x4d', '\x73', '\x67', '\x52', '\x6d',
    '\x65', '\x09', '\x08', '\x0d', '\x12', '\x1a', '\x1d', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x01',
    '\x01', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x05', '\x00', '\x00', '\x00', '\x00', '\x00',
    '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x1e'};

class FirstUnlockNoticeTest : public SystemFixture {
protected:
    void SetUp() override {
        std::filesystem::create_directories(prefsPath().parent_path());
        std::filesystem::remove(prefsPath());
    }
    void TearDown() override {
        SystemFixture::TearDown();
        std::error_code ec;
        std::filesystem::permissions(prefsPath().parent_path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }

    std::filesystem::path prefsPath() { return hostPath(kPrefs); }
    void writePrefs(const std::string& bytes) {
        std::ofstream(prefsPath(), std::ios::binary) << bytes;
    }
    std::optional<std::string> readPrefs() {
        std::ifstream in(prefsPath(), std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static rt::Ref<NSDictionary> readBack() { return NSDictionary::dictionaryWithContentsOfFile(kPrefs); }

    // The alerts shown and files written, in the order they happened.
    static std::vector<std::string> shownAndWritten() {
        std::vector<std::string> kinds;
        for (const auto& e : platform::events())
            if (e.kind == "alert.shown" || e.kind == "file.written") kinds.push_back(e.kind + " " + e.detail);
        return kinds;
    }
    static std::vector<std::string> shownThenWritten() {
        return {"alert.shown Tandro", std::string("file.written ") + kPrefs};
    }
    static BOOL showMsg(NSDictionary* d) {
        auto* n = d ? rt::cast<NSNumber>(d->objectForKey("showMsg")) : nullptr;
        EXPECT_NE(n, nullptr);
        EXPECT_TRUE(n && n->isBoolean());
        return n ? n->boolValue() : YES;
    }
};

TEST_F(FirstUnlockNoticeTest, NoFileShowsTheNoticeOnceAndRecordsIt) {
    boot();
    ASSERT_EQ(unlock(), 1u);
    auto alerts = uikit::alertsOnScreen();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, kTitle);
    EXPECT_EQ(alerts[0].message, kMessage);
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"Dismiss"});
    EXPECT_EQ(alerts[0].alert->delegate(), nullptr);

    // Shown before the file is written.
    EXPECT_EQ(shownAndWritten(), shownThenWritten());

    // A file that holds exactly one entry, written as XML.
    auto d = readBack();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->count(), 1u);
    EXPECT_EQ(showMsg(d.get()), NO);
    EXPECT_EQ(readPrefs().value_or("").rfind("<?xml", 0), 0u);

    // Its button only closes it.
    CGRect button = alerts[0].buttonFrames.at(0);
    uikit::touch::tap(CGPointMake(button.origin.x + button.size.width / 2, button.origin.y + button.size.height / 2));
    settle();
    EXPECT_TRUE(uikit::alertsOnScreen().empty());

    // Later unlocks, in this boot and the next, show nothing and write nothing.
    std::string recorded = readPrefs().value_or("");
    clearLog();
    EXPECT_EQ(unlock(), 0u);
    boot();
    EXPECT_EQ(unlock(), 0u);
    EXPECT_EQ(count("file.written"), 0u);
    EXPECT_EQ(readPrefs(), recorded);
}

TEST_F(FirstUnlockNoticeTest, DecisionByTheStoredValue) {
    struct Case {
        const char* name;
        std::string file;
        bool shown;
    };
    const Case cases[] = {
        {"true with other keys", dictWith("<key>showMsg</key><true/><key>keep</key><string>me</string>"
                                          "<key>n</key><integer>42</integer><key>list</key><array><real>1.5</real></array>"),
         true},
        {"binary, true", kBinaryShowTrue, true},
        {"false", dictWith("<key>showMsg</key><false/><key>keep</key><string>me</string>"), false},
        {"missing", dictWith("<key>keep</key><string>me</string>"), false},
        {"empty dictionary", dictWith(""), false},
        {"integer 1", dictWith("<key>showMsg</key><integer>1</integer>"), true},
        {"integer -3", dictWith("<key>showMsg</key><integer>-3</integer>"), true},
        {"integer 0", dictWith("<key>showMsg</key><integer>0</integer>"), false},
        {"real 0.5", dictWith("<key>showMsg</key><real>0.5</real>"), true},
        {"real 0", dictWith("<key>showMsg</key><real>0.0</real>"), false},
        {"string YES", dictWith("<key>showMsg</key><string>YES</string>"), true},
        {"string no", dictWith("<key>showMsg</key><string>no</string>"), false},
        {"string empty", dictWith("<key>showMsg</key><string></string>"), false},
        {"date", dictWith("<key>showMsg</key><date>2012-05-14T10:00:00Z</date>"), false},
        {"data", dictWith("<key>showMsg</key><data>AQ==</data>"), false},
        {"array", dictWith("<key>showMsg</key><array><true/></array>"), false},
        {"dictionary", dictWith("<key>showMsg</key><dict><key>a</key><true/></dict>"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePrefs(c.file);
        boot();
        auto before = NSDictionary::dictionaryWithContentsOfFile(kPrefs);
        ASSERT_TRUE(before);
        clearLog();
        EXPECT_EQ(unlock(), c.shown ? 1u : 0u);
        if (!c.shown) {
            EXPECT_EQ(count("file.written"), 0u);
            EXPECT_EQ(readPrefs(), c.file);
            continue;
        }
        // Shown first, then rewritten with the flag false and every other entry kept with its value.
        EXPECT_EQ(shownAndWritten(), shownThenWritten());
        auto after = readBack();
        ASSERT_TRUE(after);
        // Whatever format it was read from, it is written back as XML.
        EXPECT_EQ(readPrefs().value_or("").rfind("<?xml", 0), 0u);
        EXPECT_EQ(showMsg(after.get()), NO);
        EXPECT_EQ(after->count(), before->count());
        for (const auto& [key, value] : before->entries()) {
            if (key == "showMsg") continue;
            EXPECT_TRUE(foundation::isEqual(after->objectForKey(key), value.get())) << key;
        }
        dismissAlerts();
        EXPECT_EQ(unlock(), 0u);
    }
}

TEST_F(FirstUnlockNoticeTest, UnreadableFilesSilenceTheNoticeAndAreLeftAlone) {
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"truncated XML", dictWith("<key>showMsg</key><true/>").substr(0, 120)},
        {"truncated binary", kBinaryShowTrue.substr(0, 40)},
        {"binary with a broken trailer", kBinaryShowTrue.substr(0, kBinaryShowTrue.size() - 8) + std::string(8, '\xff')},
        {"not a property list", "showMsg = please\n\x01\x02"},
        {"root is an array", xmlPlist("<array><true/></array>")},
        {"root is a boolean", xmlPlist("<true/>")},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        writePrefs(bytes);
        boot();
        clearLog();
        EXPECT_EQ(unlock(), 0u);
        EXPECT_EQ(unlock(), 0u);
        EXPECT_EQ(count("file.written"), 0u);
        EXPECT_EQ(readPrefs(), bytes);
    }

    // A folder at the path is not a dictionary either.
    std::filesystem::remove(prefsPath());
    std::filesystem::create_directory(prefsPath());
    boot();
    EXPECT_EQ(unlock(), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(prefsPath()));
    std::filesystem::remove(prefsPath());
}

// When the record cannot be written the notice has still been shown, nothing is damaged, and it is
// due again at the next unlock.
TEST_F(FirstUnlockNoticeTest, AFailedWriteKeepsTheNoticeDue) {
    // A link that leads nowhere: no file, and the write refuses to go through a link.
    std::filesystem::create_symlink("nowhere.plist", prefsPath());
    boot();
    EXPECT_EQ(unlock(), 1u);
    dismissAlerts();
    EXPECT_EQ(unlock(), 1u);
    EXPECT_TRUE(std::filesystem::is_symlink(prefsPath()));
    EXPECT_FALSE(std::filesystem::exists(prefsPath()));
    std::filesystem::remove(prefsPath());
    dismissAlerts();

    // A link to a file that asks for the notice: read through the link, never written through it.
    std::filesystem::path target = prefsPath().parent_path() / "elsewhere.plist";
    const std::string wanted = dictWith("<key>showMsg</key><true/><key>keep</key><string>me</string>");
    std::ofstream(target, std::ios::binary) << wanted;
    std::filesystem::create_symlink(target.filename(), prefsPath());
    EXPECT_EQ(unlock(), 1u);
    dismissAlerts();
    EXPECT_EQ(unlock(), 1u);
    dismissAlerts();
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), wanted);
    std::filesystem::remove(prefsPath());
    std::filesystem::remove(target);

    // A folder that cannot take a new file (permissions mean nothing to the superuser).
    if (::geteuid() != 0) {
        writePrefs(wanted);
        std::filesystem::permissions(prefsPath().parent_path(),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_EQ(unlock(), 1u);
        dismissAlerts();
        EXPECT_EQ(unlock(), 1u);
        dismissAlerts();
        std::filesystem::permissions(prefsPath().parent_path(), std::filesystem::perms::owner_all);
        EXPECT_EQ(readPrefs(), wanted);
    }
}

}  // namespace
