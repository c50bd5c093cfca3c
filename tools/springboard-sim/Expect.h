#pragma once
// Expectations on the state dump: a dotted path into the document, an operator and a JSON value.
// A step that lands on a view id (a string naming a key of "views") and has further steps goes on
// in that view's record, so `controller._dateView.frame.1` reads the date view's frame y.

#include "JsonText.h"

#include <optional>
#include <string>
#include <string_view>

namespace sim {

enum class ExpectOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Exists, Absent };

// The operator for its spelling ("==", "exists", ...), or nothing.
std::optional<ExpectOp> parseExpectOp(std::string_view text);
const char* expectOpName(ExpectOp op);
// Whether the operator takes a value.
bool expectOpTakesValue(ExpectOp op);

// The value at `path`, or null when some step does not exist.
const Json* lookupPath(const Json& root, std::string_view path);

// Equality as an expectation sees it: numbers within a millionth (whatever their type in the
// document), a boolean is no number, and objects equal by content whatever their key order.
bool sameValue(const Json& a, const Json& b);

struct ExpectResult {
    bool passed = false;
    // What was found, as JSON text, or "absent".
    std::string found;
};

ExpectResult evaluateExpect(const Json& root, std::string_view path, ExpectOp op, const Json& expected);

}  // namespace sim
