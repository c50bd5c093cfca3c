#pragma once
// A simulated process's global state (shared application, screen, SpringBoard's singletons, caches)
// lives for one boot. Each layer keeps it in a `PerBoot` holder, and `resetProcess` starts every
// holder afresh in one sweep, so no layer writes or guards a reset of its own.

#include <utility>

namespace platform {

namespace detail {
// Puts a holder on the list that `resetProcess` sweeps (latest first).
void addBootSlot(void* holder, void (*reset)(void*));
}  // namespace detail

// A T that lasts one boot. The holder is constant-initialised and never destroyed, so it may be a
// namespace-scope global that any static initialiser or exit-time destructor can still reach; the
// T is made on first use, and every later `resetProcess` replaces it with a new T and destroys the
// old one. Tearing down the old value after the new one is in place lets its destructor (releasing
// windows, views, SpringBoard's objects) reach this layer's state safely, finding the next boot's.
template <class T>
class PerBoot {
public:
    constexpr PerBoot() = default;
    PerBoot(const PerBoot&) = delete;
    PerBoot& operator=(const PerBoot&) = delete;

    T& get() {
        if (!value_) start();
        return *value_;
    }
    T& operator*() { return get(); }
    T* operator->() { return &get(); }

private:
    void start() {
        value_ = new T();
        detail::addBootSlot(this, &PerBoot::renew);
    }
    static void renew(void* holder) {
        auto* self = static_cast<PerBoot*>(holder);
        delete std::exchange(self->value_, new T());
    }
    T* value_ = nullptr;
};

// Ends the current simulated process: renews every per-boot value (those first used latest go
// first, so state built on other state is dropped before what it was built on), then clears the
// clock and the event log.
void resetProcess();

}  // namespace platform
