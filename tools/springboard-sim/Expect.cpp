#include "Expect.h"

#include <charconv>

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

const json::Value* lookupPath(const json::Value& root, std::string_view path) {
    const json::Value* views = root.find("views");
    const json::Value* cur = &root;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t dot = path.find('.', pos);
        std::string_view step = path.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        if (step.empty()) return nullptr;
        // A view id with steps after it stands for the view itself.
        if (cur->isString() && views) {
            const json::Value* view = views->find(cur->asString());
            if (!view) return nullptr;
            cur = view;
        }
        if (cur->isObject()) {
            cur = cur->find(step);
        } else if (cur->isArray()) {
            size_t index = 0;
            auto res = std::from_chars(step.data(), step.data() + step.size(), index);
            if (res.ec != std::errc() || res.ptr != step.data() + step.size()) return nullptr;
            cur = index < cur->items().size() ? &cur->items()[index] : nullptr;
        } else {
            return nullptr;
        }
        if (!cur) return nullptr;
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    return cur;
}

ExpectResult evaluateExpect(const json::Value& root, std::string_view path, ExpectOp op,
                            const json::Value& expected) {
    const json::Value* found = lookupPath(root, path);
    ExpectResult r;
    r.found = found ? json::write(*found, 0) : "absent";
    switch (op) {
    case ExpectOp::Exists: r.passed = found != nullptr; break;
    case ExpectOp::Absent: r.passed = found == nullptr; break;
    case ExpectOp::Equal: r.passed = found && *found == expected; break;
    case ExpectOp::NotEqual: r.passed = found && !(*found == expected); break;
    default: {
        if (!found) break;
        int cmp = 0;
        if (found->isNumber() && expected.isNumber()) {
            double a = found->asNumber(), b = expected.asNumber();
            cmp = (a - b > 1e-6) ? 1 : (b - a > 1e-6) ? -1 : 0;
        } else if (found->isString() && expected.isString()) {
            cmp = found->asString().compare(expected.asString());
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
