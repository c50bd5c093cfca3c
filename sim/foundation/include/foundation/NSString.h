#pragma once
// Immutable text. The characters are kept as UTF-8; lengths and ranges count UTF-16 units, as
// callers written for the platform expect.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

#include <cstddef>
#include <string>
#include <string_view>

// The platform's "not found" is the largest 32-bit signed integer.
inline constexpr NSUInteger NSNotFound = 2147483647;

struct NSRange {
    NSUInteger location = 0;
    NSUInteger length = 0;
    bool operator==(const NSRange&) const = default;
};

class NSString : public rt::Object {
    RT_OBJECT(NSString, rt::Object)
public:
    NSString() = default;
    explicit NSString(std::string utf8) : text_(std::move(utf8)) {}

    // Null for a null pointer.
    static rt::Ref<NSString> stringWithUTF8String(const char* utf8);
    static rt::Ref<NSString> stringWithString(std::string_view text);

    NSUInteger length() const;
    const char* UTF8String() const { return text_.c_str(); }
    const std::string& str() const { return text_; }

    bool hasPrefix(std::string_view prefix) const;
    bool hasPrefix(const NSString* prefix) const;
    bool hasSuffix(std::string_view suffix) const;
    // The first occurrence, or {NSNotFound, 0}; an empty needle is never found.
    NSRange rangeOfString(std::string_view needle) const;
    NSRange rangeOfString(const NSString* needle) const;
    bool isEqualToString(const NSString* other) const;
    bool isEqualToString(std::string_view other) const { return text_ == other; }

    // As the platform reads text as a number: leading blanks skipped; YES for text starting with
    // Y, y, T, t or a non-zero digit (after a sign and zeros); the numbers stop at the first
    // character that does not belong and are 0 when there is none.
    BOOL boolValue() const;
    int intValue() const;
    double doubleValue() const;

private:
    std::string text_;
};
