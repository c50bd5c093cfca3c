#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { platform::resetClock(); }
    void TearDown() override { platform::resetClock(); }

    // Schedules work that records its name and the clock when it runs.
    platform::TimerId at(double delay, std::string name) {
        return platform::schedule(delay, [this, name] { ran.push_back(name + "@" + fmt(platform::now())); });
    }
    static std::string fmt(double t) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", t);
        return buf;
    }
    std::vector<std::string> ran;
};

TEST_F(ClockTest, RunsInTimeOrderTiesInSchedulingOrder) {
    at(2, "c");
    at(1, "a");
    at(1, "b");
    at(-5, "now");  // a negative delay counts as zero
    at(3, "late");
    EXPECT_EQ(platform::pending(), 5u);
    EXPECT_EQ(platform::nextDue(), 0.0);
    platform::advance(2.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"now@0", "a@1", "b@1", "c@2"}));
    EXPECT_DOUBLE_EQ(platform::now(), 2.5);  // the clock ends at the target, not the last item
    EXPECT_EQ(platform::nextDue(), 3.0);
    platform::advance(0.5);  // due exactly at the end of an advance: runs
    EXPECT_EQ(ran.back(), "late@3");
    EXPECT_LT(platform::nextDue(), 0);
}

TEST_F(ClockTest, WorkScheduledWhileAdvancingRunsInTheSameAdvanceIfDue) {
    platform::schedule(1, [this] {
        ran.push_back("first@" + fmt(platform::now()));
        at(0.5, "chained");    // due at 1.5, inside this advance
        at(0, "immediate");    // due at 1, after everything else already due at 1
        at(5, "beyond");       // due at 6, after this advance
    });
    at(1, "sibling");
    platform::advance(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"first@1", "sibling@1", "immediate@1", "chained@1.5"}));
    EXPECT_EQ(platform::pending(), 1u);
    EXPECT_EQ(platform::nextDue(), 6.0);
}

TEST_F(ClockTest, CancelledWorkNeverRunsAndCancellingTwiceIsHarmless) {
    auto a = at(1, "a");
    auto b = at(1, "b");
    platform::TimerId fromInside = 0;
    platform::schedule(0.5, [&] { platform::cancel(fromInside); });
    fromInside = at(0.75, "cancelled from other work");
    platform::cancel(a);
    platform::cancel(a);
    platform::cancel(987654);  // unknown
    platform::advance(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"b@1"}));
    platform::cancel(b);  // already ran
    EXPECT_EQ(platform::pending(), 0u);
}

TEST_F(ClockTest, RunDueDoesNotMoveTheClock) {
    platform::advance(1);
    at(0, "due");
    at(0.1, "later");
    platform::runDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"due@1"}));
    EXPECT_DOUBLE_EQ(platform::now(), 1.0);
}

}  // namespace
