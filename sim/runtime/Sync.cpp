/*
 * Keeps one recursive mutex per key address, created on first use and never removed. A
 * Synchronized object holds its key's mutex for its lifetime.
 */
#include "runtime/Sync.h"

#include <map>
#include <memory>
#include <mutex>

namespace rt {

namespace {
std::recursive_mutex* lockFor(const void* key) {
    static std::mutex tableMutex;
    static auto* locks = new std::map<const void*, std::unique_ptr<std::recursive_mutex>>();
    std::lock_guard guard(tableMutex);
    auto& slot = (*locks)[key];
    // The recursive mutex lets one thread nest Synchronized blocks on the same key without
    // deadlocking.
    if (!slot) slot = std::make_unique<std::recursive_mutex>();
    return slot.get();
}
}  // namespace

Synchronized::Synchronized(const void* key) {
    // A null key locks nothing, and the destructor then unlocks nothing.
    if (!key) return;
    auto* m = lockFor(key);
    m->lock();
    mutex_ = m;
}

Synchronized::~Synchronized() {
    if (mutex_) static_cast<std::recursive_mutex*>(mutex_)->unlock();
}

}  // namespace rt
