/*
 * Copies the bytes into a new string, keeping each well-formed UTF-8 sequence whole and putting
 * U+FFFD in place of each byte that cannot start one.
 */
#include "foundation/ValidUTF8.h"

namespace foundation::detail {

std::string validUTF8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    size_t i = 0;
    while (i < bytes.size()) {
        uint8_t lead = byte(i);
        // The lead byte sets the sequence length. Continuation bytes, C0, C1 and F5 to FF give 0,
        // so 0xC3 gives 2 and a lone 0x80 is refused.
        size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                      : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        bool ok = length > 0 && i + length <= bytes.size();
        for (size_t k = 1; ok && k < length; ++k) ok = (byte(i + k) & 0xC0) == 0x80;
        if (ok && length >= 3) {
            // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8 either.
            uint8_t second = byte(i + 1);
            if (lead == 0xE0) ok = second >= 0xA0;
            else if (lead == 0xED) ok = second < 0xA0;
            else if (lead == 0xF0) ok = second >= 0x90;
            else if (lead == 0xF4) ok = second < 0x90;
        }
        if (!ok) {
            out += "\xEF\xBF\xBD";
            // Skips only the lead byte, so "E2 82 41" becomes two replacements and then 'A'.
            ++i;
            continue;
        }
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace foundation::detail
