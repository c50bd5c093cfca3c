#pragma once
// The one writer of every file the platform and the simulator leave on disk: preferences,
// screenshots, recordings, contact sheets, dumps, files placed in a device root.
//
// A replacement is written to a temporary file made exclusively (O_EXCL, O_NOFOLLOW) in the
// target's own folder, synced, renamed over the target, and made durable by syncing the folder.
// Until that last step succeeds the old file is what the name holds, so at any moment, a power
// loss included, the name holds the whole old file or the whole new one. A symbolic link at the
// name is never followed: the write is refused. A replaced file keeps its mode; a new one gets
// the mode of any file the user creates (0666 less the umask). Every refusal and failure leaves
// the target as it was and no temporary file behind.
//
// Errors are "STEP: REASON" ("sync: Input/output error"); callers name the file, as only they
// know which name (host or device path) the reader of the message knows it by.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A replacement written piece by piece (a recording that grows frame by frame). Nothing appears
// at the target until `commit`; an object destroyed before it removes its temporary file.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts replacing the file at `path`. False, with the reason, when the target must not or
    // cannot be written.
    bool begin(const std::filesystem::path& path, std::string* error = nullptr);
    // The same for `name` in the open folder `folder` (the descriptor stays the caller's).
    bool begin(int folder, std::string_view name, std::string* error = nullptr);

    // Appends bytes. False once anything has failed; the first failure is kept for `commit`.
    bool write(const void* bytes, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }

    // Puts the file in place durably. False, with the first failure, when it could not: then the
    // old file (or no file, if there was none) is at the name again.
    bool commit(std::string* error = nullptr);
    // Drops the temporary file; the target is left as it was.
    void abandon();

    bool active() const { return folder_ >= 0; }
    // The first failure so far, or empty.
    const std::string& error() const { return error_; }

private:
    bool start(std::string* error);
    bool flush();
    bool fail(const char* step, int code);
    bool refuse(const std::string& reason);
    bool report(std::string* error);
    void closeFolder();

    int folder_ = -1;
    int fd_ = -1;
    std::string name_;
    std::string temp_;
    bool replaces_ = false;  // a file was at the name when the write began
    unsigned mode_ = 0;      // the mode that file had
    std::string buffer_;
    std::string error_;
};

// Replaces the file at `path` with `bytes` in one step, as AtomicFile does.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);
bool writeFileAtomically(const std::filesystem::path& path, const void* bytes, std::size_t size,
                         std::string* error = nullptr);

// Truncates and rewrites the file in place (no temporary file), still refusing a link, a folder
// or anything but a regular file at the path, and keeping the mode of a file that was there.
bool writeFileInPlace(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Writes `relative` below the folder `root`, making missing folders on the way, as AtomicFile
// does. Nothing is ever placed outside `root`: a ".." component is refused, and so is every
// symbolic link on the way, wherever it points (the walk opens one component at a time and
// follows none).
bool writeFileBeneath(const std::filesystem::path& root, std::string_view relative, std::string_view bytes,
                      std::string* error = nullptr);

}  // namespace platform
