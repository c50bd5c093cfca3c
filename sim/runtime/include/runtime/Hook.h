#pragma once
// Replacing a method at run time. The previous implementation is handed back so the replacement
// can still perform it; every caller sees the replacement at once.

#include "runtime/Send.h"

namespace rt {

// Installs `replacement` for (cls, sel) and returns what was in place. A method the class only
// inherits gets an override on this class, whose original is the superclass's implementation, so
// the superclass is untouched. Null class, unknown selector, or a replacement of a different shape:
// nothing is installed and the result is an empty Method.
Method replaceMethod(Class* cls, SEL sel, Method replacement);

}  // namespace rt
