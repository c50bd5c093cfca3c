/*
 * Creates byte buffers either by copying a caller's bytes or by reading the host file that a
 * device path maps to, returning null when that read fails.
 */
#include "foundation/NSData.h"
#include "platform/FileSystem.h"
#include "platform/ReadFile.h"

rt::Ref<NSData> NSData::dataWithBytesLength(const void* bytes, std::size_t length) {
    auto* p = static_cast<const uint8_t*>(bytes);
    // A null pointer yields empty data whatever length says.
    return rt::make<NSData>(std::vector<uint8_t>(p, p + (p ? length : 0)));
}

rt::Ref<NSData> NSData::dataWithContentsOfFile(std::string_view devicePath, std::size_t maxBytes) {
    auto bytes = platform::readRegularFile(platform::hostPath(devicePath), maxBytes);
    return bytes ? rt::make<NSData>(std::move(*bytes)) : nullptr;
}
