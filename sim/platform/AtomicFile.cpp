#include "platform/AtomicFile.h"

#include "platform/FileCalls.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Small writes (an encoder's bytes) are gathered into system calls of this size.
constexpr std::size_t kBufferSize = 64 * 1024;

std::string reason(int code) { return std::strerror(code); }

// A name beside the target that no other writer picks: "." hides it from listings, and the
// process id and a counter keep two writers (or two writes of one process) apart. The target's
// name is cut so that the whole stays within a file name's 255 bytes.
std::string besideName(const std::string& name, const char* role) {
    static std::atomic<unsigned> counter{0};
    return "." + name.substr(0, 200) + "." + role + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++);
}

bool isFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

bool writeAll(FileCalls& calls, int fd, const char* p, std::size_t left) {
    while (left > 0) {
        ssize_t n = calls.write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Why the thing at a name must not be written over, or empty when it may.
std::string refusal(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return "is a symbolic link; a file is never written through a link";
    if (S_ISDIR(st.st_mode)) return "is a folder";
    if (!S_ISREG(st.st_mode)) return "is not a regular file";
    return {};
}

}  // namespace

AtomicFile::~AtomicFile() { abandon(); }

bool AtomicFile::fail(const char* step, int code) {
    if (error_.empty()) error_ = std::string(step) + ": " + reason(code);
    abandon();
    return false;
}

bool AtomicFile::refuse(const std::string& why) {
    if (error_.empty()) error_ = why;
    abandon();
    return false;
}

bool AtomicFile::report(std::string* error) {
    if (error) *error = error_;
    return false;
}

void AtomicFile::closeFolder() {
    if (folder_ >= 0) fileCalls().close(folder_);
    folder_ = -1;
}

void AtomicFile::abandon() {
    FileCalls& calls = fileCalls();
    if (fd_ >= 0) calls.close(fd_);
    fd_ = -1;
    if (folder_ >= 0 && !temp_.empty()) calls.unlinkat(folder_, temp_.c_str());
    temp_.clear();
    buffer_.clear();
    closeFolder();
}

bool AtomicFile::begin(const std::filesystem::path& path, std::string* error) {
    abandon();
    error_.clear();
    name_ = path.filename().string();
    if (!isFileName(name_)) {
        error_ = "not a file name";
        return report(error);
    }
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    folder_ = fileCalls().openFolder(folder.c_str());
    if (folder_ < 0) {
        fail("open folder", errno);
        return report(error);
    }
    return start(error);
}

bool AtomicFile::begin(int folder, std::string_view name, std::string* error) {
    abandon();
    error_.clear();
    name_ = std::string(name);
    if (!isFileName(name_)) {
        error_ = "not a file name";
        return report(error);
    }
    folder_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (folder_ < 0) {
        fail("open folder", errno);
        return report(error);
    }
    return start(error);
}

bool AtomicFile::start(std::string* error) {
    FileCalls& calls = fileCalls();
    struct stat st {};
    replaces_ = false;
    if (calls.inspect(folder_, name_.c_str(), &st) == 0) {
        if (std::string why = refusal(st); !why.empty()) {
            refuse(why);
            return report(error);
        }
        replaces_ = true;
        mode_ = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        fail("inspect", errno);
        return report(error);
    }
    // A new file is created with the mode any program asks for, so the umask (and a folder's
    // default permissions) shape it as they shape any file the user makes. A replacement is made
    // private first and given the old file's mode before anyone can see it.
    const mode_t createMode = replaces_ ? 0600 : 0666;
    for (int attempt = 0; attempt < 64; ++attempt) {
        temp_ = besideName(name_, "tmp");
        fd_ = calls.openat(folder_, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
        temp_.clear();  // not ours: nothing to remove
        fail("create", errno);
        return report(error);
    }
    return true;
}

bool AtomicFile::flush() {
    if (buffer_.empty()) return true;
    if (!writeAll(fileCalls(), fd_, buffer_.data(), buffer_.size())) return fail("write", errno);
    buffer_.clear();
    return true;
}

bool AtomicFile::write(const void* bytes, std::size_t size) {
    if (fd_ < 0) return false;
    const char* p = static_cast<const char*>(bytes);
    if (buffer_.size() + size < kBufferSize) {
        buffer_.append(p, size);
        return true;
    }
    if (!flush()) return false;
    if (size >= kBufferSize) {
        if (!writeAll(fileCalls(), fd_, p, size)) return fail("write", errno);
        return true;
    }
    buffer_.append(p, size);
    return true;
}

bool AtomicFile::commit(std::string* error) {
    if (fd_ < 0) {
        if (error_.empty()) error_ = "no file is being written";
        return report(error);
    }
    FileCalls& calls = fileCalls();
    if (!flush()) return report(error);
    if (replaces_ && calls.fchmod(fd_, static_cast<mode_t>(mode_)) != 0) {
        fail("chmod", errno);
        return report(error);
    }
    // The data must be on the disk before the name points at it: a rename that reaches the disk
    // ahead of the data leaves an empty or partial file after a power loss.
    if (calls.fsync(fd_) != 0) {
        fail("sync", errno);
        return report(error);
    }
    int fd = fd_;
    fd_ = -1;
    if (calls.close(fd) != 0) {
        fail("close", errno);
        return report(error);
    }

    // A second name for the old file, so that it can be put back if the rename cannot be made
    // durable. A file system without hard links (or a file that is gone meanwhile) goes without.
    std::string kept;
    if (replaces_) {
        for (int attempt = 0; attempt < 64; ++attempt) {
            kept = besideName(name_, "old");
            if (calls.linkat(folder_, name_.c_str(), kept.c_str()) == 0) break;
            int code = errno;
            kept.clear();
            if (code == EEXIST) continue;
            if (code == EPERM || code == ENOTSUP || code == EOPNOTSUPP || code == EMLINK || code == ENOENT) break;
            fail("keep old", code);
            return report(error);
        }
    }
    auto dropKept = [&] {
        if (!kept.empty()) calls.unlinkat(folder_, kept.c_str());
    };

    // rename replaces whatever is at the name, a link that appeared since `begin` included,
    // and never follows it.
    if (calls.renameat(folder_, temp_.c_str(), name_.c_str()) != 0) {
        int code = errno;
        dropKept();
        fail("rename", code);
        return report(error);
    }
    temp_.clear();

    // Until the folder is synced the rename may be lost, or reach the disk later on its own.
    // A failed sync is a failed write: the old file goes back under the name, so what the caller
    // is told matches what the name holds. (EINVAL: the file system cannot sync folders at all,
    // so nothing better is to be had.)
    if (calls.fsync(folder_) != 0 && errno != EINVAL) {
        int code = errno;
        error_ = "sync folder: " + reason(code);
        bool back = kept.empty() ? calls.unlinkat(folder_, name_.c_str()) == 0
                                 : calls.renameat(folder_, kept.c_str(), name_.c_str()) == 0;
        if (!back) {
            error_ += "; the new file stays in place (" + reason(errno) + ")";
            dropKept();
        }
        closeFolder();
        return report(error);
    }
    // From here the new file is durably in place; a kept name that cannot be removed is only a
    // leftover, not a failed write.
    dropKept();
    closeFolder();
    if (error) error->clear();
    return true;
}

bool writeFileAtomically(const std::filesystem::path& path, const void* bytes, std::size_t size, std::string* error) {
    AtomicFile file;
    if (!file.begin(path, error)) return false;
    file.write(bytes, size);
    return file.commit(error);
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    return writeFileAtomically(path, bytes.data(), bytes.size(), error);
}

bool writeFileInPlace(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    FileCalls& calls = fileCalls();
    auto failed = [&](const char* step, int code) {
        if (error) *error = std::string(step) + ": " + reason(code);
        return false;
    };
    const std::string name = path.filename().string();
    if (!isFileName(name)) {
        if (error) *error = "not a file name";
        return false;
    }
    std::filesystem::path folderPath = path.parent_path();
    if (folderPath.empty()) folderPath = ".";
    int folder = calls.openFolder(folderPath.c_str());
    if (folder < 0) return failed("open folder", errno);
    int fd = -1;
    auto done = [&](bool ok) {
        if (fd >= 0) calls.close(fd);
        calls.close(folder);
        return ok;
    };
    struct stat st {};
    if (calls.inspect(folder, name.c_str(), &st) == 0) {
        if (std::string why = refusal(st); !why.empty()) {
            if (error) *error = why;
            return done(false);
        }
    } else if (errno != ENOENT) {
        return done(failed("inspect", errno));
    }
    // Non-blocking, and not truncated until it is known to be a regular file: whatever may have
    // taken the name since it was inspected (a FIFO, a device) is neither waited on nor emptied.
    fd = calls.openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return done(failed("open", errno));
    if (calls.fstat(fd, &st) != 0) return done(failed("inspect", errno));
    if (std::string why = refusal(st); !why.empty()) {
        if (error) *error = why;
        return done(false);
    }
    if (calls.ftruncate(fd, 0) != 0) return done(failed("truncate", errno));
    if (!writeAll(calls, fd, bytes.data(), bytes.size())) return done(failed("write", errno));
    if (calls.fsync(fd) != 0) return done(failed("sync", errno));
    int closing = fd;
    fd = -1;
    if (calls.close(closing) != 0) return done(failed("close", errno));
    if (error) error->clear();
    return done(true);
}

bool writeFileBeneath(const std::filesystem::path& root, std::string_view relative, std::string_view bytes,
                      std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= relative.size();) {
        std::size_t slash = relative.find('/', at);
        if (slash == std::string_view::npos) slash = relative.size();
        std::string part(relative.substr(at, slash - at));
        if (part == "..") return refuse("'" + std::string(relative) + "' climbs with '..'");
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        at = slash + 1;
    }
    if (parts.empty() || relative.empty() || relative.back() == '/')
        return refuse("'" + std::string(relative) + "' names no file");

    FileCalls& calls = fileCalls();
    int folder = calls.openFolder(root.c_str());
    if (folder < 0) return refuse("open folder: " + reason(errno));
    std::string walked;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        walked += "/" + parts[i];
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = calls.openat(folder, parts[i].c_str(), flags, 0);
        if (next < 0 && errno == ENOENT) {
            if (calls.mkdirat(folder, parts[i].c_str(), 0777) != 0 && errno != EEXIST) {
                int code = errno;
                calls.close(folder);
                return refuse("'" + walked + "': make folder: " + reason(code));
            }
            next = calls.openat(folder, parts[i].c_str(), flags, 0);
        }
        if (next < 0) {
            int code = errno;
            struct stat st {};
            std::string why = calls.inspect(folder, parts[i].c_str(), &st) == 0 && S_ISLNK(st.st_mode)
                                  ? " is a symbolic link; nothing is placed through a link"
                              : code == ENOTDIR ? " is not a folder"
                                                : ": open: " + reason(code);
            calls.close(folder);
            return refuse("'" + walked + "'" + why);
        }
        calls.close(folder);
        folder = next;
    }
    AtomicFile file;
    bool ok = file.begin(folder, parts.back(), error);
    calls.close(folder);
    if (!ok) return false;
    file.write(bytes);
    return file.commit(error);
}

}  // namespace platform
