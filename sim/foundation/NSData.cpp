#include "foundation/NSData.h"
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

rt::Ref<NSData> NSData::dataWithBytesLength(const void* bytes, std::size_t length) {
    auto* p = static_cast<const uint8_t*>(bytes);
    return rt::make<NSData>(std::vector<uint8_t>(p, p + (p ? length : 0)));
}

rt::Ref<NSData> NSData::dataWithContentsOfFile(std::string_view devicePath, std::size_t maxBytes) {
    auto host = platform::hostPath(devicePath);
    // Non-blocking so that a FIFO at the path is refused instead of waiting for a writer.
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            ::close(fd);
            return nullptr;
        }
        if (n == 0) break;
        // The file may grow between fstat and here.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            return nullptr;
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return rt::make<NSData>(std::move(bytes));
}
