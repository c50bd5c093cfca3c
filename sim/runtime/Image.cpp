/*
 * Records which dynamic classes are registered between beginImage and endImage, then sends `+load`
 * to each of them once the load is over. Separately, each thread keeps its own stack of
 * autorelease pools, and the innermost pool holds the objects handed to autorelease.
 */
#include "runtime/Image.h"
#include "runtime/Send.h"
#include "runtime/ImageState.h"

#include <mutex>

namespace rt {

namespace {
// State that beginImage, noteClassRegistered and endImage share, always read and written under
// `mutex`.
struct Loading {
    std::mutex mutex;
    bool active = false;
    std::string path;
    std::vector<Class*> classes;
};
Loading& loading() {
    static Loading* l = new Loading();
    return *l;
}

std::vector<std::vector<Ref<Object>>>& pools() {
    // thread_local: each thread has its own stack of pools, and the back is the innermost one.
    static thread_local std::vector<std::vector<Ref<Object>>> p;
    return p;
}
}  // namespace

void detail::noteClassRegistered(Class* cls) {
    Loading& l = loading();
    std::lock_guard lock(l.mutex);
    // A registration outside a begin/end bracket belongs to no image and is not recorded.
    if (l.active) l.classes.push_back(cls);
}

void beginImage(std::string path) {
    Loading& l = loading();
    std::lock_guard lock(l.mutex);
    l.active = true;
    l.path = std::move(path);
    l.classes.clear();
}

std::vector<Class*> endImage() {
    std::vector<Class*> classes;
    {
        Loading& l = loading();
        std::lock_guard lock(l.mutex);
        l.active = false;
        // Empties the list under the lock, but `+load` runs after the lock is released: a `+load`
        // that creates a class calls noteClassRegistered, which would deadlock on this
        // non-recursive mutex.
        classes.swap(l.classes);
    }
    static const SEL load = sel("load");
    for (Class* cls : classes)
        if (cls->hasOwnClassMethod(load)) sendClass<void>(cls, load);
    return classes;
}

AutoreleasePool::AutoreleasePool() { pools().emplace_back(); }
AutoreleasePool::~AutoreleasePool() {
    // The pool is popped before `drained` releases its objects at scope end. So anything
    // autoreleased during those releases goes to the outer pool, or is released at once.
    auto drained = std::move(pools().back());
    pools().pop_back();
}

Object* autorelease(Object* obj) {
    if (!obj) return nullptr;
    // With no pool, the reference is dropped now and null comes back, so the caller must not use
    // `obj` afterwards.
    if (pools().empty()) {
        obj->release();
        return nullptr;
    }
    pools().back().push_back(Ref<Object>::adopt(obj));
    return obj;
}

}  // namespace rt
