/*
 * Wraps a callable that takes an object and bindings; evaluating with no callable stored answers
 * NO.
 */
#include "foundation/NSPredicate.h"

rt::Ref<NSPredicate> NSPredicate::predicateWithBlock(Block block) {
    return rt::make<NSPredicate>(std::move(block));
}

BOOL NSPredicate::evaluateWithObject(rt::Object* object, rt::Object* bindings) const {
    return block_ ? block_(object, bindings) : NO;
}
