#pragma once
// An immutable run of bytes.

#include "runtime/Runtime.h"

#include <cstdint>
#include <string_view>
#include <vector>

class NSData : public rt::Object {
    RT_OBJECT(NSData, rt::Object)
public:
    NSData() = default;
    explicit NSData(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    static rt::Ref<NSData> dataWithBytesLength(const void* bytes, std::size_t length);
    // Null when the device path names no readable regular file, or one larger than `maxBytes`.
    static rt::Ref<NSData> dataWithContentsOfFile(std::string_view devicePath,
                                                  std::size_t maxBytes = 64u << 20);

    const uint8_t* bytes() const { return bytes_.data(); }
    std::size_t length() const { return bytes_.size(); }
    const std::vector<uint8_t>& vector() const { return bytes_; }
    bool isEqualToData(const NSData* other) const { return other && bytes_ == other->bytes_; }

private:
    std::vector<uint8_t> bytes_;
};
