#pragma once
// Internal: the image being loaded, shared between the class table and the loader.
namespace rt { class Class; }
namespace rt::detail {
void noteClassRegistered(Class* cls);
}
