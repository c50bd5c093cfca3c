/*
 * Evaluates expectations against a JSON state dump. parseExpectOp and expectOpName map operators
 * to and from their spellings. lookupPath walks a dotted path down to a value. evaluateExpect
 * combines that lookup with sameValue or an ordering comparison, producing a pass flag plus the
 * compact text of what was found.
 */
#include "Expect.h"

#include <charconv>
#include <cmath>

namespace sim {

std::optional<ExpectOp> parseExpectOp(std::string_view t) {
    if (t == "==") return ExpectOp::Equal;
    if (t == "!=") return ExpectOp::NotEqual;
    if (t == "<") return ExpectOp::Less;
    if (t == "<=") return ExpectOp::LessEqual;
    if (t == ">") return ExpectOp::Greater;
    if (t == ">=") return ExpectOp::GreaterEqual;
    if (t == "exists") return ExpectOp::Exists;
    if (t == "absent") return ExpectOp::Absent;
    return std::nullopt;
}

const char* expectOpName(ExpectOp op) {
    switch (op) {
    case ExpectOp::Equal: return "==";
    case ExpectOp::NotEqual: return "!=";
    case ExpectOp::Less: return "<";
    case ExpectOp::LessEqual: return "<=";
    case ExpectOp::Greater: return ">";
    case ExpectOp::GreaterEqual: return ">=";
    case ExpectOp::Exists: return "exists";
    case ExpectOp::Absent: return "absent";
    }
    return "?";
}

bool expectOpTakesValue(ExpectOp op) { return op != ExpectOp::Exists && op != ExpectOp::Absent; }

namespace {

// Returns null for a non-object or a missing key, so callers can chain lookups without checking
// types first.
const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

const Json* lookupPath(const Json& root, std::string_view path) {
    const Json* views = member(root, "views");
    const Json* cur = &root;
    size_t pos = 0;
    // An empty path, a leading or trailing dot, or two dots in a row all produce an empty step,
    // and an empty step finds nothing.
    while (pos <= path.size()) {
        size_t dot = path.find('.', pos);
        std::string_view step = path.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        if (step.empty()) return nullptr;
        // A view id with steps after it stands for the view itself.
        if (cur->is_string() && views) {
            cur = member(*views, cur->get_ref<const std::string&>());
            if (!cur) return nullptr;
        }
        if (cur->is_object()) {
            cur = member(*cur, step);
        } else if (cur->is_array()) {
            size_t index = 0;
            // An array step must be an unsigned decimal number and nothing else: "1" selects the
            // second element, while "-1" or "1x" find nothing.
            auto res = std::from_chars(step.data(), step.data() + step.size(), index);
            if (res.ec != std::errc() || res.ptr != step.data() + step.size()) return nullptr;
            cur = index < cur->size() ? &(*cur)[index] : nullptr;
        } else {
            return nullptr;
        }
        if (!cur) return nullptr;
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    return cur;
}

bool sameValue(const Json& a, const Json& b) {
    // Numbers are compared before types, so 3 and 3.0000005 match whatever number type each one
    // has.
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) <= 1e-6;
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        // Equal sizes plus every key of `a` matching in `b` is enough, because an object's keys
        // are unique.
        for (const auto& [key, value] : a.items()) {
            const Json* other = member(b, key);
            if (!other || !sameValue(value, *other)) return false;
        }
        return true;
    }
    return a == b;
}

ExpectResult evaluateExpect(const Json& root, std::string_view path, ExpectOp op, const Json& expected) {
    const Json* found = lookupPath(root, path);
    ExpectResult r;
    // The found value is written compactly (indent 0) so that it fits on one report line.
    r.found = found ? json::write(*found, 0) : "absent";
    switch (op) {
    case ExpectOp::Exists: r.passed = found != nullptr; break;
    case ExpectOp::Absent: r.passed = found == nullptr; break;
    case ExpectOp::Equal: r.passed = found && sameValue(*found, expected); break;
    // Both Equal and NotEqual fail when nothing is found, so `!=` on an absent path does not pass.
    case ExpectOp::NotEqual: r.passed = found && !sameValue(*found, expected); break;
    default: {
        if (!found) break;
        int cmp = 0;
        if (found->is_number() && expected.is_number()) {
            double a = found->get<double>(), b = expected.get<double>();
            // Values within a millionth count as equal: for 5 against 5.0000005, cmp is 0, so `<=`
            // and `>=` pass and `<` fails.
            cmp = (a - b > 1e-6) ? 1 : (b - a > 1e-6) ? -1 : 0;
        } else if (found->is_string() && expected.is_string()) {
            // Strings order by std::string::compare, byte by byte.
            cmp = found->get_ref<const std::string&>().compare(expected.get_ref<const std::string&>());
        } else {
            break;  // ordering is defined for numbers and strings only
        }
        switch (op) {
        case ExpectOp::Less: r.passed = cmp < 0; break;
        case ExpectOp::LessEqual: r.passed = cmp <= 0; break;
        case ExpectOp::Greater: r.passed = cmp > 0; break;
        case ExpectOp::GreaterEqual: r.passed = cmp >= 0; break;
        default: break;
        }
    }
    }
    return r;
}

}  // namespace sim
