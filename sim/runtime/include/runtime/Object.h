#pragma once
// The root of every object on the simulated platform: an intrusive reference count that starts at
// one, the class it belongs to, and a strong pointer type that retains and releases.

#include <cstdint>
#include <cstddef>
#include <utility>
#include <type_traits>

namespace rt {

class Class;

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // The root's runtime class, registered as "NSObject".
    static Class* classObject();

    Class* isa() const { return isa_; }
    void retain() const;
    // Fails loudly, right here, when the count is already zero: an over-release is a bug at the
    // caller, never something to survive quietly.
    void release() const;
    uint32_t retainCount() const { return refs_; }
    bool isKindOfClass(const Class* cls) const;
    const char* className() const;

private:
    friend class Class;
    friend void countAlloc(Object*, Class*);
    Class* isa_ = nullptr;
    mutable uint32_t refs_ = 1;
};

// A strong pointer. Copying retains, destruction releases; `adopt` takes over a reference the
// caller already holds (what `make` hands back).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) { if (p_) p_->retain(); }
    Ref(const Ref& o) : p_(o.p_) { if (p_) p_->retain(); }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : p_(o.leak()) {}
    ~Ref() { if (p_) p_->release(); }

    Ref& operator=(const Ref& o) { Ref(o).swap(*this); return *this; }
    Ref& operator=(Ref&& o) noexcept { Ref(std::move(o)).swap(*this); return *this; }
    Ref& operator=(std::nullptr_t) { Ref().swap(*this); return *this; }

    static Ref adopt(T* p) { Ref r; r.p_ = p; return r; }
    T* leak() { return std::exchange(p_, nullptr); }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) { return a.get() == b.get(); }

}  // namespace rt
