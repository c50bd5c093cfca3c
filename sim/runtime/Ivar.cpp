/*
 * Finds instance variables by name through the object's class chain, and reads object-typed ones
 * as plain pointers.
 */
#include "runtime/Ivar.h"

namespace rt {

const Ivar* findIvar(Object* obj, std::string_view name) {
    if (!obj || !obj->isa()) return nullptr;
    return obj->isa()->findIvar(name);
}

const Ivar* getInstanceVariable(Object* obj, std::string_view name, Object** out) {
    const Ivar* iv = findIvar(obj, name);
    if (out) *out = (iv && iv->object) ? iv->object(obj) : nullptr;
    return iv;
}

}  // namespace rt
