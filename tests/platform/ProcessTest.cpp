#include "platform/Clock.h"
#include "platform/EventLog.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Names of per-boot values in the order their old selves were torn down.
std::vector<std::string> torn;

struct Named {
    std::string name;
    int uses = 0;
    ~Named() {
        if (!name.empty()) torn.push_back(name);
    }
};

// Used by one test only, so that nothing else decides which of them is used first.
platform::PerBoot<Named> older;
platform::PerBoot<Named> newer;

TEST(ProcessTest, ResetRenewsEveryValueLatestUsedFirstThenClearsTheClockAndTheLog) {
    older->name = "older";
    ++older->uses;
    newer->name = "newer";
    bool ranLate = false;
    platform::schedule(10, [&] { ranLate = true; });
    platform::advance(3);
    platform::logEvent("device.locked", "");

    torn.clear();
    platform::resetProcess();
    EXPECT_EQ(torn, (std::vector<std::string>{"newer", "older"}));
    EXPECT_EQ(older->name, "");
    EXPECT_EQ(older->uses, 0);
    EXPECT_EQ(newer->name, "");
    EXPECT_EQ(platform::now(), 0.0);
    EXPECT_EQ(platform::pending(), 0u);
    EXPECT_TRUE(platform::events().empty());
    platform::advance(20);
    EXPECT_FALSE(ranLate);

    // Renewed again by every later reset, not just the first.
    older->name = "older again";
    platform::resetProcess();
    EXPECT_EQ(torn.back(), "older again");
    EXPECT_EQ(older->name, "");
}

// A value whose teardown reaches its own layer's state, as a screen hiding its windows does.
struct Screen {
    int boot = 0;
    ~Screen();
};
platform::PerBoot<Screen> screen;
int bootSeenByTeardown = -1;
Screen::~Screen() { bootSeenByTeardown = screen->boot; }

// A holder first used while another value is being torn down.
struct Cache {
    int entries = 0;
};
platform::PerBoot<Cache> cache;
struct Waker {
    bool armed = false;
    ~Waker() {
        if (armed) cache->entries = 1;
    }
};
platform::PerBoot<Waker> waker;

TEST(ProcessTest, TeardownFindsTheNextBootsStateAndMayStartOtherHolders) {
    screen->boot = 5;
    platform::resetProcess();
    EXPECT_EQ(bootSeenByTeardown, 0);  // the new value, already in place, not the one going away

    waker->armed = true;
    platform::resetProcess();
    EXPECT_EQ(cache->entries, 1);  // started during the sweep and kept until the next one
    platform::resetProcess();
    EXPECT_EQ(cache->entries, 0);
}

}  // namespace
