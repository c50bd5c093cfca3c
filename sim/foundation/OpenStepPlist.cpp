/*
 * Parses the text (OpenStep-style) property list format into runtime strings, arrays, dictionaries
 * and data with a recursive-descent Parser. document drives the parse, and value dispatches on the
 * first character to entries, array, data, quoted or a bare word. All of these share the cursor
 * pos_, the line counter and the ok_ flag. The first failure records a message and clears ok_,
 * after which every method unwinds returning null, and document reports that message with its
 * line. Nesting depth and object count are checked against the caller's limits as each value
 * starts.
 */
#include "foundation/PlistInternal.h"
#include "foundation/Foundation.h"

namespace foundation::detail {

namespace {

class Parser {
public:
    // Keeps references to the bytes and the limits, so both must outlive the parser.
    Parser(std::span<const uint8_t> bytes, const PlistLimits& limits) : s_(bytes), limits_(limits) {}

    // Returns null with error set on failure; error may be null.
    rt::Ref<rt::Object> document(std::string* error) {
        rt::Ref<rt::Object> root;
        skipSpace();
        // Input that is blank, or only whitespace and comments, is refused.
        if (ok_ && pos_ >= s_.size()) fail("empty property list");
        if (ok_) {
            // A file of bare `key = value;` pairs is a dictionary without its braces.
            size_t start = pos_;
            // Position and line are saved so the first value can be read again as a key.
            size_t startLine = line_;
            // Parsing the first value once shows whether it is a bare key followed by '='.
            rt::Ref<rt::Object> first = value(1);
            skipSpace();
            // Only a string first value followed by '=' triggers the braceless form. For example,
            // "a = 1; b = 2;" rewinds and becomes a two-entry dictionary, while "(1)" is kept as
            // an array.
            if (ok_ && rt::cast<NSString>(first.get()) && pos_ < s_.size() && s_[pos_] == '=') {
                pos_ = start;
                line_ = startLine;
                root = entries(1, /*braced=*/false);
            } else {
                root = first;
            }
            skipSpace();
            // Any text left after the root, such as a second value, fails the whole parse.
            if (ok_ && pos_ < s_.size()) fail("unexpected text after the property list");
        }
        if (!ok_) {
            if (error) *error = "text property list: line " + std::to_string(line_) + ": " + message_;
            return nullptr;
        }
        return root;
    }

private:
    std::span<const uint8_t> s_;
    const PlistLimits& limits_;
    // pos_ is the next unread byte. line_ is one-based, advances on each newline consumed, and is
    // used only in error messages.
    size_t pos_ = 0;
    size_t line_ = 1;
    // Counts values started across the whole document, against limits_.maxObjects.
    uint64_t objects_ = 0;
    // Cleared once by fail and checked after each nested call, so an error stops all further
    // parsing.
    bool ok_ = true;
    std::string message_;

    // Keeps only the first message, so failures raised while unwinding don't replace the real
    // cause. It returns null so callers can return its result directly.
    rt::Ref<rt::Object> fail(std::string why) {
        if (ok_) {
            ok_ = false;
            message_ = std::move(why);
        }
        return nullptr;
    }

    // Increments before comparing, so with maxObjects 3 the fourth value fails.
    bool counted() {
        if (++objects_ > limits_.maxObjects) {
            fail("more than " + std::to_string(limits_.maxObjects) + " objects");
            return false;
        }
        return true;
    }

    void skipSpace() {
        while (ok_ && pos_ < s_.size()) {
            uint8_t c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
                // An unterminated block comment is reported at the line where it opened.
                size_t startLine = line_;
                pos_ += 2;
                for (;;) {
                    if (pos_ + 1 >= s_.size()) {
                        line_ = startLine;
                        fail("unterminated comment");
                        return;
                    }
                    if (s_[pos_] == '*' && s_[pos_ + 1] == '/') {
                        pos_ += 2;
                        break;
                    }
                    if (s_[pos_] == '\n') ++line_;
                    ++pos_;
                }
            } else if (c == 0xEF && pos_ == 0 && s_.size() >= 3 && s_[1] == 0xBB && s_[2] == 0xBF) {
                pos_ += 3;  // a UTF-8 byte-order mark
            } else {
                return;
            }
        }
    }

    // Bytes allowed in an unquoted string; anything else must be quoted.
    static bool unquotedChar(uint8_t c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
    }

    // Returns -1 for a non-hex byte, which callers treat as an error.
    static int hexValue(uint8_t c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    rt::Ref<rt::Object> value(unsigned depth) {
        // Depth is checked before counting; the top-level value is depth 1.
        if (depth > limits_.maxDepth) return fail("nesting deeper than " + std::to_string(limits_.maxDepth));
        skipSpace();
        if (!ok_) return nullptr;
        if (pos_ >= s_.size()) return fail("unexpected end of input, expected a value");
        // Counted before dispatch, so every container, key and string uses one unit of the limit.
        if (!counted()) return nullptr;
        uint8_t c = s_[pos_];
        if (c == '{') {
            ++pos_;
            return entries(depth, /*braced=*/true);
        }
        if (c == '(') {
            ++pos_;
            return array(depth);
        }
        // data and quoted step past their own opening character.
        if (c == '<') return data();
        if (c == '"' || c == '\'') return quoted();
        if (unquotedChar(c)) {
            size_t start = pos_;
            while (pos_ < s_.size() && unquotedChar(s_[pos_])) ++pos_;
            // A bare word becomes a string whatever it looks like, so 42 yields the string "42",
            // not a number.
            return rt::make<NSString>(std::string(s_.begin() + start, s_.begin() + pos_));
        }
        return fail(std::string("unexpected character '") + static_cast<char>(c) + "'");
    }

    // Reads key = value; pairs up to '}' when braced, or up to the end of input otherwise. Every
    // pair, including the last, needs its own ';'.
    rt::Ref<rt::Object> entries(unsigned depth, bool braced) {
        NSDictionary::Storage out;
        for (;;) {
            skipSpace();
            if (!ok_) return nullptr;
            if (pos_ >= s_.size()) {
                if (braced) return fail("unexpected end of input, expected '}'");
                break;
            }
            if (braced && s_[pos_] == '}') {
                ++pos_;
                break;
            }
            uint8_t c = s_[pos_];
            // Checking the key's first character here means value can only return a string, so the
            // cast below is non-null.
            if (c != '"' && c != '\'' && !unquotedChar(c)) return fail("expected a key");
            rt::Ref<rt::Object> key = value(depth + 1);
            if (!ok_) return nullptr;
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '=') return fail("expected '=' after a key");
            ++pos_;
            rt::Ref<rt::Object> v = value(depth + 1);
            if (!ok_) return nullptr;
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != ';') return fail("expected ';' after a value");
            ++pos_;
            // A later duplicate key replaces an earlier one.
            out.insert_or_assign(rt::cast<NSString>(key.get())->str(), std::move(v));
        }
        return rt::make<NSDictionary>(std::move(out));
    }

    // Accepts (), (a, b) and (a, b,) with a trailing comma. An empty item such as (,) fails inside
    // value.
    rt::Ref<rt::Object> array(unsigned depth) {
        NSArray::Storage out;
        skipSpace();
        if (ok_ && pos_ < s_.size() && s_[pos_] == ')') {
            ++pos_;
            return rt::make<NSArray>(std::move(out));
        }
        for (;;) {
            rt::Ref<rt::Object> v = value(depth + 1);
            if (!ok_) return nullptr;
            out.push_back(std::move(v));
            skipSpace();
            if (!ok_) return nullptr;
            if (pos_ >= s_.size()) return fail("unexpected end of input, expected ')'");
            if (s_[pos_] == ')') {
                ++pos_;
                break;
            }
            if (s_[pos_] != ',') return fail("expected ',' or ')' in an array");
            ++pos_;
            skipSpace();
            if (ok_ && pos_ < s_.size() && s_[pos_] == ')') {  // a trailing comma
                ++pos_;
                break;
            }
        }
        return rt::make<NSArray>(std::move(out));
    }

    // Reads hex digit pairs up to '>', ignoring spaces, tabs and line breaks. For example, <0a1 B>
    // yields the bytes 0A 1B.
    rt::Ref<rt::Object> data() {
        ++pos_;  // '<'
        std::vector<uint8_t> out;
        int high = -1;
        for (;;) {
            if (pos_ >= s_.size()) return fail("unexpected end of input, expected '>'");
            uint8_t c = s_[pos_++];
            if (c == '>') break;
            if (c == ' ' || c == '\t' || c == '\r') continue;
            if (c == '\n') {
                ++line_;
                continue;
            }
            int h = hexValue(c);
            if (h < 0) return fail("bad character in data");
            if (high < 0) {
                high = h;
            } else {
                // The first digit of a pair waits in high, and the second completes the byte.
                out.push_back(static_cast<uint8_t>(high << 4 | h));
                high = -1;
            }
        }
        if (high >= 0) return fail("data has an odd number of hex digits");
        return rt::make<NSData>(std::move(out));
    }

    // Encodes one code point in one to four bytes; for example, 0xE9 becomes C3 A9.
    static void appendUTF8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    rt::Ref<rt::Object> quoted() {
        uint8_t quote = s_[pos_++];
        // Saved so an unterminated string is reported at the line where it began.
        size_t startLine = line_;
        std::string out;
        uint32_t pendingHigh = 0;  // a high surrogate from \U waiting for its partner
        for (;;) {
            if (pos_ >= s_.size()) {
                line_ = startLine;
                return fail("unterminated string");
            }
            uint8_t c = s_[pos_++];
            if (c == quote) break;
            if (c == '\n') ++line_;
            if (c != '\\') {
                // A literal byte after a lone high surrogate turns that surrogate into U+FFFD.
                if (pendingHigh) appendUTF8(out, 0xFFFD), pendingHigh = 0;
                out += static_cast<char>(c);
                continue;
            }
            // A backslash as the last byte of input fails.
            if (pos_ >= s_.size()) return fail("unterminated string");
            c = s_[pos_++];
            uint32_t cp;
            switch (c) {
            case 'a': cp = '\a'; break;
            case 'b': cp = '\b'; break;
            case 'f': cp = '\f'; break;
            case 'n': cp = '\n'; break;
            case 'r': cp = '\r'; break;
            case 't': cp = '\t'; break;
            case 'v': cp = '\v'; break;
            case 'U':
            case 'u': {
                cp = 0;
                for (int i = 0; i < 4; ++i) {
                    int h = pos_ < s_.size() ? hexValue(s_[pos_]) : -1;
                    if (h < 0) return fail("\\U needs four hex digits");
                    cp = cp << 4 | static_cast<uint32_t>(h);
                    ++pos_;
                }
                break;
            }
            default:
                if (c >= '0' && c <= '7') {
                    cp = c - '0';
                    for (int i = 0; i < 2 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++i)
                        cp = cp << 3 | (s_[pos_++] - '0');
                } else {
                    if (c == '\n') ++line_;
                    cp = c;
                }
            }
            // A high surrogate waits for the next code point; a second high one first flushes the
            // earlier one as U+FFFD.
            if (cp >= 0xD800 && cp < 0xDC00) {
                if (pendingHigh) appendUTF8(out, 0xFFFD);
                pendingHigh = cp;
                continue;
            }
            if (cp >= 0xDC00 && cp < 0xE000) {
                // A low surrogate completes the pair. For example, \UD834\UDD1E gives 0x10000 +
                // (0x34 << 10) + 0x11E = 0x1D11E, while a low surrogate with no pending high one
                // becomes U+FFFD.
                appendUTF8(out, pendingHigh ? 0x10000 + ((pendingHigh - 0xD800) << 10) + (cp - 0xDC00) : 0xFFFD);
                pendingHigh = 0;
                continue;
            }
            if (pendingHigh) appendUTF8(out, 0xFFFD), pendingHigh = 0;
            appendUTF8(out, cp);
        }
        // A high surrogate still pending at the closing quote also becomes U+FFFD.
        if (pendingHigh) appendUTF8(out, 0xFFFD);
        // Raw bytes copied straight from the input go in unchecked, so the whole result passes
        // through validUTF8.
        return rt::make<NSString>(validUTF8(out));
    }
};

}  // namespace

// Entry point for text property lists; error may be null.
rt::Ref<rt::Object> parseOpenStep(std::span<const uint8_t> bytes, const PlistLimits& limits,
                                  std::string* error) {
    Parser parser(bytes, limits);
    return parser.document(error);
}

}  // namespace foundation::detail
