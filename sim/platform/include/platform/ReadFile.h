#pragma once
// Reading a file that comes from outside: a scenario's local files, a device's property lists and
// pictures. Whatever sits at the path, the read ends promptly with the bytes or a reason.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The bytes of the regular file at `path`, at most `maxBytes` of them. Anything but a regular
// file (a folder, a FIFO, a device, a socket) is refused without being waited on or read, and so
// is a larger file, before a byte is read. Nothing, with the reason in `*error`, on refusal.
std::optional<std::vector<uint8_t>> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                                    std::string* error = nullptr);

}  // namespace platform
