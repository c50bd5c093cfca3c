/*
 * Turns a scenario's file name into a path, relative names joined to the scenario's folder, and
 * reads that file within `kLocalFileLimit`, reporting a failed read as a CommandError naming the
 * command and the path.
 */
#include "LocalFile.h"

#include "Scenario.h"

#include "platform/ReadFile.h"

namespace sim {

std::filesystem::path localPath(const std::filesystem::path& scenarioDir, const std::string& name) {
    std::filesystem::path p(name);
    return p.is_absolute() ? p : scenarioDir / p;
}

std::vector<uint8_t> readLocalFile(const std::filesystem::path& path, const char* use) {
    std::string why;
    auto bytes = platform::readRegularFile(path, kLocalFileLimit, &why);
    if (!bytes) throw CommandError(std::string(use) + ": cannot read '" + path.string() + "': " + why);
    return std::move(*bytes);
}

}  // namespace sim
