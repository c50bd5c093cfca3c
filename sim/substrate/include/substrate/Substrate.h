#pragma once
// The hooking framework's one call: replace the instance method (cls, sel) with `replacement` and
// store what was there in *original. Missing class or selector: nothing is installed and *original
// stays null. The replacement and the slot share the method's exact shape, so a hook can only be
// installed over a method it can really stand in for.

#include "runtime/Hook.h"

template <class R, class... A>
void MSHookMessageEx(rt::Class* cls, rt::SEL sel, rt::InstanceImp<R, A...> replacement,
                     rt::InstanceImp<R, A...>* original) {
    rt::Method previous = rt::replaceMethod(cls, sel, rt::methodOf(replacement));
    if (previous.imp && original) *original = reinterpret_cast<rt::InstanceImp<R, A...>>(previous.imp);
}
