// `springboard-sim run FILE`: plays a scenario file; its relative local files are found beside it.

#include "Commands.h"

namespace sim {

int runCommand(const std::string& file, PlayOptions options, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) throw ScenarioError(file, 0, "is a folder, not a scenario file");
    Scenario scenario = loadScenario(file);
    std::filesystem::path dir = std::filesystem::path(file).parent_path();
    options.scenarioDir = dir.empty() ? "." : dir;
    return playScenario(scenario, options, out, err);
}

}  // namespace sim
