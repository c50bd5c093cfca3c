#pragma once
// Every test program's main (TestMain.cpp) fails a test during which a send had the wrong shape,
// so that a call site out of step with a method's registration shows up where it is caused. A test
// about such sends declares them with this scope.

#include <cstdint>

namespace test_support {

class ExpectMismatches {
public:
    ExpectMismatches();
    ~ExpectMismatches();
    ExpectMismatches(const ExpectMismatches&) = delete;
    ExpectMismatches& operator=(const ExpectMismatches&) = delete;

    // Mismatched sends since this scope began.
    uint64_t count() const;

private:
    uint64_t start_;
};

// Fails the current test once for the mismatched sends made outside any `ExpectMismatches` since
// the last call, naming each; the main calls it at the end of every test.
void failOnUnexpectedMismatches();

}  // namespace test_support
