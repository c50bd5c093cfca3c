#pragma once
// Value equality across the Foundation types, what the platform's `isEqual:` gives: strings,
// numbers, data and dates by value, arrays and dictionaries element-wise, anything else by
// identity. Two nulls are equal.

#include "runtime/Runtime.h"

#include <string>

namespace foundation {

bool isEqual(const rt::Object* a, const rt::Object* b);

// A one-line, stable rendering for logs and dumps: strings quoted, numbers as written, booleans
// as YES/NO, containers in braces.
std::string describe(const rt::Object* object);

}  // namespace foundation
