#pragma once
// The matrix runner behind `springboard-sim test`: each case (a scenario on one device and system
// version) is played in a process of its own, forked from the runner, so a crash or a hang of one
// run is that run's error and never the runner's. At most `jobs` runs are alive at once.

#include "Scenario.h"

#include "device/DeviceProfile.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sim {

struct TestCase {
    const Scenario* scenario = nullptr;
    std::filesystem::path scenarioDir;  // where its local files are read
    std::string stem;                   // "sub/open-and-settle": names its output folder and its class
    const device::DeviceProfile* device = nullptr;
    std::string systemVersion;
    std::filesystem::path outDir;       // OUT/<stem>/<device-slug>-<version>
};

struct TestFailure {
    std::string file;
    int line = 0;
    std::string text;   // the expectation as written
    std::string found;  // the value found
};

struct TestResult {
    enum class Outcome { Passed, Failed, Stopped, NotRun };
    Outcome outcome = Outcome::NotRun;
    std::vector<TestFailure> failures;
    std::string error;  // a stopped run: "FILE:LINE: message", or how its process ended
    std::string log;    // the running log, one line each
    int expectations = 0;
    double seconds = 0;         // real time of the run
    double virtualSeconds = 0;  // the device's clock at the end
};

// "iphone-4s", "ipod-touch-5th-generation": a profile's name for folders.
std::string deviceSlug(const device::DeviceProfile& d);

// Plays one case here, in this process: what a worker does.
TestResult playCase(const TestCase& c);

struct RunnerOptions {
    int jobs = 1;
    bool failFast = false;  // after the first failed or stopped run, start no more
    // A run taking longer than this, in real seconds, is ended and reported as stopped.
    unsigned timeLimit = 600;
};

// Plays every case, `jobs` at a time, and returns the results in the order of `cases`; cases left
// unstarted by --fail-fast are NotRun. `finished` is called in the runner's process as each run
// ends, with the case's index.
std::vector<TestResult> runCases(const std::vector<TestCase>& cases, const RunnerOptions& options,
                                 const std::function<void(size_t, const TestResult&)>& finished);

}  // namespace sim
