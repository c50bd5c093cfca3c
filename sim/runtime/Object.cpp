/*
 * Reference counting that aborts on a retain or release at count zero, plus a per-class count of
 * live objects. countAlloc raises that count and the destructor lowers it.
 */
#include "runtime/Class.h"

#include <cstdio>
#include <cstdlib>

namespace rt {

Object::~Object() {
    // An object never passed to countAlloc has a null isa and was never counted, so nothing is
    // subtracted.
    if (isa_) isa_->live_.fetch_sub(1, std::memory_order_relaxed);
}

Class* Object::classObject() {
    static Class* cls = Class::create("NSObject", nullptr, nativeFactory<Object>(), false);
    return cls;
}

void Object::retain() const {
    // A count of zero means the object has already been deleted, so retaining it is a use after
    // free.
    if (refs_ == 0) {
        std::fprintf(stderr, "rt: retain of a deallocated %s at %p\n", className(), static_cast<const void*>(this));
        std::abort();
    }
    ++refs_;
}

void Object::release() const {
    if (refs_ == 0) {
        std::fprintf(stderr, "rt: over-release of %s at %p\n", className(), static_cast<const void*>(this));
        std::abort();
    }
    // The destructor is virtual, so the subclass is destroyed and its class's live count drops.
    if (--refs_ == 0) delete this;
}

bool Object::isKindOfClass(const Class* cls) const {
    return isa_ && cls && isa_->isSubclassOf(cls);
}

const char* Object::className() const {
    return isa_ ? isa_->name().c_str() : "(unregistered)";
}

void countAlloc(Object* obj, Class* cls) {
    obj->isa_ = cls;
    if (cls) cls->live_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace rt
