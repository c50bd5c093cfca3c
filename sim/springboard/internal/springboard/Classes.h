#pragma once
// SpringBoard's classes are registered per boot, for the era of the system version: each boot makes
// new dynamic class records (so a library's hooks of an earlier boot are gone) and a device may lack
// any of them. SpringBoard itself keeps using its own records after a class is removed from the
// table; only lookups by name (what a loaded library does) no longer find it.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"
#include "springboard/SystemVersion.h"

#include <string_view>

namespace sb {

// Registers every SpringBoard class of `era` (see classNamesFor) with its methods and instance
// variables, and remembers the era and the records for this boot.
void registerClasses(Era era);

// This boot's record for a SpringBoard class, even when it was removed from the table afterwards;
// null when the era has no such class or nothing is registered.
rt::Class* classRecord(std::string_view name);

// The era registered by the current boot (Six before any boot).
Era currentEra();

// SpringBoard's default icon view size (the profile's), used by `initWithDefaultSize`.
CGSize defaultIconViewSize();
void setDefaultIconViewSize(CGSize size);

// A new instance of this boot's record for `name` as the C++ type T, or null when there is none.
template <class T, class... Args>
rt::Ref<T> makeInstance(std::string_view name, Args&&... args) {
    return rt::makeAs<T>(classRecord(name), std::forward<Args>(args)...);
}

}  // namespace sb

namespace sb {

namespace detail {
rt::Object* findShared(std::string_view name);
void storeShared(std::string_view name, rt::Ref<rt::Object> object);
}  // namespace detail

// This boot's shared instance of the SpringBoard class `name`, made on first use from this boot's
// record; null when the boot has no such class. Dropped when the process resets.
template <class T>
T* shared(std::string_view name) {
    if (rt::Object* existing = detail::findShared(name)) return static_cast<T*>(existing);
    rt::Ref<T> made = makeInstance<T>(name);
    if (!made) return nullptr;
    T* raw = made.get();
    detail::storeShared(name, std::move(made));
    return raw;
}

}  // namespace sb
