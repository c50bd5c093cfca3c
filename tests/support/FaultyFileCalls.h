#pragma once
// A stand-in for the file system calls of platform::FileCalls that makes the disk misbehave on
// purpose. Every call is counted; one chosen call can fail with a chosen errno (nothing happens,
// as when a real disk refuses), or the sequence can be cut off after a chosen number of calls, as
// a power loss would: nothing after the cut reaches the disk.
//
// It also keeps a model of what a disk keeps through a power loss, for the files of one watched
// folder. Data written to a file is safe only once that file is synced; entries made in a folder
// (a created, linked, renamed or removed name) are safe only once the folder is synced, and
// before that any prefix of them may have reached the disk, in order, as a journal keeps them.
// `afterPowerLoss` lists every content a name may hold when the machine comes back.

#include "platform/FileCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tandro_test {

class FaultyFileCalls : public platform::FileCalls {
public:
    // Installs itself for its lifetime, watching the regular files of `folder`.
    explicit FaultyFileCalls(const std::filesystem::path& folder = {}) : watched_(folder) {
        if (!folder.empty()) {
            for (const auto& e : std::filesystem::directory_iterator(folder)) {
                if (!e.is_regular_file() || e.is_symlink()) continue;
                std::ifstream in(e.path(), std::ios::binary);
                std::stringstream bytes;
                bytes << in.rdbuf();
                int id = newFile(bytes.str());
                files_[id].durable = files_[id].current;
                names_[e.path().filename().string()] = id;
            }
            durableNames_ = names_;
        }
        previous_ = platform::setFileCalls(this);
    }
    ~FaultyFileCalls() override { platform::setFileCalls(previous_); }
    FaultyFileCalls(const FaultyFileCalls&) = delete;
    FaultyFileCalls& operator=(const FaultyFileCalls&) = delete;

    // Call number `index` (from 0) fails with `code` and does nothing.
    void failAt(size_t index, int code) {
        failAt_ = index;
        failCode_ = code;
    }
    // Calls from number `index` on never reach the disk; they fail with EIO.
    void cutAt(size_t index) { cutAt_ = index; }

    // The calls asked for so far, named by what they did: "fsync folder", "fsync file",
    // "close folder", "openat", "renameat", ...
    const std::vector<std::string>& calls() const { return calls_; }

    // Every content `name` in the watched folder may hold after a power loss now; nullopt stands
    // for "no file at the name".
    std::set<std::optional<std::string>> afterPowerLoss(const std::string& name) const {
        std::set<std::optional<std::string>> outcomes;
        for (size_t kept = 0; kept <= journal_.size(); ++kept) {
            std::map<std::string, int> names = durableNames_;
            for (size_t i = 0; i < kept; ++i) apply(names, journal_[i]);
            auto it = names.find(name);
            if (it == names.end()) {
                outcomes.insert(std::nullopt);
                continue;
            }
            const File& f = files_.at(it->second);
            outcomes.insert(f.current);
            if (f.durable != f.current) {
                // Unsynced data may be gone, or only partly there.
                outcomes.insert(f.durable);
                outcomes.insert(f.current.substr(0, f.current.size() / 2));
            }
        }
        return outcomes;
    }

    // ---- the calls ----

    int openFolder(const char* path) override {
        if (int r = step("openFolder")) return r;
        int fd = FileCalls::openFolder(path);
        std::error_code ec;
        if (fd >= 0 && !watched_.empty() && std::filesystem::equivalent(path, watched_, ec)) folders_.insert(fd);
        return fd;
    }
    int inspect(int folder, const char* name, struct stat* st) override {
        if (int r = step("inspect")) return r;
        return FileCalls::inspect(folder, name, st);
    }
    int openat(int folder, const char* name, int flags, mode_t mode) override {
        if (int r = step("openat")) return r;
        int fd = FileCalls::openat(folder, name, flags, mode);
        if (fd >= 0 && folders_.count(folder) && (flags & O_CREAT) && (flags & O_EXCL)) {
            int id = newFile("");
            names_[name] = id;
            journal_.push_back({Op::Create, name, "", id});
            open_[fd] = id;
        }
        return fd;
    }
    int mkdirat(int folder, const char* name, mode_t mode) override {
        if (int r = step("mkdirat")) return r;
        return FileCalls::mkdirat(folder, name, mode);
    }
    ssize_t write(int fd, const void* bytes, size_t size) override {
        if (int r = step("write")) return r;
        ssize_t n = FileCalls::write(fd, bytes, size);
        if (n > 0 && open_.count(fd)) files_[open_[fd]].current.append(static_cast<const char*>(bytes), size_t(n));
        return n;
    }
    int fstat(int fd, struct stat* st) override {
        if (int r = step("fstat")) return r;
        return FileCalls::fstat(fd, st);
    }
    int ftruncate(int fd, off_t size) override {
        if (int r = step("ftruncate")) return r;
        return FileCalls::ftruncate(fd, size);
    }
    int fchmod(int fd, mode_t mode) override {
        if (int r = step("fchmod")) return r;
        return FileCalls::fchmod(fd, mode);
    }
    int fsync(int fd) override {
        bool folder = folders_.count(fd) > 0;
        if (int r = step(folder ? "fsync folder" : "fsync file")) return r;
        int r = FileCalls::fsync(fd);
        if (r == 0 && folder) {
            durableNames_ = names_;
            journal_.clear();
        } else if (r == 0 && open_.count(fd)) {
            File& f = files_[open_[fd]];
            f.durable = f.current;
        }
        return r;
    }
    int close(int fd) override {
        bool folder = folders_.count(fd) > 0;
        folders_.erase(fd);
        open_.erase(fd);
        if (int r = step(folder ? "close folder" : "close file")) {
            // A descriptor is released even when close reports an error.
            FileCalls::close(fd);
            return r;
        }
        return FileCalls::close(fd);
    }
    int linkat(int folder, const char* from, const char* to) override {
        if (int r = step("linkat")) return r;
        int r = FileCalls::linkat(folder, from, to);
        if (r == 0 && folders_.count(folder)) {
            journal_.push_back({Op::Link, from, to, 0});
            apply(names_, journal_.back());
        }
        return r;
    }
    int renameat(int folder, const char* from, const char* to) override {
        if (int r = step("renameat")) return r;
        int r = FileCalls::renameat(folder, from, to);
        if (r == 0 && folders_.count(folder)) {
            journal_.push_back({Op::Rename, from, to, 0});
            apply(names_, journal_.back());
        }
        return r;
    }
    int unlinkat(int folder, const char* name) override {
        if (int r = step("unlinkat")) return r;
        int r = FileCalls::unlinkat(folder, name);
        if (r == 0 && folders_.count(folder)) {
            journal_.push_back({Op::Unlink, name, "", 0});
            apply(names_, journal_.back());
        }
        return r;
    }

private:
    struct File {
        std::string durable;  // what the disk is sure to have
        std::string current;  // what a reader sees now
    };
    enum class Op { Create, Link, Rename, Unlink };
    struct Entry {
        Op op;
        std::string name, to;
        int file;
    };

    static void apply(std::map<std::string, int>& names, const Entry& e) {
        switch (e.op) {
        case Op::Create: names[e.name] = e.file; break;
        case Op::Link:
            if (names.count(e.name)) names[e.to] = names[e.name];
            break;
        case Op::Rename:
            if (names.count(e.name)) {
                names[e.to] = names[e.name];
                names.erase(e.name);
            }
            break;
        case Op::Unlink: names.erase(e.name); break;
        }
    }

    int newFile(std::string current) {
        int id = int(files_.size());
        files_[id] = File{"", std::move(current)};
        return id;
    }

    // Counts a call; non-zero (-1 with errno set) when it must not reach the disk.
    int step(const char* name) {
        size_t index = calls_.size();
        calls_.push_back(name);
        if (index >= cutAt_) {
            errno = EIO;
            return -1;
        }
        if (index == failAt_) {
            errno = failCode_;
            return -1;
        }
        return 0;
    }

    std::filesystem::path watched_;
    platform::FileCalls* previous_ = nullptr;
    std::vector<std::string> calls_;
    size_t failAt_ = size_t(-1);
    int failCode_ = 0;
    size_t cutAt_ = size_t(-1);

    std::set<int> folders_;             // open descriptors of the watched folder
    std::map<int, int> open_;           // descriptor → file it writes
    std::map<int, File> files_;
    std::map<std::string, int> names_;  // the folder as a reader sees it
    std::map<std::string, int> durableNames_;
    std::vector<Entry> journal_;        // folder changes since its last sync
};

}  // namespace tandro_test
