/*
 * Holds UTF-8 text and answers length and range queries in UTF-16 units, counted from the bytes
 * without decoding. Prefix, suffix and search work on bytes, and positions are then converted to
 * units. The numeric readers skip leading blanks, parse as the C library does, and saturate to the
 * int range.
 */
#include "foundation/NSString.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
// UTF-16 units in a run of UTF-8: one per lead byte, two for a four-byte sequence. Invalid bytes
// count one each, so a length is always defined.
NSUInteger utf16Units(std::string_view s) {
    NSUInteger n = 0;
    for (unsigned char c : s) {
        // Continuation bytes (10xxxxxx) add nothing.
        if ((c & 0xC0) == 0x80) continue;
        // For example, bytes 61 E2 82 AC F0 9D 84 9E have lead bytes 61, E2 and F0, giving 1 + 1 +
        // 2 = 4 units.
        n += (c >= 0xF0) ? 2 : 1;
    }
    return n;
}
}  // namespace

rt::Ref<NSString> NSString::stringWithUTF8String(const char* utf8) {
    if (!utf8) return nullptr;
    return rt::make<NSString>(std::string(utf8));
}

rt::Ref<NSString> NSString::stringWithString(std::string_view text) {
    return rt::make<NSString>(std::string(text));
}

NSUInteger NSString::length() const { return utf16Units(text_); }

bool NSString::hasPrefix(std::string_view prefix) const {
    // An empty prefix answers false, not true.
    return !prefix.empty() && std::string_view(text_).starts_with(prefix);
}

bool NSString::hasPrefix(const NSString* prefix) const { return prefix && hasPrefix(prefix->str()); }

bool NSString::hasSuffix(std::string_view suffix) const {
    return !suffix.empty() && std::string_view(text_).ends_with(suffix);
}

NSRange NSString::rangeOfString(std::string_view needle) const {
    // An empty needle is reported as not found.
    if (needle.empty()) return {NSNotFound, 0};
    auto at = text_.find(needle);
    if (at == std::string::npos) return {NSNotFound, 0};
    // The location is the unit count of the bytes before the match. For example, finding "b" after
    // a two-byte character gives {1, 1} although the byte offset is 2.
    return {utf16Units(std::string_view(text_).substr(0, at)), utf16Units(needle)};
}

NSRange NSString::rangeOfString(const NSString* needle) const {
    return needle ? rangeOfString(needle->str()) : NSRange{NSNotFound, 0};
}

bool NSString::isEqualToString(const NSString* other) const { return other && text_ == other->text_; }

namespace {
size_t skipBlanks(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    return i;
}
}  // namespace

// Skips blanks, one sign and any leading zeros, then decides on the next character: Y, T or 1-9
// mean YES. So " -007" is YES, while "0" and "no" are NO.
BOOL NSString::boolValue() const {
    size_t i = skipBlanks(text_);
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
    while (i < text_.size() && text_[i] == '0') ++i;
    if (i >= text_.size()) return NO;
    char c = text_[i];
    return (c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9')) ? YES : NO;
}

int NSString::intValue() const {
    const char* start = text_.c_str() + skipBlanks(text_);
    errno = 0;
    // strtoll already saturates at the long long limits, and the checks below narrow that to int.
    // For example, "99999999999" gives INT_MAX.
    long long v = std::strtoll(start, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double NSString::doubleValue() const {
    const char* start = text_.c_str() + skipBlanks(text_);
    double v = std::strtod(start, nullptr);
    // A parsed NaN is reported as 0.
    return std::isnan(v) ? 0.0 : v;
}
