#pragma once
// The system calls through which the platform writes files. They sit behind one small interface
// so that a test can fail any of them with the error a real disk gives (ENOSPC, EIO, EROFS, ...)
// or stop the sequence part-way, as a power loss would, and then look at what is left. Each call
// has the meaning and the error convention of the system call it is named after (-1 and errno).

#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

class FileCalls {
public:
    virtual ~FileCalls() = default;

    // open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC): a folder to work in by descriptor.
    virtual int openFolder(const char* path);
    // fstatat(folder, name, st, AT_SYMLINK_NOFOLLOW): a link is reported as a link.
    virtual int inspect(int folder, const char* name, struct stat* st);
    virtual int openat(int folder, const char* name, int flags, mode_t mode);
    virtual int mkdirat(int folder, const char* name, mode_t mode);
    virtual ssize_t write(int fd, const void* bytes, size_t size);
    virtual int fstat(int fd, struct stat* st);
    virtual int ftruncate(int fd, off_t size);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fsync(int fd);
    virtual int close(int fd);
    // linkat(folder, from, folder, to, 0): never follows a link at `from`.
    virtual int linkat(int folder, const char* from, const char* to);
    virtual int renameat(int folder, const char* from, const char* to);
    virtual int unlinkat(int folder, const char* name);
};

// The calls in force: the system's own unless a test has put others in their place.
FileCalls& fileCalls();
// Puts `calls` in place (null: the system's own again) and returns what was in place before.
FileCalls* setFileCalls(FileCalls* calls);

}  // namespace platform
