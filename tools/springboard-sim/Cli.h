#pragma once
// The command line of springboard-sim: `demo`, `run`, `devices` and their help. Exit statuses:
// 0 success, 1 a failed expectation, 2 a bad command line or a scenario that stopped on an error.

#include <iosfwd>
#include <string>
#include <vector>

namespace sim {

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The demo scenario embedded in the binary (the text of scenarios/demo.scn).
extern const char* const kDemoScenario;

}  // namespace sim
