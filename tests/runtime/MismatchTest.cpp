// A send of the wrong shape: zero back and nothing run, as for a missing method, but reported with
// the class, the selector and both shapes, and charged to the test that made it.

#include "runtime/Runtime.h"
#include "support/Mismatches.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A native class whose add: counts its runs, so a test can tell whether any send reached it.
class Target : public rt::Object {
    RT_OBJECT(Target, rt::Object)
public:
    int calls = 0;
    int add(int a) { ++calls; return a + 1; }
};

// Collects described reports while a test points it at a vector; the observer stays registered for
// the whole process, so a null pointer makes it ignore reports.
std::vector<std::string>* seen = nullptr;
void remember(const rt::Mismatch& m) {
    if (seen) seen->push_back(rt::describe(m));
}

TEST(MismatchTest, EveryKindOfSendReportsTheClassTheSelectorAndBothShapes) {
    // The static registers the observer only once, however often this test runs.
    static const bool observing = (rt::addMismatchObserver(&remember), true);
    ASSERT_TRUE(observing);
    std::vector<std::string> reports;
    seen = &reports;

    rt::Class* cls = rt::Class::create("MismatchTestTarget", Target::classObject(), rt::nativeFactory<Target>());
    rt::addMethod<&Target::add>(cls, "add:");
    rt::addClassMethod(cls, "count", +[](rt::Class*, rt::SEL) -> long { return 3; });
    auto t = rt::makeAs<Target>(cls);
    // A reusable send of shape void (int, int); each call is checked against add:'s int (int) and
    // reported.
    const rt::Message<void(int, int)> cached("add:");

    // Absorbs the expected mismatches so they do not fail this test; count() tells how many
    // arrived.
    test_support::ExpectMismatches expected;
    EXPECT_EQ(rt::send<double>(t.get(), rt::sel("add:"), 1), 0.0);
    EXPECT_EQ(rt::sendClass<int>(cls, rt::sel("count")), 0);
    cached(t.get(), 1, 2);
    cached(t.get(), 1, 2);
    // No mismatched send ran add:, and each of the four was reported, including both calls through
    // the same cached message.
    EXPECT_EQ(t->calls, 0);
    EXPECT_EQ(expected.count(), 4u);
    seen = nullptr;
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "-[MismatchTestTarget add:] sent as double (int), registered as int (int)",
                           "+[MismatchTestTarget count] sent as int (), registered as long ()",
                           "-[MismatchTestTarget add:] sent as void (int, int), registered as int (int)",
                           "-[MismatchTestTarget add:] sent as void (int, int), registered as int (int)",
                       }));
}

TEST(MismatchTest, NullReceiversAndMissingMethodsAreNotMismatches) {
    rt::Class* cls = rt::Class::create("MismatchTestQuiet", Target::classObject(), rt::nativeFactory<Target>());
    auto t = rt::makeAs<Target>(cls);
    // A null receiver and selectors this class has no method for return zero without counting a
    // mismatch.
    const uint64_t before = rt::mismatchCount();
    EXPECT_EQ(rt::send<double>(nullptr, rt::sel("add:"), 1), 0.0);
    EXPECT_EQ(rt::send<int>(t.get(), rt::sel("add:"), 1), 0);
    EXPECT_EQ(rt::sendClass<int>(cls, rt::sel("count")), 0);
    EXPECT_EQ(rt::Message<int(int)>("add:")(t.get(), 1), 0);
    EXPECT_EQ(rt::mismatchCount(), before);
}

struct ProbeRun {
    int status = -1;
    std::string output;
};

// Runs the separate probe binary with stderr merged into the captured output; status stays -1 if
// it cannot start or does not exit normally.
ProbeRun runProbe() {
    ProbeRun run;
    std::FILE* p = ::popen(MISMATCH_PROBE " --gtest_color=no 2>&1", "r");
    if (!p) return run;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, n);
    int raw = ::pclose(p);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST(MismatchTest, AnUnexpectedMismatchFailsTheTestThatMadeItAndNoOther) {
    ProbeRun run = runProbe();
    // Exit status 1 with only the unexpected mismatch failing shows the failure is charged to the
    // test that made it.
    EXPECT_EQ(run.status, 1) << run.output;
    for (const char* line : {
             "[  FAILED  ] Probe.AMismatchedSendFailsTheTest",
             "rt.mismatch -[Probe add:] sent as double (int), registered as int (int)",
             "[       OK ] Probe.AnExpectedMismatchPasses",
             "[       OK ] Probe.AMatchingSendPasses",
             "1 FAILED TEST",
         }) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
}

}  // namespace
