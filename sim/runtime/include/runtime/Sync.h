#pragma once
// A recursive lock keyed on an object, created on demand. Held for a scope and released on every
// way out, exceptions included. A null key locks nothing.

namespace rt {

class Synchronized {
public:
    explicit Synchronized(const void* key);
    ~Synchronized();
    Synchronized(const Synchronized&) = delete;
    Synchronized& operator=(const Synchronized&) = delete;

private:
    void* mutex_ = nullptr;
};

}  // namespace rt
