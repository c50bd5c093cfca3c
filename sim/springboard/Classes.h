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
template <class T>
rt::Ref<T> makeInstance(std::string_view name) {
    return rt::makeAs<T>(classRecord(name));
}

}  // namespace sb
