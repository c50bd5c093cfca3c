#pragma once
// A test over one object, given as a block.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

#include <functional>

class NSPredicate : public rt::Object {
    RT_OBJECT(NSPredicate, rt::Object)
public:
    using Block = std::function<BOOL(rt::Object* evaluatedObject, rt::Object* bindings)>;

    NSPredicate() = default;
    explicit NSPredicate(Block block) : block_(std::move(block)) {}

    static rt::Ref<NSPredicate> predicateWithBlock(Block block);

    // A predicate without a block accepts nothing.
    BOOL evaluateWithObject(rt::Object* object, rt::Object* bindings = nullptr) const;

private:
    Block block_;
};
