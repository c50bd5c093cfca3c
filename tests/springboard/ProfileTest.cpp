/*
 * Checks the table of simulated device profiles and the version rules around it. It covers each
 * profile's model, screen, scale, icon size and torch; how loosely a name may be written; the
 * error for an unknown name; which SpringBoard era a system version maps to; and which versions
 * each device could run. The tests read the table through profiles, profileNamed and findProfile
 * and compare it against literal cases. The first test asserts the table's size, so adding a
 * profile means adding its case there.
 */
#include "device/DeviceProfile.h"
#include "springboard/SystemVersion.h"

#include <gtest/gtest.h>

namespace {

// One expected row of the profile table; screen is in points and scale multiplies it into pixels.
struct ProfileCase {
    const char* name;
    const char* model;
    CGSize screen;
    CGFloat scale;
    CGSize iconView;
    bool torch;
};

TEST(DeviceProfiles, EachDeviceHasItsModelScreenIconSizeAndTorch) {
    const ProfileCase cases[] = {
        {"iPhone 3GS", "iPhone", {320, 480}, 1, {60, 62}, false},
        {"iPhone 4", "iPhone", {320, 480}, 2, {60, 62}, true},
        {"iPhone 4S", "iPhone", {320, 480}, 2, {60, 62}, true},
        {"iPhone 5", "iPhone", {320, 568}, 2, {60, 62}, true},
        {"iPod touch (4th generation)", "iPod touch", {320, 480}, 2, {60, 62}, false},
        {"iPod touch (5th generation)", "iPod touch", {320, 568}, 2, {60, 62}, true},
        {"iPad 2", "iPad", {768, 1024}, 1, {74, 76}, false},
        {"iPad (3rd generation)", "iPad", {768, 1024}, 2, {74, 76}, false},
        {"iPad mini", "iPad", {768, 1024}, 1, {74, 76}, false},
    };
    // Checking the table's size means a profile added without a case here fails the test.
    ASSERT_EQ(device::profiles().size(), std::size(cases));
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const device::DeviceProfile& p = device::profileNamed(c.name);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.model, c.model);
        EXPECT_EQ(p.screenSize, c.screen);
        EXPECT_EQ(p.scale, c.scale);
        EXPECT_EQ(p.iconViewSize, c.iconView);
        EXPECT_EQ(p.hasTorch, c.torch);
        // Every profile has a camera, including those without a torch.
        EXPECT_TRUE(p.hasCamera);
        // isPad must agree with the model string, for example the three iPad rows.
        EXPECT_EQ(p.isPad(), std::string(c.model) == "iPad");
    }
}

// Case and separators (space, hyphen, underscore, brackets) are ignored, so "ipad-3rd-generation"
// finds "iPad (3rd generation)".
TEST(DeviceProfiles, NamesMatchWithoutCaseAndWithAnySeparators) {
    const std::pair<const char*, const char*> cases[] = {
        {"iphone-5", "iPhone 5"},
        {"IPHONE 4s", "iPhone 4S"},
        {"iPhone_3GS", "iPhone 3GS"},
        {"  ipad   mini ", "iPad mini"},
        {"ipod-touch-5th-generation", "iPod touch (5th generation)"},
        {"iPod touch 4th generation", "iPod touch (4th generation)"},
        {"ipad-3rd-generation", "iPad (3rd generation)"},
    };
    for (auto [given, expected] : cases) {
        const device::DeviceProfile* p = device::findProfile(given);
        ASSERT_NE(p, nullptr) << given;
        EXPECT_EQ(p->name, expected) << given;
    }
    // Separators only separate: they do not join or split words differently.
    EXPECT_EQ(device::findProfile("iphone5"), nullptr);
    // A separator inside "4S" splits it into two words, so "iPhone 4 S" matches nothing.
    EXPECT_EQ(device::findProfile("iPhone 4 S"), nullptr);
    // A name that is empty or only separators matches no profile, rather than the first one.
    EXPECT_EQ(device::findProfile(""), nullptr);
    EXPECT_EQ(device::findProfile("---"), nullptr);
}

// profileNamed throws instead of returning null. The message must quote the given name and list
// every known profile name.
TEST(DeviceProfiles, AnUnknownNameIsAnErrorNamingItAndTheKnownOnes) {
    try {
        device::profileNamed("iPhone 11");
        FAIL() << "no error for an unknown profile";
    } catch (const device::Error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("\"iPhone 11\""), std::string::npos) << message;
        for (const auto& p : device::profiles()) EXPECT_NE(message.find(p.name), std::string::npos) << p.name;
    }
}

// Worked cases: "4.3.5" and "4" map to Four; "5", "5.0.1" and "5.1.1" map to Five; 6.0 and later,
// for example "10.3", map to Six. Text that does not parse, such as "", "beta" or "5beta", also
// maps to Six.
TEST(SystemVersions, EachVersionGetsTheNearestSpringBoard) {
    const std::pair<const char*, sb::Era> cases[] = {
        {"5.0", sb::Era::Five},   {"5.0.1", sb::Era::Five}, {"5.1.1", sb::Era::Five},
        {"5", sb::Era::Five},     {"6.0", sb::Era::Six},    {"6.0.2", sb::Era::Six},
        {"6.1", sb::Era::Six},    {"7.0", sb::Era::Six},    {"10.3", sb::Era::Six},
        {"4.3.5", sb::Era::Four}, {"4", sb::Era::Four},     {"", sb::Era::Six},
        {"beta", sb::Era::Six},   {"5beta", sb::Era::Six},  {"99999999.1", sb::Era::Six},
    };
    for (auto [version, era] : cases) EXPECT_EQ(sb::eraForVersion(version), era) << '"' << version << '"';
}

}  // namespace

namespace {

// The versions each device ran, at the edges of its range and across a major release.
TEST(DeviceProfiles, EachDeviceRanOnlyTheVersionsItShippedWithOrWasGiven) {
    // Worked edges: the iPhone 3GS ran 3.0 through 6.1.6 but not 2.2.1 or 6.2, and "6" alone
    // counts as 6.0 on the iPhone 5.
    struct Case {
        const char* device;
        const char* version;
        bool ran;
    } cases[] = {
        {"iPhone 3GS", "3.0", true},     {"iPhone 3GS", "2.2.1", false}, {"iPhone 3GS", "6.1.6", true},
        {"iPhone 3GS", "6.2", false},    {"iPhone 3GS", "7.0", false},   {"iPhone 4", "7.1.2", true},
        {"iPhone 4", "8.0", false},      {"iPhone 4", "3.1.3", false},   {"iPhone 4S", "4.3", false},
        {"iPhone 4S", "5.0", true},      {"iPhone 4S", "9.3.5", true},   {"iPhone 5", "5.1.1", false},
        {"iPhone 5", "6", true},         {"iPod touch (4th generation)", "4.0", false},
        {"iPod touch (4th generation)", "4.1", true},  {"iPod touch (4th generation)", "6.1.6", true},
        {"iPod touch (5th generation)", "5.1", false}, {"iPad 2", "4.3", true},
        {"iPad 2", "4.2.1", false},      {"iPad (3rd generation)", "5.0.1", false},
        {"iPad (3rd generation)", "5.1", true},        {"iPad mini", "5.1.1", false},
        {"iPad mini", "6.0", true},
        // Not a version at all: no device ran it.
        {"iPhone 4S", "", false},        {"iPhone 4S", "6.x", false},    {"iPhone 4S", "6..0", false},
        {"iPhone 4S", "6.0.", false},
    };
    // Malformed versions such as "6..0" or a trailing dot are never reported as run.
    for (const Case& c : cases)
        EXPECT_EQ(device::profileNamed(c.device).ran(c.version), c.ran) << c.device << " on " << c.version;
}

TEST(DeviceProfiles, VersionRangesReadAsTheDevicesPageShowsThem) {
    // A range is printed as first-last, where "6.1.x" means any patch of 6.1, "7.x" any 7 release,
    // and "6.0+" no upper end.
    EXPECT_EQ(device::profileNamed("iPhone 3GS").versionRange(), "3.0-6.1.x");
    EXPECT_EQ(device::profileNamed("iPhone 4").versionRange(), "4.0-7.x");
    EXPECT_EQ(device::profileNamed("iPad mini").versionRange(), "6.0+");
}

}  // namespace
