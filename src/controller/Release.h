#pragma once
#include "runtime/Object.h"

#include <utility>

namespace tandro {

// Gives up the controller's reference to what a field holds: the field is null first, then the
// object is released.
template <class T>
void release(rt::Ref<T>& field) {
    rt::Ref<T> gone = std::move(field);
}

}  // namespace tandro
