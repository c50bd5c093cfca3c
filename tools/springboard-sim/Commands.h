#pragma once
// The front ends of the command line. `run` and `demo` play a scenario on a Session and print
// what happens; `devices` lists the profiles; `test` plays scenarios across a matrix of devices. Each returns the exit status: 0 success, 1 a failed
// expectation, 2 a scenario that stopped on an error (printed as FILE:LINE: message).

#include "Scenario.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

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

struct TestOptions {
    std::vector<std::string> paths;        // scenario files and folders
    std::string devices = "all";           // device words, comma-separated
    std::string ios = "5.0,5.1,6.0,6.1";   // system versions, comma-separated
    int jobs = 1;
    std::optional<std::filesystem::path> junit;
    bool tap = false;                      // TAP on `out`; the progress and summary go to `err`
    std::filesystem::path outDir = "test-out";
    bool failFast = false;
    bool outIsTerminal = false;            // draw a progress bar on `out` (or on `err` with tap)
    bool errIsTerminal = false;
};
// Exit status 0 all passed, 1 an expectation failed, 2 a run stopped; a bad path, list or
// scenario throws ScenarioError before anything runs.
int testCommand(const TestOptions& options, std::ostream& out, std::ostream& err);

// The demo scenario embedded in the binary (the text of scenarios/demo.scn).
extern const char* const kDemoScenario;

}  // namespace sim
