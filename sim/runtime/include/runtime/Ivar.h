#pragma once
// Instance variables by name, as a tool or a library that has no header for a class reads them.
// An unknown name is "absent" (null), never a pointer into the object.

#include "runtime/Class.h"

#include <optional>

namespace rt {

namespace detail {
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {};

template <auto M> struct IvarAccess;
template <class C, class T, T C::*M>
struct IvarAccess<M> {
    static void* address(Object* o) { return &(static_cast<C*>(o)->*M); }
    static Object* object(Object* o) {
        if constexpr (IsRef<T>::value) return (static_cast<C*>(o)->*M).get();
        else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_pointer_t<T>>)
            return static_cast<C*>(o)->*M;
        else return nullptr;
    }
    using Type = T;
};
}  // namespace detail

// Declares field M of a C++ class readable under `name`: `addIvar<&Tandro::_window>(cls, "_window")`.
template <auto M>
void addIvar(Class* cls, std::string name) {
    using Access = detail::IvarAccess<M>;
    constexpr bool isObject = detail::IsRef<typename Access::Type>::value ||
                              std::is_pointer_v<typename Access::Type>;
    cls->addIvar(Ivar{std::move(name), &typeid(typename Access::Type), &Access::address,
                      isObject ? &Access::object : nullptr});
}

// Finds the variable in the object's class chain; null when absent.
const Ivar* findIvar(Object* obj, std::string_view name);

// The platform's `object_getInstanceVariable`: the variable's record (null when absent) and, for
// an object-typed variable, its value in *out (null otherwise, and null when absent).
const Ivar* getInstanceVariable(Object* obj, std::string_view name, Object** out);

// The object held in a variable, or null when the object, the name or an object value is absent.
inline Object* objectIvar(Object* obj, std::string_view name) {
    Object* out = nullptr;
    getInstanceVariable(obj, name, &out);
    return out;
}

// A non-object variable of exactly type T, or nothing when absent or of another type.
template <class T>
std::optional<T> readIvar(Object* obj, std::string_view name) {
    const Ivar* iv = findIvar(obj, name);
    if (!iv || *iv->type != typeid(T)) return std::nullopt;
    return *static_cast<T*>(iv->address(obj));
}

}  // namespace rt
