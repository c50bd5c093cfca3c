#pragma once
// Plays a scenario on a simulated device: setup commands gather the boot options, the first action
// boots the device (loading Tandro.dylib from the device root as the real loader does), and every
// action then drives the device through what any tool on the platform has: Activator deliveries,
// touches on the screen, SpringBoard's operations and the clock.

#include "Scenario.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct RunOptions {
    std::optional<std::string> device;        // --device, over the scenario's own
    std::optional<std::string> ios;           // --ios, over the scenario's own
    std::optional<std::filesystem::path> root;  // --root: an existing device root; else a temporary one
    std::filesystem::path outDir = ".";       // where output files go (made when missing)
    std::filesystem::path scenarioDir = ".";  // relative local files (artwork, `file`) are read from here
    std::ostream* out = nullptr;              // the running log (null: std::cout)
    std::ostream* err = nullptr;              // errors and failed expectations (null: std::cerr)
    bool printLog = true;
};

struct RunResult {
    // 0: every expectation held; 1: some expectation failed; 2: the scenario stopped on an error.
    int status = 0;
    int failedExpectations = 0;
    int expectations = 0;
    std::vector<std::filesystem::path> written;  // output files, in the order written
    double virtualSeconds = 0;                   // the clock at the end
};

RunResult runScenario(const Scenario& scenario, const RunOptions& options);

}  // namespace sim
