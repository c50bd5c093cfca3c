// The main of every test program: GoogleTest's, plus a check after each test that no send in it
// had the wrong shape unless the test said it expected one.

#include "support/Mismatches.h"

#include "runtime/Mismatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_support {

namespace {

struct Record {
    int expecting = 0;                    // open ExpectMismatches scopes
    std::vector<std::string> unexpected;  // since the last check
};
Record& record() {
    static auto* r = new Record();
    return *r;
}

void observe(const rt::Mismatch& m) {
    if (record().expecting == 0) record().unexpected.push_back(rt::describe(m));
}

class MismatchCheck : public ::testing::EmptyTestEventListener {
    // Called before the result printer's (end events go to listeners last-added first), while the
    // test is still current, so the failure belongs to the test and is printed with it.
    void OnTestEnd(const ::testing::TestInfo&) override { failOnUnexpectedMismatches(); }
};

}  // namespace

ExpectMismatches::ExpectMismatches() : start_(rt::mismatchCount()) { ++record().expecting; }
ExpectMismatches::~ExpectMismatches() { --record().expecting; }
uint64_t ExpectMismatches::count() const { return rt::mismatchCount() - start_; }

void failOnUnexpectedMismatches() {
    std::vector<std::string> found;
    found.swap(record().unexpected);
    if (found.empty()) return;
    std::string list;
    for (const std::string& d : found) list += "\n  rt.mismatch " + d;
    ADD_FAILURE() << found.size() << " send(s) of the wrong shape yielded zero instead of calling the method:"
                  << list;
}

}  // namespace test_support

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    rt::addMismatchObserver(&test_support::observe);
    ::testing::UnitTest::GetInstance()->listeners().Append(new test_support::MismatchCheck);
    return RUN_ALL_TESTS();
}
