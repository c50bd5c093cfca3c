/*
 * Forwards each FileCalls method straight to the system call it is named after. linkat and
 * renameat use the one folder descriptor for both names, and inspect does not follow a link.
 * fileCalls hands out whatever setFileCalls installed, or a process-wide default instance when
 * nothing is installed.
 */
#include "platform/FileCalls.h"

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

// O_CLOEXEC keeps the descriptor from passing into a program started by exec.
int FileCalls::openFolder(const char* path) { return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }
int FileCalls::inspect(int folder, const char* name, struct stat* st) {
    return ::fstatat(folder, name, st, AT_SYMLINK_NOFOLLOW);
}
int FileCalls::openat(int folder, const char* name, int flags, mode_t mode) {
    return ::openat(folder, name, flags, mode);
}
int FileCalls::mkdirat(int folder, const char* name, mode_t mode) { return ::mkdirat(folder, name, mode); }
ssize_t FileCalls::write(int fd, const void* bytes, size_t size) { return ::write(fd, bytes, size); }
int FileCalls::fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int FileCalls::ftruncate(int fd, off_t size) { return ::ftruncate(fd, size); }
int FileCalls::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileCalls::fsync(int fd) { return ::fsync(fd); }
int FileCalls::close(int fd) { return ::close(fd); }
// Flags 0 omit AT_SYMLINK_FOLLOW, so a link at `from` is linked as the link itself.
int FileCalls::linkat(int folder, const char* from, const char* to) { return ::linkat(folder, from, folder, to, 0); }
int FileCalls::renameat(int folder, const char* from, const char* to) { return ::renameat(folder, from, folder, to); }
int FileCalls::unlinkat(int folder, const char* name) { return ::unlinkat(folder, name, 0); }

namespace {
FileCalls& systemCalls() {
    // Never deleted, so it stays usable from static destructors.
    static FileCalls* calls = new FileCalls;
    return *calls;
}
std::atomic<FileCalls*>& current() {
    // Atomic, so one thread can swap the pointer while another reads it; the object is not owned
    // here.
    static std::atomic<FileCalls*> c{nullptr};
    return c;
}
}  // namespace

FileCalls& fileCalls() {
    FileCalls* c = current().load();
    return c ? *c : systemCalls();
}

// Returning the previous object lets a test put it back when done.
FileCalls* setFileCalls(FileCalls* calls) { return current().exchange(calls); }

}  // namespace platform
