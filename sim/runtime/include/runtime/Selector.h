#pragma once
// Selectors are interned names: two selectors with the same name are the same pointer, so method
// tables can key on the pointer.

#include <string>
#include <string_view>

namespace rt {

struct Selector {
    std::string name;
};
using SEL = const Selector*;

SEL sel(std::string_view name);

}  // namespace rt
