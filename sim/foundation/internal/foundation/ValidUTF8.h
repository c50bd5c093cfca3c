#pragma once

#include <string>
#include <string_view>

namespace foundation::detail {

// The text with every byte that does not begin a well-formed UTF-8 sequence replaced by U+FFFD.
// Strings leave the reader as UTF-8, as the writers (and anything else taking an NSString as text)
// expect: libplist's binary writer, for one, turns malformed UTF-8 into a file it cannot read back.
std::string validUTF8(std::string_view bytes);

}  // namespace foundation::detail
