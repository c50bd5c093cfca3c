#pragma once
// The command line of springboard-sim: `demo`, `run`, `devices`, their help and the version. Exit
// statuses: 0 success, 1 a failed expectation, 2 a bad command line or a scenario that stopped on
// an error.

#include <iosfwd>
#include <string>
#include <vector>

namespace sim {

// `args` as main receives them, the program's name first.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sim
