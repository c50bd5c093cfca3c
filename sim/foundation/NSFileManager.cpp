/*
 * Answers file questions for device paths by mapping each path to a host path and calling
 * std::filesystem with error codes. Failures therefore come back as NO instead of exceptions. One
 * shared manager is kept in a per-boot slot and created lazily by defaultManager.
 */
#include "foundation/NSFileManager.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <system_error>

namespace {
platform::PerBoot<rt::Ref<NSFileManager>> shared;
}  // namespace

NSFileManager* NSFileManager::defaultManager() {
    // Created on first use; later calls return the same pointer while the slot holds it.
    if (!*shared) *shared = rt::make<NSFileManager>();
    return shared->get();
}

BOOL NSFileManager::fileExistsAtPath(std::string_view devicePath) const {
    std::error_code ec;
    return std::filesystem::exists(platform::hostPath(devicePath), ec) ? YES : NO;
}

BOOL NSFileManager::fileExistsAtPathIsDirectory(std::string_view devicePath, BOOL* isDirectory) const {
    std::error_code ec;
    auto st = std::filesystem::status(platform::hostPath(devicePath), ec);
    bool exists = !ec && std::filesystem::exists(st);
    if (isDirectory) *isDirectory = (exists && std::filesystem::is_directory(st)) ? YES : NO;
    return exists ? YES : NO;
}

BOOL NSFileManager::createDirectoryAtPath(std::string_view devicePath) const {
    std::error_code ec;
    auto host = platform::hostPath(devicePath);
    std::filesystem::create_directories(host, ec);
    // Also answers YES when the directory already existed, because the result depends only on
    // whether a directory is there afterwards.
    return (!ec && std::filesystem::is_directory(host, ec)) ? YES : NO;
}

BOOL NSFileManager::removeItemAtPath(std::string_view devicePath) const {
    std::error_code ec;
    // A missing path removes nothing, so it answers NO.
    return std::filesystem::remove_all(platform::hostPath(devicePath), ec) > 0 && !ec ? YES : NO;
}
