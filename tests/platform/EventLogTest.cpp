/*
 * Checks that a send whose argument type differs from the registered method's lands in the event
 * log as an rt.mismatch entry stamped with the clock's time and described by class, selector and
 * both shapes, while a matching send logs nothing.
 */
#include "platform/Clock.h"
#include "platform/EventLog.h"
#include "platform/Process.h"
#include "runtime/Runtime.h"
#include "support/Mismatches.h"

#include <gtest/gtest.h>

namespace {

class Lamp : public rt::Object {
    RT_OBJECT(Lamp, rt::Object)
public:
    void setLevel(float) {}
};

TEST(EventLogTest, ASendOfTheWrongShapeIsLoggedWithItsTime) {
    platform::resetProcess();
    [[maybe_unused]] static const bool registered =
        (rt::addMethod<&Lamp::setLevel>(Lamp::classObject(), "setLevel:"), true);
    auto lamp = rt::make<Lamp>();
    platform::advance(1.5);
    rt::send<void>(lamp.get(), rt::sel("setLevel:"), 0.5f);
    EXPECT_TRUE(platform::eventsOfKind("rt.mismatch").empty());

    // Marks the next mismatch as expected so it does not fail this test; it is still logged.
    test_support::ExpectMismatches expected;
    rt::send<void>(lamp.get(), rt::sel("setLevel:"), 0.5);  // a double where the method takes a float
    auto logged = platform::eventsOfKind("rt.mismatch");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].time, 1.5);
    EXPECT_EQ(logged[0].detail, "-[Lamp setLevel:] sent as void (double), registered as void (float)");
    platform::resetProcess();
}

}  // namespace
