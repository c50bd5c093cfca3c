#include "runtime/Hook.h"

namespace rt {

Method replaceMethod(Class* cls, SEL sel, Method replacement) {
    if (!cls || !sel || !replacement.imp) return {};
    Method previous = cls->lookup(sel);
    if (!previous.imp) return {};
    // A replacement of another shape would make every caller's typed send refuse the method;
    // installing it could only break SpringBoard, so it is refused here.
    if (!previous.signature || !replacement.signature || *previous.signature != *replacement.signature)
        return {};
    // Whether the class defines the method or only inherits it, the new entry goes on this class:
    // an inherited method thereby gets an override and the superclass keeps its own.
    cls->addMethod(sel, replacement);
    return previous;
}

}  // namespace rt
