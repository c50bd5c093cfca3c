#pragma once
// The front ends of the command line. `run` and `demo` play a scenario on a Session and print
// what happens; `devices` lists the profiles. Each returns the exit status: 0 success, 1 a failed
// expectation, 2 a scenario that stopped on an error (printed as FILE:LINE: message).

#include "Scenario.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace sim {

struct PlayOptions {
    std::optional<std::string> device;          // over the scenario's own
    std::optional<std::string> ios;             // over the scenario's own
    std::optional<std::filesystem::path> root;  // an existing device root; else a temporary one
    std::filesystem::path outDir = ".";
    std::filesystem::path scenarioDir = ".";
    bool quiet = false;      // only errors, failed expectations and what `dump` prints
    bool listFiles = false;  // end with the absolute paths of the files written
};

// Plays `scenario` to the terminal: the log to `out` unless quiet, failed expectations and errors
// to `err`, then a summary.
int playScenario(const Scenario& scenario, const PlayOptions& options, std::ostream& out, std::ostream& err);

int runCommand(const std::string& file, PlayOptions options, std::ostream& out, std::ostream& err);
int demoCommand(PlayOptions options, std::ostream& out, std::ostream& err);
int devicesCommand(bool json, std::ostream& out);

// The demo scenario embedded in the binary (the text of scenarios/demo.scn).
extern const char* const kDemoScenario;

}  // namespace sim
