#pragma once
// Files a scenario reads from the machine it runs on (`file`, `artwork`). They come from whoever
// wrote the scenario, so only a regular file of bounded size is read: a FIFO, a device or a huge
// file is an error, not a hang or an exhausted memory.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sim {

constexpr size_t kLocalFileLimit = 16u << 20;

// `name` as the scenario gives it: relative names are found in `scenarioDir`.
std::filesystem::path localPath(const std::filesystem::path& scenarioDir, const std::string& name);

// The bytes of a local file; throws CommandError "USE: cannot read 'PATH': why", where `use` is
// the command that reads it ("file", "artwork").
std::vector<uint8_t> readLocalFile(const std::filesystem::path& path, const char* use);

}  // namespace sim
