#include "foundation/PropertyList.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    // Closes now, reporting the error a deferred write may surface at close.
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

bool fail(std::string* error, const std::filesystem::path& path, const std::string& what) {
    if (error) *error = path.string() + ": " + what;
    return false;
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The mode a write must give the file: the existing file's, or `newMode` for a new file. False
// when the path holds something that must not be written (a link, a directory, a device...).
bool targetMode(const std::filesystem::path& path, unsigned newMode, mode_t& mode, std::string* error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return fail(error, path, "is a symbolic link; refusing to write through it");
        if (S_ISDIR(st.st_mode)) return fail(error, path, "is a directory");
        if (!S_ISREG(st.st_mode)) return fail(error, path, "is not a regular file");
        mode = st.st_mode & 07777;
        return true;
    }
    if (errno != ENOENT) return fail(error, path, std::strerror(errno));
    mode = static_cast<mode_t>(newMode & 07777);
    return true;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& hostPath, std::string_view bytes, std::string* error,
                         unsigned newMode) {
    mode_t mode = 0;
    if (!targetMode(hostPath, newMode, mode, error)) return false;
    std::filesystem::path folder = hostPath.parent_path();
    if (folder.empty()) folder = ".";
    const std::string name = hostPath.filename().string();
    if (name.empty() || name == "." || name == "..") return fail(error, hostPath, "not a file name");

    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return fail(error, folder, std::strerror(errno));

    static std::atomic<unsigned> counter{0};
    std::string temp;
    Fd file;
    for (int attempt = 0; attempt < 64; ++attempt) {
        temp = "." + name + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        file.reset(::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.get() >= 0 || errno != EEXIST) break;
    }
    if (file.get() < 0) return fail(error, folder / temp, std::strerror(errno));

    auto abandon = [&](const char* step) {
        int saved = errno;
        file.reset();
        ::unlinkat(dir.get(), temp.c_str(), 0);
        return fail(error, hostPath, std::string(step) + ": " + std::strerror(saved));
    };
    if (!writeAll(file.get(), bytes)) return abandon("write");
    if (::fchmod(file.get(), mode) != 0) return abandon("chmod");
    if (::fsync(file.get()) != 0) return abandon("fsync");
    if (!file.close()) return abandon("close");
    // rename replaces a link or file at the name itself and never writes through a link, so a
    // link appearing after the check above is replaced, not followed.
    if (::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) != 0) return abandon("rename");
    // The rename is durable only once the folder is synced; the file is in place either way, so a
    // folder that refuses fsync (some file systems) is not a failed write.
    ::fsync(dir.get());
    return true;
}

bool writeFileInPlace(const std::filesystem::path& hostPath, std::string_view bytes, std::string* error,
                      unsigned newMode) {
    mode_t mode = 0;
    if (!targetMode(hostPath, newMode, mode, error)) return false;
    Fd file(::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode));
    if (file.get() < 0) return fail(error, hostPath, std::strerror(errno));
    if (!writeAll(file.get(), bytes)) return fail(error, hostPath, std::string("write: ") + std::strerror(errno));
    if (::fsync(file.get()) != 0 || !file.close()) return fail(error, hostPath, std::strerror(errno));
    return true;
}

}  // namespace foundation
