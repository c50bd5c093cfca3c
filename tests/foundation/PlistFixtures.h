#pragma once
// Builders for property-list inputs the tests need byte by byte: hand-assembled binary lists
// (bombs, cycles, broken tables) and deeply nested text.

#include <cstdint>
#include <string>
#include <vector>

namespace plisttest {

// A binary list from already-encoded objects: appends the offset table and trailer. Sizes and the
// trailer fields can be overridden to make broken lists.
struct Binary {
    std::vector<std::string> objects;
    uint64_t top = 0;
    unsigned refSize = 1;
    unsigned offsetSize = 1;

    std::string build() const {
        std::string out = "bplist00";
        std::vector<uint64_t> offsets;
        for (const auto& o : objects) {
            offsets.push_back(out.size());
            out += o;
        }
        uint64_t table = out.size();
        for (uint64_t off : offsets) appendBE(out, off, offsetSize);
        out.append(6, '\0');
        out += static_cast<char>(offsetSize);
        out += static_cast<char>(refSize);
        appendBE(out, objects.size(), 8);
        appendBE(out, top, 8);
        appendBE(out, table, 8);
        return out;
    }

    static void appendBE(std::string& out, uint64_t v, unsigned n) {
        for (unsigned i = n; i-- > 0;) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    // An array of references (one-byte refs, fewer than 15 elements).
    static std::string array(std::initializer_list<uint8_t> refs) {
        std::string o(1, static_cast<char>(0xA0 | refs.size()));
        for (uint8_t r : refs) o += static_cast<char>(r);
        return o;
    }
    static std::string dict(std::initializer_list<uint8_t> keys, std::initializer_list<uint8_t> values) {
        std::string o(1, static_cast<char>(0xD0 | keys.size()));
        for (uint8_t r : keys) o += static_cast<char>(r);
        for (uint8_t r : values) o += static_cast<char>(r);
        return o;
    }
    static std::string ascii(const std::string& s) { return std::string(1, static_cast<char>(0x50 | s.size())) + s; }
    static std::string integer(uint8_t v) { return std::string{'\x10', static_cast<char>(v)}; }
};

// A chain of `levels` arrays, each holding the next one twice: a few hundred bytes that expand
// to 2^levels objects.
inline std::string expansionBomb(unsigned levels) {
    Binary b;
    for (unsigned i = 0; i < levels; ++i)
        b.objects.push_back(Binary::array({static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i + 1)}));
    b.objects.push_back(Binary::integer(7));
    return b.build();
}

// `levels` arrays, each holding the next once: deep but small.
inline std::string binaryChain(unsigned levels) {
    Binary b;
    b.refSize = 4;
    b.offsetSize = 4;
    for (unsigned i = 0; i < levels; ++i) {
        std::string o(1, '\xA1');
        Binary::appendBE(o, i + 1, 4);
        b.objects.push_back(o);
    }
    b.objects.push_back(Binary::integer(7));
    return b.build();
}

inline std::string nestedXML(unsigned levels) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    s.reserve(levels * 16 + 64);
    for (unsigned i = 0; i < levels; ++i) s += "<array>";
    for (unsigned i = 0; i < levels; ++i) s += "</array>";
    return s + "\n</plist>\n";
}

inline std::string nestedText(unsigned levels) {
    return std::string(levels, '(') + std::string(levels, ')');
}

}  // namespace plisttest
