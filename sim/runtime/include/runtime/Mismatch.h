#pragma once
// A send whose shape (result and argument types) differs from the method's is a fault at the call
// site. It still does nothing and yields zero, as a send of a missing method does, so the platform
// never crashes on it; but unlike a missing method it is counted and reported, because the system
// relies on zero meaning "absent" and would otherwise hide it.

#include "runtime/Selector.h"

#include <cstdint>
#include <string>
#include <typeinfo>

namespace rt {

class Class;

struct Mismatch {
    const Class* receiver = nullptr;          // the receiver's class, or the class a class message went to
    SEL sel = nullptr;
    bool classMessage = false;
    const std::type_info* sent = nullptr;     // R(A...) of the send
    const std::type_info* method = nullptr;   // what the method was registered with
};

// "-[SBIconView setIcon:] sent as void (int), registered as void (rt::Object*)".
std::string describe(const Mismatch& m);
// A shape as C++ spells it: "int (double)".
std::string shapeName(const std::type_info* shape);

using MismatchObserver = void (*)(const Mismatch&);
// Every mismatched send from now on is also passed to `observer` (the event log is one).
void addMismatchObserver(MismatchObserver observer);
// Mismatched sends in this process so far.
uint64_t mismatchCount();

// Counts `m` and tells the observers; the send paths call it.
void reportMismatch(const Mismatch& m);

}  // namespace rt
