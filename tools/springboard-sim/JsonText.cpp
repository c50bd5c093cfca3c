/*
 * Writes and parses JSON text for the tool's ordered_json documents. `formatNumber` and `quote`
 * give the text of single numbers and strings. `writeTo` walks a document recursively, keeping
 * short arrays of scalars on one line and putting each object member on its own indented line;
 * `write` starts that walk at depth 0. `parse` hands the text to nlohmann's parser with a callback
 * that stops it once nesting reaches a fixed depth, and turns either kind of failure into a short
 * message in `error`.
 */
#include "JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sim::json {

std::string formatNumber(double n) {
    if (!std::isfinite(n)) return "null";
    // Rounds to a millionth: a float 0.7 read as the double 0.69999998807907104 gives
    // 699999.988... after scaling, which rounds to 700000 and divides back to 0.7.
    double r = std::round(n * 1e6) / 1e6;
    // A tiny negative such as -0.0000001 rounds to -0, which compares equal to 0; assigning 0
    // stores positive zero so the text is "0", not "-0".
    if (r == 0) r = 0;  // no "-0"
    char buf[64];
    // With no precision argument, to_chars writes the shortest text that reads back as `r`, so a
    // whole number such as 3.0 prints as "3".
    auto res = std::to_chars(buf, buf + sizeof buf, r);
    return std::string(buf, res.ptr);
}

// Bytes above 0x7f pass as they are: a name the user gave keeps its bytes even when they are not
// UTF-8, where the library's own writer would refuse the whole document.
std::string quote(std::string_view s) {
    std::string out = "\"";
    // Reading as unsigned char makes bytes above 0x7f large values, so they fall through to the
    // default branch and are copied unchanged.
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

// True for an array of at most 8 items, none of them an array or an object, such as a four-number
// frame; such arrays are written on one line.
bool isFlat(const Json& v) {
    if (!v.is_array() || v.size() > 8) return false;
    for (const auto& item : v)
        if (item.is_structured()) return false;
    return true;
}

void writeTo(std::string& out, const Json& v, int indent, int depth) {
    // With `indent` 0 or less no line break or indentation is ever written, so the whole document
    // comes out on one line.
    auto newline = [&](int d) {
        if (indent <= 0) return;
        out += '\n';
        out.append(size_t(indent * d), ' ');
    };
    switch (v.type()) {
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    // Integer kinds also go through `get<double>` and `formatNumber`, so every number in a dump
    // gets the same rounding and shortest form.
    case Json::value_t::number_float: out += formatNumber(v.get<double>()); break;
    case Json::value_t::string: out += quote(v.get_ref<const std::string&>()); break;
    case Json::value_t::array: {
        // An empty array is written as "[]" whether or not it counts as flat.
        if (v.empty()) { out += "[]"; break; }
        bool flat = isFlat(v);
        out += '[';
        bool first = true;
        for (const auto& item : v) {
            // Flat arrays read "[1, 2, 3]" with indentation and "[1,2,3]" without it.
            if (!first) out += flat && indent > 0 ? ", " : ",";
            first = false;
            // A nested array puts each item on its own line one level deeper and brings the
            // closing bracket back to the array's own depth.
            if (!flat) newline(depth + 1);
            writeTo(out, item, indent, depth + 1);
        }
        if (!flat) newline(depth);
        out += ']';
        break;
    }
    case Json::value_t::object: {
        if (v.empty()) { out += "{}"; break; }
        out += '{';
        bool first = true;
        for (const auto& [key, value] : v.items()) {
            if (!first) out += ',';
            first = false;
            // Every member of an object starts a new line, so objects are never kept on one line
            // the way short arrays are.
            newline(depth + 1);
            out += quote(key);
            out += indent > 0 ? ": " : ":";
            writeTo(out, value, indent, depth + 1);
        }
        newline(depth);
        out += '}';
        break;
    }
    // Null values print "null"; so does any other kind the switch does not name.
    default: out += "null"; break;  // null, and what a document of ours never holds
    }
}

// Depth at which `parse` gives up; it also appears in the error message.
constexpr int kMaxDepth = 64;

// Thrown from the parser callback to leave `Json::parse` early; caught only in `parse`.
struct TooDeep {};

}  // namespace

std::string write(const Json& v, int indent) {
    std::string out;
    writeTo(out, v, indent, 0);
    return out;
}

std::optional<Json> parse(std::string_view text, std::string* error) {
    // The library calls this for each parse event with the current depth; throwing at `kMaxDepth`
    // unwinds out of the parser, and returning true keeps every value.
    auto limit = [](int depth, Json::parse_event_t, Json&) {
        if (depth >= kMaxDepth) throw TooDeep{};
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), limit);
    } catch (const TooDeep&) {
        // A too-deep document leaves `error` with a message naming the limit and returns nothing.
        if (error) *error = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
    } catch (const Json::exception& e) {
        // "[json.exception.parse_error.101] parse error at ...": the bracketed id tells a reader nothing.
        std::string what = e.what();
        // Looks for "] " at or before the first space, which is where the bracketed id ends:
        // "[json.exception.parse_error.101] parse error at ..." becomes "parse error at ...". A
        // message without that id is kept whole.
        size_t end = what.rfind("] ", what.find(' '));
        if (error) *error = end == std::string::npos ? what : what.substr(end + 2);
    }
    return std::nullopt;
}

}  // namespace sim::json
