/*
 * A small JSON value type with a writer and a parser. Arrays are vectors; objects are lists of
 * key/value pairs that keep insertion order and are searched linearly. write formats recursively
 * through writeTo, rounding numbers to a millionth and keeping short scalar arrays on one line.
 * parse runs a recursive-descent Parser that keeps the first error and reports it with the byte
 * offset where parsing stopped.
 */
#include "Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sim::json {

Value Value::array(Array items) {
    Value v;
    v.kind_ = Kind::Array;
    v.array_ = std::move(items);
    return v;
}

Value Value::object() {
    Value v;
    v.kind_ = Kind::Object;
    return v;
}

// Returns the stored element, and that reference stays good only until a later push reallocates
// the vector.
Value& Value::push(Value v) {
    array_.push_back(std::move(v));
    return array_.back();
}

// An existing key keeps its position and gets the new value; a new key goes at the end, so set
// never creates a duplicate.
Value& Value::set(std::string key, Value v) {
    for (auto& m : object_) {
        if (m.first == key) {
            m.second = std::move(v);
            return m.second;
        }
    }
    object_.emplace_back(std::move(key), std::move(v));
    return object_.back().second;
}

const Value* Value::find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    for (const auto& m : object_)
        if (m.first == key) return &m.second;
    return nullptr;
}

Value* Value::find(std::string_view key) {
    // The non-const overload calls the const one so that the search exists only once.
    return const_cast<Value*>(static_cast<const Value*>(this)->find(key));
}

bool operator==(const Value& a, const Value& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
    case Value::Kind::Null: return true;
    case Value::Kind::Bool: return a.bool_ == b.bool_;
    // Numbers within a millionth are equal, so 1 and 1.0000005 compare equal.
    case Value::Kind::Number: return std::fabs(a.number_ - b.number_) <= 1e-6;
    case Value::Kind::String: return a.string_ == b.string_;
    // Arrays compare element by element through this same operator, so order matters.
    case Value::Kind::Array: return a.array_ == b.array_;
    case Value::Kind::Object: {
        // Key order is presentation; equality is by content.
        if (a.object_.size() != b.object_.size()) return false;
        // Matching sizes plus every key of `a` being found in `b` suffice, since set keeps keys
        // unique.
        for (const auto& m : a.object_) {
            const Value* other = b.find(m.first);
            if (!other || !(m.second == *other)) return false;
        }
        return true;
    }
    }
    return false;
}

std::string formatNumber(double n) {
    // Infinity and NaN have no JSON spelling, so they are written as null.
    if (!std::isfinite(n)) return "null";
    // Rounding to six decimals turns 0.1234567 into 0.123457, and to_chars prints it in its
    // shortest form; -0.0000001 rounds to -0, which the next line turns into 0.
    double r = std::round(n * 1e6) / 1e6;
    if (r == 0) r = 0;  // no "-0"
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, r);
    return std::string(buf, res.ptr);
}

std::string quote(std::string_view s) {
    std::string out = "\"";
    // Reading unsigned bytes lets UTF-8 bytes at 0x80 and above pass through unchanged.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
    return out;
}

namespace {

// Short arrays of scalars (frames, transforms, colours) stay on one line: a dump is read by people.
bool isFlat(const Value& v) {
    // For example, [0, 20, 320, 460] stays flat; nine items, or any nested array or object, break
    // the array onto separate lines.
    if (!v.isArray() || v.items().size() > 8) return false;
    for (const auto& item : v.items())
        if (item.isArray() || item.isObject()) return false;
    return true;
}

void writeTo(std::string& out, const Value& v, int indent, int depth) {
    auto newline = [&](int d) {
        // An indent of 0 or less writes everything on one line with no spaces.
        if (indent <= 0) return;
        out += '\n';
        out.append(size_t(indent * d), ' ');
    };
    switch (v.kind()) {
    case Value::Kind::Null: out += "null"; break;
    case Value::Kind::Bool: out += v.asBool() ? "true" : "false"; break;
    case Value::Kind::Number: out += formatNumber(v.asNumber()); break;
    case Value::Kind::String: out += quote(v.asString()); break;
    case Value::Kind::Array: {
        if (v.items().empty()) { out += "[]"; break; }
        bool flat = isFlat(v);
        out += '[';
        bool first = true;
        for (const auto& item : v.items()) {
            // Flat arrays in indented output separate items with ", "; otherwise items are
            // separated by "," and each starts on its own line.
            if (!first) out += flat && indent > 0 ? ", " : ",";
            first = false;
            if (!flat) newline(depth + 1);
            writeTo(out, item, indent, depth + 1);
        }
        if (!flat) newline(depth);
        out += ']';
        break;
    }
    case Value::Kind::Object: {
        if (v.members().empty()) { out += "{}"; break; }
        out += '{';
        bool first = true;
        for (const auto& [key, value] : v.members()) {
            if (!first) out += ',';
            first = false;
            newline(depth + 1);
            out += quote(key);
            out += indent > 0 ? ": " : ":";
            writeTo(out, value, indent, depth + 1);
        }
        newline(depth);
        out += '}';
        break;
    }
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    // The whole text must be a single value, with only whitespace around it.
    std::optional<Value> parseDocument(std::string* error) {
        skipSpace();
        auto v = parseValue(0);
        if (v) {
            skipSpace();
            if (pos_ != s_.size()) {
                v.reset();
                fail("unexpected text after the value");
            }
        }
        // The offset is where parsing stopped; for trailing text, that is where the extra text
        // begins.
        if (!v && error) *error = error_ + " at offset " + std::to_string(pos_);
        return v;
    }

private:
    std::optional<Value> fail(std::string message) {
        // The first message is kept, so the innermost failure is the one reported.
        if (error_.empty()) error_ = std::move(message);
        return std::nullopt;
    }
    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }
    // This compares only a prefix: "nullx" reads "null", and the leftover "x" fails later as
    // unexpected text.
    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    std::optional<Value> parseValue(int depth) {
        // The depth cap of 64 bounds the recursion on deeply nested input.
        if (depth > 64) return fail("nesting too deep");
        if (pos_ >= s_.size()) return fail("expected a value");
        char c = s_[pos_];
        if (c == 'n') return literal("null") ? std::optional<Value>(Value()) : fail("expected a value");
        if (c == 't') return literal("true") ? std::optional<Value>(Value(true)) : fail("expected a value");
        if (c == 'f') return literal("false") ? std::optional<Value>(Value(false)) : fail("expected a value");
        if (c == '"') {
            auto s = parseString();
            if (!s) return std::nullopt;
            return Value(std::move(*s));
        }
        if (c == '[') {
            ++pos_;
            Value arr = Value::array();
            skipSpace();
            if (pos_ < s_.size() && s_[pos_] == ']') { ++pos_; return arr; }
            for (;;) {
                skipSpace();
                auto item = parseValue(depth + 1);
                if (!item) return std::nullopt;
                arr.push(std::move(*item));
                skipSpace();
                if (pos_ < s_.size() && s_[pos_] == ',') { ++pos_; continue; }
                if (pos_ < s_.size() && s_[pos_] == ']') { ++pos_; return arr; }
                return fail("expected ',' or ']'");
            }
        }
        if (c == '{') {
            ++pos_;
            Value obj = Value::object();
            skipSpace();
            if (pos_ < s_.size() && s_[pos_] == '}') { ++pos_; return obj; }
            for (;;) {
                skipSpace();
                if (pos_ >= s_.size() || s_[pos_] != '"') return fail("expected a key");
                auto key = parseString();
                if (!key) return std::nullopt;
                skipSpace();
                if (pos_ >= s_.size() || s_[pos_] != ':') return fail("expected ':'");
                ++pos_;
                skipSpace();
                auto item = parseValue(depth + 1);
                if (!item) return std::nullopt;
                // With a repeated key the later value wins, but the key keeps its first position.
                obj.set(std::move(*key), std::move(*item));
                skipSpace();
                if (pos_ < s_.size() && s_[pos_] == ',') { ++pos_; continue; }
                if (pos_ < s_.size() && s_[pos_] == '}') { ++pos_; return obj; }
                return fail("expected ',' or '}'");
            }
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            size_t start = pos_;
            if (s_[pos_] == '-') ++pos_;
            while (pos_ < s_.size() && std::string_view("0123456789.eE+-").find(s_[pos_]) != std::string_view::npos) ++pos_;
            double d = 0;
            auto res = std::from_chars(s_.data() + start, s_.data() + pos_, d);
            if (res.ec != std::errc() || res.ptr != s_.data() + pos_) {
                // The offset is moved back so the error points at the start of the number.
                pos_ = start;
                return fail("malformed number");
            }
            return Value(d);
        }
        return fail("expected a value");
    }

    std::optional<std::string> parseString() {
        ++pos_;  // opening quote
        std::string out;
        while (pos_ < s_.size()) {
            char c = s_[pos_++];
            if (c == '"') return out;
            if (c != '\\') { out += c; continue; }
            if (pos_ >= s_.size()) break;
            char e = s_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                // The escape needs exactly four hex digits; fewer, or a non-hex character among
                // them, is malformed.
                if (pos_ + 4 > s_.size()) { fail("malformed \\u escape"); return std::nullopt; }
                unsigned code = 0;
                auto res = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 4, code, 16);
                if (res.ptr != s_.data() + pos_ + 4) { fail("malformed \\u escape"); return std::nullopt; }
                pos_ += 4;
                if (code < 0x80) {
                    out += char(code);
                } else if (code < 0x800) {
                    out += char(0xC0 | (code >> 6));
                    out += char(0x80 | (code & 0x3F));
                } else {
                    out += char(0xE0 | (code >> 12));
                    out += char(0x80 | ((code >> 6) & 0x3F));
                    out += char(0x80 | (code & 0x3F));
                }
                break;
            }
            default: fail("unknown escape"); return std::nullopt;
            }
        }
        // This is reached when the text ends before the closing quote, including right after a
        // backslash.
        fail("unterminated string");
        return std::nullopt;
    }

    std::string_view s_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

// `indent` is the number of spaces per nesting level.
std::string write(const Value& v, int indent) {
    std::string out;
    writeTo(out, v, indent, 0);
    return out;
}

std::optional<Value> parse(std::string_view text, std::string* error) {
    return Parser(text).parseDocument(error);
}

}  // namespace sim::json
