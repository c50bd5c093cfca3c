/*
 * Opens a path without blocking, checks through fstat that it is a regular file no larger than
 * maxBytes, then reads it in 64 KiB chunks. Every refusal goes through one helper that stores the
 * reason and returns nothing. The descriptor is closed on every return path.
 */
#include "platform/ReadFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<std::vector<uint8_t>> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                                    std::string* error) {
    // Leaves `*error` untouched when the caller passed null.
    auto refuse = [&](const std::string& why) -> std::optional<std::vector<uint8_t>> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Non-blocking: opening a FIFO would otherwise wait for a writer, and a terminal must not
    // become the controlling one.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(std::strerror(errno));
    // Closes the descriptor on every return, whether refused or successful.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return refuse(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return refuse("is a folder");
    if (!S_ISREG(st.st_mode)) return refuse("not a regular file");
    // Compared before any read. With maxBytes 100, a 100-byte file passes and a 101-byte file is
    // refused.
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        return refuse("file of " + std::to_string(st.st_size) + " bytes exceeds the limit of " +
                      std::to_string(maxBytes));
    std::vector<uint8_t> bytes;
    // Reserved from fstat's size, so the usual case needs no reallocation.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A read interrupted by a signal is retried rather than reported.
            if (errno == EINTR) continue;
            return refuse(std::strerror(errno));
        }
        if (n == 0) break;
        // The file may grow between fstat and here.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) return refuse("file grew past the size limit");
        bytes.insert(bytes.end(), buf, buf + n);
    }
    return bytes;
}

}  // namespace platform
