#include "foundation/NSString.h"

namespace {
// UTF-16 units in a run of UTF-8: one per lead byte, two for a four-byte sequence. Invalid bytes
// count one each, so a length is always defined.
NSUInteger utf16Units(std::string_view s) {
    NSUInteger n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) == 0x80) continue;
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
    return !prefix.empty() && std::string_view(text_).starts_with(prefix);
}

bool NSString::hasPrefix(const NSString* prefix) const { return prefix && hasPrefix(prefix->str()); }

bool NSString::hasSuffix(std::string_view suffix) const {
    return !suffix.empty() && std::string_view(text_).ends_with(suffix);
}

NSRange NSString::rangeOfString(std::string_view needle) const {
    if (needle.empty()) return {NSNotFound, 0};
    auto at = text_.find(needle);
    if (at == std::string::npos) return {NSNotFound, 0};
    return {utf16Units(std::string_view(text_).substr(0, at)), utf16Units(needle)};
}

NSRange NSString::rangeOfString(const NSString* needle) const {
    return needle ? rangeOfString(needle->str()) : NSRange{NSNotFound, 0};
}

bool NSString::isEqualToString(const NSString* other) const { return other && text_ == other->text_; }
