#pragma once
// Typed message sends through the method tables. A send to null, of a selector no class in the
// chain answers, or with a shape that differs from the method's, does nothing and yields the zero
// of its result type; the last is also reported (see Mismatch.h).

#include "runtime/Class.h"
#include "runtime/Mismatch.h"

#include <type_traits>

namespace rt {

template <class R, class... A>
using InstanceImp = R (*)(Object*, SEL, A...);
template <class R, class... A>
using ClassImp = R (*)(Class*, SEL, A...);

template <class R>
R zeroResult() {
    if constexpr (std::is_void_v<R>) return;
    else return R{};
}

template <class Sig>
const std::type_info& signatureOf() { return typeid(Sig); }

inline bool sameSignature(const Method& m, const std::type_info& sig) {
    return m.signature && *m.signature == sig;
}

template <class R, class... A>
R send(Object* self, SEL sel, A... args) {
    if (!self) return zeroResult<R>();
    Method m = self->isa()->lookup(sel);
    if (!m.imp) return zeroResult<R>();
    if (!sameSignature(m, typeid(R(A...)))) {
        reportMismatch({self->isa(), sel, false, &typeid(R(A...)), m.signature});
        return zeroResult<R>();
    }
    return reinterpret_cast<InstanceImp<R, A...>>(m.imp)(self, sel, args...);
}

template <class R, class... A>
R sendClass(Class* cls, SEL sel, A... args) {
    if (!cls) return zeroResult<R>();
    Method m = cls->lookupClassMethod(sel);
    if (!m.imp) return zeroResult<R>();
    if (!sameSignature(m, typeid(R(A...)))) {
        reportMismatch({cls, sel, true, &typeid(R(A...)), m.signature});
        return zeroResult<R>();
    }
    return reinterpret_cast<ClassImp<R, A...>>(m.imp)(cls, sel, args...);
}

// Whether `self` answers `sel` (with any shape).
bool respondsTo(Object* self, SEL sel);

// A call site's message: the selector interned once and the last lookup cached against the
// receiver's class and the method-table generation, so a repeated send costs a compare and an
// indirect call. Caches are per call site and, like every caller on the platform, main-thread.
template <class Sig>
class Message;

template <class R, class... A>
class Message<R(A...)> {
public:
    explicit Message(std::string_view name) : sel_(sel(name)) {}
    SEL selector() const { return sel_; }

    R operator()(Object* self, A... args) const {
        if (!self) return zeroResult<R>();
        Class* cls = self->isa();
        if (cls != cls_ || gen_ != methodGeneration()) refill(cls);
        if (!imp_) {
            if (otherShape_) reportMismatch({cls, sel_, false, &typeid(R(A...)), registered_});
            return zeroResult<R>();
        }
        return imp_(self, sel_, args...);
    }

private:
    void refill(Class* cls) const {
        Method m = cls->lookup(sel_);
        const bool fits = m.imp && sameSignature(m, typeid(R(A...)));
        imp_ = fits ? reinterpret_cast<InstanceImp<R, A...>>(m.imp) : nullptr;
        otherShape_ = m.imp && !fits;
        registered_ = m.signature;
        cls_ = cls;
        gen_ = methodGeneration();
    }
    SEL sel_;
    mutable Class* cls_ = nullptr;
    mutable uint64_t gen_ = ~uint64_t{0};
    mutable InstanceImp<R, A...> imp_ = nullptr;
    // Whether the method found has another shape than this call site, and which.
    mutable bool otherShape_ = false;
    mutable const std::type_info* registered_ = nullptr;
};

// ---- Registering methods ----

template <class R, class... A>
Method methodOf(InstanceImp<R, A...> fn) {
    return Method{reinterpret_cast<IMP>(fn), &typeid(R(A...))};
}
template <class R, class... A>
Method classMethodOf(ClassImp<R, A...> fn) {
    return Method{reinterpret_cast<IMP>(fn), &typeid(R(A...))};
}

namespace detail {
template <auto M>
struct MemberTrampoline;
template <class C, class R, class... A, R (C::*M)(A...)>
struct MemberTrampoline<M> {
    static R call(Object* self, SEL, A... args) { return (static_cast<C*>(self)->*M)(args...); }
};
template <class C, class R, class... A, R (C::*M)(A...) const>
struct MemberTrampoline<M> {
    static R call(Object* self, SEL, A... args) { return (static_cast<const C*>(self)->*M)(args...); }
};
}  // namespace detail

// Registers member function M of a C++ class as the method for `name`: `addMethod<&Tandro::flashOn>(cls, "flashOn")`.
template <auto M>
void addMethod(Class* cls, std::string_view name) {
    cls->addMethod(sel(name), methodOf(&detail::MemberTrampoline<M>::call));
}
template <class R, class... A>
void addMethod(Class* cls, std::string_view name, InstanceImp<R, A...> fn) {
    cls->addMethod(sel(name), methodOf(fn));
}
template <class R, class... A>
void addClassMethod(Class* cls, std::string_view name, ClassImp<R, A...> fn) {
    cls->addClassMethod(sel(name), classMethodOf(fn));
}

}  // namespace rt
