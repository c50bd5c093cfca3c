/*
 * Checks a binary property list's structure without building any objects, and gives XML property
 * lists a coarse markup scan. Each check returns an empty string when the input keeps within the
 * PlistLimits, else a message about the first problem found. Checker reads the 32-byte trailer and
 * the offset table, then walks the object graph depth-first from the top object. visit asks
 * children() where each object's references lie, recurses into them, and memoises each finished
 * object's expanded size and height, so a shared object met again costs only a lookup. A
 * per-object state flags cycles, and `total` counts objects as if every reference were copied out.
 */
#include "foundation/PlistInternal.h"

#include <vector>

namespace foundation::detail {

namespace {

// Big-endian read of n bytes, where n ranges from 1 to 8. The bytes 01 02 with n=2 give 258.
uint64_t readBE(const uint8_t* p, unsigned n) {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// `limits` is held by reference, so a Checker must not outlive the PlistLimits it was given.
struct Checker {
    Checker(std::span<const uint8_t> b, const PlistLimits& l) : bytes(b), limits(l) {}
    std::span<const uint8_t> bytes;
    const PlistLimits& limits;
    unsigned offsetSize = 0;
    unsigned refSize = 0;
    uint64_t objectCount = 0;
    // Also the end of the object area: every object's marker and payload must lie before it.
    uint64_t tableOffset = 0;
    std::vector<uint64_t> offsets;
    // Per object: 0 not seen, 1 on the current path, 2 done.
    std::vector<uint8_t> state;
    std::vector<uint64_t> expanded;  // objects in the subtree once references are expanded
    std::vector<uint32_t> height;    // levels in the subtree, a leaf being 1
    uint64_t total = 0;
    std::string error;

    bool fail(std::string why) {
        // Only the first message is kept; failures reported while the recursion unwinds leave it
        // unchanged.
        if (error.empty()) error = std::move(why);
        return false;
    }

    // Reads the count that follows a marker whose low nibble is 0xF.
    bool readLength(uint64_t object, uint64_t& pos, uint8_t info, uint64_t& length) {
        if (info != 0xF) {
            length = info;
            return true;
        }
        if (pos >= tableOffset) return fail("object " + std::to_string(object) + ": truncated length");
        uint8_t marker = bytes[pos++];
        // The count's own marker must be 0x1N with N at most 3, so the count is 1, 2, 4 or 8 bytes
        // wide. For example, 0x11 reads a two-byte count.
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return fail("object " + std::to_string(object) + ": bad length marker");
        unsigned n = 1u << (marker & 0x0F);
        if (tableOffset - pos < n) return fail("object " + std::to_string(object) + ": truncated length");
        length = readBE(&bytes[pos], n);
        pos += n;
        return true;
    }

    bool fits(uint64_t object, uint64_t pos, uint64_t count, uint64_t unit) {
        // Divides rather than multiplying count by unit, so a huge count such as 2^63 two-byte
        // units cannot wrap around and appear to fit.
        if (count > (tableOffset - pos) / unit)
            return fail("object " + std::to_string(object) + " runs past the object area");
        return true;
    }

    // Why `object` cannot be a dictionary key, or empty. A key must be a string, and one without
    // NUL characters: libplist asserts (aborting the process) on reading such a key back.
    std::string keyProblem(uint64_t object) {
        uint64_t pos = offsets[object];
        uint8_t marker = bytes[pos++];
        uint8_t type = marker >> 4;
        const std::string where = "object " + std::to_string(object);
        if (type != 0x5 && type != 0x6) return where + ": dictionary key is not a string";
        uint64_t length = 0;
        // readLength has already stored its message in `error`, so that message is returned as the
        // problem.
        if (!readLength(object, pos, marker & 0x0F, length)) return error;
        uint64_t unit = type == 0x6 ? 2 : 1;
        if (length > (tableOffset - pos) / unit) return where + " runs past the object area";
        for (uint64_t i = 0; i < length; ++i) {
            // For two-byte units, a character is NUL only when both of its bytes are zero.
            bool nul = bytes[pos + i * unit] == 0 && (unit == 1 || bytes[pos + i * unit + 1] == 0);
            if (nul) return where + ": dictionary key contains a NUL character";
        }
        return {};
    }

    // Where the references to the children of `object` are (for dictionaries, keys first then
    // values), or false when the object is malformed.
    struct Children {
        uint64_t at = 0;
        uint64_t count = 0;
        uint64_t keys = 0;
    };
    bool children(uint64_t object, bool mustBeString, Children& out) {
        out = {};
        uint64_t pos = offsets[object];
        uint8_t marker = bytes[pos++];
        // The high nibble is the type; the low nibble is a size or count, with 0xF meaning the
        // count follows the marker.
        uint8_t type = marker >> 4, info = marker & 0x0F;
        auto where = [object] { return "object " + std::to_string(object); };
        if (mustBeString) {
            std::string why = keyProblem(object);
            if (!why.empty()) return fail(why);
        }
        uint64_t length = 0;
        switch (type) {
        case 0x0:
            // With type 0, only these three low nibbles are accepted, and such an object has no
            // payload.
            if (info != 0x0 && info != 0x8 && info != 0x9) return fail(where() + ": unknown marker");
            return true;
        case 0x1:
            if (info > 4) return fail(where() + ": integer too wide");
            // The payload is 2^info bytes: info 3 means 8 bytes, and info 4, the widest allowed,
            // means 16.
            return fits(object, pos, uint64_t{1} << info, 1);
        case 0x2:
            if (info != 2 && info != 3) return fail(where() + ": bad real width");
            return fits(object, pos, uint64_t{1} << info, 1);
        case 0x3:
            if (info != 3) return fail(where() + ": bad date");
            return fits(object, pos, 8, 1);
        case 0x4:
        case 0x5:
            return readLength(object, pos, info, length) && fits(object, pos, length, 1);
        case 0x6:
            return readLength(object, pos, info, length) && fits(object, pos, length, 2);
        case 0x8:
            // This type stores info+1 bytes, so marker 0x83 needs 4.
            return fits(object, pos, uint64_t{info} + 1, 1);
        case 0xA:
        case 0xD: {
            if (!readLength(object, pos, info, length)) return false;
            uint64_t refs = length;
            if (type == 0xD) {
                // A dictionary holds one key reference and one value reference per entry, so the
                // reference count doubles; the guard keeps that doubling from wrapping around.
                if (length > UINT64_MAX / 2) return fail(where() + ": too many entries");
                refs = length * 2;
            }
            if (!fits(object, pos, refs, refSize)) return false;
            // The first `keys` references are the keys, which visit checks as strings; the rest
            // are values. For the other list type, keys is 0.
            out = {pos, refs, type == 0xD ? length : 0};
            return true;
        }
        default:
            // Indexing the digit string turns the type nibble (0–15) into its hex character for
            // the message.
            return fail(where() + ": unsupported object type 0x" + "0123456789abcdef"[type]);
        }
    }

    // Walks the graph from `object` at nesting `depth`, memoising subtree sizes and heights so
    // shared references cost nothing extra to check however often they are expanded.
    bool visit(uint64_t object, uint32_t depth, bool mustBeString) {
        // The top object is at depth 1, and each reference adds one level.
        if (depth > limits.maxDepth) return fail("nesting deeper than " + std::to_string(limits.maxDepth));
        // State 1 means the object is still open on the current path, so reaching it again means a
        // cycle.
        if (state[object] == 1) return fail("object " + std::to_string(object) + " contains itself");
        if (state[object] == 2) {
            if (mustBeString) {
                std::string why = keyProblem(object);
                if (!why.empty()) return fail(why);
            }
            // A finished subtree of height h placed at depth d reaches d+h-1: height 3 at depth 5
            // reaches 7.
            if (depth + height[object] - 1 > limits.maxDepth)
                return fail("nesting deeper than " + std::to_string(limits.maxDepth));
            // A shared subtree counts in full each time it is referenced: 10 objects referenced
            // three times add 30.
            return addToTotal(expanded[object]);
        }
        state[object] = 1;
        Children kids;
        if (!children(object, mustBeString, kids)) return false;
        uint64_t before = total;
        // The object itself is counted before its children, so `expanded` below includes it.
        if (!addToTotal(1)) return false;
        uint32_t tallest = 0;
        for (uint64_t i = 0; i < kids.count; ++i) {
            // children() has already confirmed that all references fit before the table, so these
            // reads stay inside the bytes.
            uint64_t ref = readBE(&bytes[kids.at + i * refSize], refSize);
            if (ref >= objectCount)
                return fail("object " + std::to_string(object) + ": reference " + std::to_string(ref) +
                            " out of range (" + std::to_string(objectCount) + " objects)");
            // Only the first kids.keys references are passed as must-be-string.
            if (!visit(ref, depth + 1, i < kids.keys)) return false;
            tallest = std::max(tallest, height[ref]);
        }
        state[object] = 2;
        // The growth of `total` during this visit is the subtree's expanded size, which is
        // memoised for later references.
        expanded[object] = total - before;
        height[object] = tallest + 1;
        return true;
    }

    bool addToTotal(uint64_t n) {
        // Both tests avoid computing total + n, so the sum cannot overflow before the comparison.
        if (n > limits.maxObjects || total > limits.maxObjects - n)
            return fail("more than " + std::to_string(limits.maxObjects) + " objects once expanded");
        total += n;
        return true;
    }

    bool run() {
        constexpr size_t kHeader = 8, kTrailer = 32;
        // The minimum size is an 8-byte header, at least one object byte and the 32-byte trailer:
        // 41 bytes.
        if (bytes.size() < kHeader + 1 + kTrailer) return fail("too short for a binary property list");
        const uint8_t* t = bytes.data() + bytes.size() - kTrailer;
        // Trailer layout: byte 6 gives the offset width, byte 7 the reference width, bytes 8–15
        // the object count, 16–23 the top object and 24–31 the table position.
        offsetSize = t[6];
        refSize = t[7];
        objectCount = readBE(t + 8, 8);
        uint64_t top = readBE(t + 16, 8);
        tableOffset = readBE(t + 24, 8);
        if (offsetSize < 1 || offsetSize > 8) return fail("trailer: bad offset size");
        if (refSize < 1 || refSize > 8) return fail("trailer: bad reference size");
        uint64_t tableEnd = bytes.size() - kTrailer;
        if (tableOffset < kHeader || tableOffset >= tableEnd) return fail("trailer: offset table out of range");
        if (objectCount == 0) return fail("trailer: no objects");
        // Divides so that a huge objectCount cannot overflow when multiplied by offsetSize.
        if (objectCount > (tableEnd - tableOffset) / offsetSize) return fail("trailer: offset table truncated");
        if (top >= objectCount) return fail("trailer: top object out of range");
        offsets.resize(static_cast<size_t>(objectCount));
        for (uint64_t i = 0; i < objectCount; ++i) {
            uint64_t off = readBE(&bytes[tableOffset + i * offsetSize], offsetSize);
            // Keeping every offset after the header and before the table is what lets children()
            // and keyProblem read a marker at offsets[object] without further checks.
            if (off < kHeader || off >= tableOffset)
                return fail("offset table: object " + std::to_string(i) + " out of range");
            offsets[i] = off;
        }
        state.assign(offsets.size(), 0);
        expanded.assign(offsets.size(), 0);
        height.assign(offsets.size(), 0);
        // The top object is never a dictionary key, so it is not checked as a string.
        return visit(top, 1, false);
    }
};

}  // namespace

std::string checkBinaryPlist(std::span<const uint8_t> bytes, const PlistLimits& limits) {
    Checker c(bytes, limits);
    // An empty result means the list passed every check.
    if (c.run()) return {};
    return "binary property list: " + c.error;
}

std::string checkXMLPlist(std::span<const uint8_t> bytes, const PlistLimits& limits) {
    std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Tells whether `what` starts at pos; callers only pass positions inside the text.
    auto at = [&](size_t pos, std::string_view what) { return all.compare(pos, what.size(), what) == 0; };
    size_t line = 1;
    int64_t depth = 0;
    uint64_t elements = 0;
    // Keys seen so far in each open element, innermost last.
    std::vector<uint64_t> keys;
    // The document element and a key inside a dictionary add two levels to the containers'.
    const int64_t maxElementDepth = static_cast<int64_t>(limits.maxDepth) + 2;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') ++line;
        if (bytes[i] != '<') continue;
        size_t end;
        // Comments and CDATA end at their own terminators, so a '>' inside them does not end the
        // markup.
        if (at(i, "<!--")) end = all.find("-->", i + 4);
        else if (at(i, "<![CDATA[")) end = all.find("]]>", i + 9);
        else end = all.find('>', i + 1);
        if (end == std::string::npos) return "XML property list: line " + std::to_string(line) + ": unterminated markup";
        uint8_t next = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        // A closing tag leaves one level and drops the key counter of the element it closes.
        if (next == '/') {
            --depth;
            if (!keys.empty()) keys.pop_back();
        } else if (next != '?' && next != '!') {
            if (++elements > limits.maxObjects)
                return "XML property list: more than " + std::to_string(limits.maxObjects) + " objects";
            // The key is counted against the innermost open element, normally the dictionary; the
            // key element then pushes its own counter, which its closing tag pops.
            if (at(i, "<key>") || at(i, "<key ")) {
                if (!keys.empty() && ++keys.back() > limits.maxXMLDictionaryKeys)
                    return "XML property list: line " + std::to_string(line) + ": a dictionary with more than " +
                           std::to_string(limits.maxXMLDictionaryKeys) + " keys";
            }
            // A self-closing element such as <true/> opens no level and pushes no counter.
            if (bytes[end - 1] != '/') {
                if (++depth > maxElementDepth)
                    return "XML property list: line " + std::to_string(line) + ": nesting deeper than " +
                           std::to_string(limits.maxDepth);
                keys.push_back(0);
            }
        }
        // Newlines inside the skipped markup are counted here, because the loop resumes after
        // `end`.
        for (size_t j = i; j < end; ++j)
            if (bytes[j] == '\n') ++line;
        i = end;
    }
    return {};
}

}  // namespace foundation::detail
