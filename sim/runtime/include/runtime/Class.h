#pragma once
// Classes registered by name, with superclass, instance and class methods keyed by selector, and
// instance variables keyed by name. Class records are never freed, so a handle stays valid for the
// life of the process even after a boot removes the class from the table.

#include "runtime/Object.h"
#include "runtime/Selector.h"

#include <atomic>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace rt {

using IMP = void (*)();

// A method: the implementation and the type of `R(Args...)` it was registered with, so that a send
// of the wrong shape is refused instead of calling through a mismatched pointer.
struct Method {
    IMP imp = nullptr;
    const std::type_info* signature = nullptr;
};

// An instance variable readable by name. `address` finds the field in an object of the class;
// `object` reads an object-typed field as a plain pointer (null for other kinds).
struct Ivar {
    std::string name;
    const std::type_info* type = nullptr;
    void* (*address)(Object*) = nullptr;
    Object* (*object)(Object*) = nullptr;
};

class Class {
public:
    using Factory = Object* (*)();

    const std::string& name() const { return name_; }
    Class* superclass() const { return super_; }
    bool isSubclassOf(const Class* other) const;

    // A new instance, owned by the reference handed back, or null when the class cannot be
    // instantiated.
    Ref<Object> alloc();

    void addMethod(SEL sel, Method m);
    void addClassMethod(SEL sel, Method m);
    // Looks through the superclass chain; null imp when no class in it answers.
    Method lookup(SEL sel) const;
    Method lookupClassMethod(SEL sel) const;
    bool hasOwnMethod(SEL sel) const { return methods_.count(sel) != 0; }
    bool hasOwnClassMethod(SEL sel) const { return classMethods_.count(sel) != 0; }

    void addIvar(Ivar ivar);
    const Ivar* findIvar(std::string_view name) const;
    const std::vector<Ivar>& ivars() const { return ivars_; }

    // Objects of exactly this class alive now.
    int64_t liveInstances() const { return live_.load(std::memory_order_relaxed); }
    bool isDynamic() const { return dynamic_; }

    // Registers a class record under `name`. A platform (native) class is permanent, and registering
    // it again hands back the record already there; a dynamic class (one a boot or a loaded image
    // creates) replaces any class of that name in the table and is removed again by
    // `removeDynamicClasses`.
    static Class* create(std::string name, Class* superclass, Factory factory, bool dynamic = true);

private:
    friend class Object;
    Class() = default;

    std::string name_;
    Class* super_ = nullptr;
    Factory factory_ = nullptr;
    std::unordered_map<SEL, Method> methods_;
    std::unordered_map<SEL, Method> classMethods_;
    std::vector<Ivar> ivars_;
    std::atomic<int64_t> live_{0};
    bool dynamic_ = true;
    friend void countAlloc(Object*, Class*);
};

// The class registered under `name` now, or null.
Class* getClass(std::string_view name);
// Removes a class from the table (a device without it); existing handles stay valid.
void removeClass(std::string_view name);
// Forgets every dynamic class, so a new boot starts from the platform's own classes.
void removeDynamicClasses();
// Every class record ever registered under `name` (a name can outlive boots).
std::vector<Class*> classesNamed(std::string_view name);
// Live objects whose class is `cls` or a subclass of it, over every class record ever made.
int64_t liveInstancesOfKind(const Class* cls);
int64_t liveInstancesNamed(std::string_view name);
int64_t liveObjects();
// Live objects of exactly each class, by class name (records of one name summed), sorted by name.
std::vector<std::pair<std::string, int64_t>> liveCountsByClass();

// Bumped whenever any method table changes; dispatch caches compare against it.
uint64_t methodGeneration();

// Marks `obj` as an instance of `cls` and counts it live. Used by `make` and by factories.
void countAlloc(Object* obj, Class* cls);

}  // namespace rt

// The registration of a native C++ type: `classObject()` gives its class record, made on first use.
#define RT_OBJECT(Type, Super)                                                          \
public:                                                                                 \
    static ::rt::Class* classObject() {                                                 \
        static ::rt::Class* cls = ::rt::Class::create(#Type, Super::classObject(),      \
                                                      ::rt::nativeFactory<Type>(), false); \
        return cls;                                                                     \
    }                                                                                   \
                                                                                        \
private:

namespace rt {

template <class T>
constexpr Class::Factory nativeFactory() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        return [] () -> Object* { return new T(); };
    } else {
        return nullptr;
    }
}

// Creates a T with a count of one, as an instance of `cls` (T's own class when not given).
template <class T, class... Args>
Ref<T> make(Args&&... args) {
    T* obj = new T(std::forward<Args>(args)...);
    countAlloc(obj, T::classObject());
    return Ref<T>::adopt(obj);
}

template <class T, class... Args>
Ref<T> makeAs(Class* cls, Args&&... args) {
    if (!cls) return nullptr;
    T* obj = new T(std::forward<Args>(args)...);
    countAlloc(obj, cls);
    return Ref<T>::adopt(obj);
}

// Downcast that yields null for null or an object of another kind.
template <class T>
T* cast(Object* obj) { return dynamic_cast<T*>(obj); }

}  // namespace rt
