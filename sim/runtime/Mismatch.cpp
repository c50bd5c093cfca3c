/*
 * Counts mismatched sends, passes each one to the registered observer callbacks, and formats a
 * mismatch as readable text with demangled type names.
 */
#include "runtime/Mismatch.h"
#include "runtime/Class.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace rt {

namespace {
struct Observers {
    std::mutex mutex;
    std::vector<MismatchObserver> list;
};
Observers& observers() {
    // Allocated once and never freed, so observers stay reachable for the whole process.
    static auto* o = new Observers();
    return *o;
}
std::atomic<uint64_t> count{0};
}  // namespace

std::string shapeName(const std::type_info* shape) {
    if (!shape) return "an unknown shape";
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer (status 0 on success), which the unique_ptr frees
    // with std::free.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(shape->name(), nullptr, nullptr, &status),
                                                   &std::free);
    // If demangling fails, the raw mangled name is shown instead.
    return status == 0 && readable ? std::string(readable.get()) : std::string(shape->name());
}

std::string describe(const Mismatch& m) {
    std::string out = m.classMessage ? "+[" : "-[";
    out += m.receiver ? m.receiver->name() : std::string("?");
    out += " ";
    out += m.sel ? m.sel->name : std::string("?");
    out += "] sent as " + shapeName(m.sent) + ", registered as " + shapeName(m.method);
    return out;
}

void addMismatchObserver(MismatchObserver observer) {
    Observers& o = observers();
    std::lock_guard lock(o.mutex);
    o.list.push_back(observer);
}

uint64_t mismatchCount() { return count.load(std::memory_order_relaxed); }

void reportMismatch(const Mismatch& m) {
    // Relaxed ordering is enough, because the count is only a tally and guards no other data.
    count.fetch_add(1, std::memory_order_relaxed);
    std::vector<MismatchObserver> list;
    {
        Observers& o = observers();
        std::lock_guard lock(o.mutex);
        // Observers are called on a copy, outside the lock. An observer that adds an observer
        // therefore cannot deadlock on the non-recursive mutex.
        list = o.list;
    }
    for (MismatchObserver observer : list) observer(m);
}

}  // namespace rt
