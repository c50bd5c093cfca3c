/*
 * Checks rt::Synchronized, a scoped lock keyed by an address. The thread holding a key may take it
 * again, another thread waits until every nested hold ends, and unwinding through an exception
 * releases the lock. otherThreadAcquires probes a key from a second thread and reports whether it
 * got the lock in time.
 */
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Tries to take the lock on `key` from another thread; true when it got it within the time.
bool otherThreadAcquires(const void* key, std::chrono::milliseconds within) {
    std::promise<void> acquired;
    auto got = acquired.get_future();
    std::thread t([&] {
        rt::Synchronized lock(key);
        acquired.set_value();
    });
    bool ok = got.wait_for(within) == std::future_status::ready;
    t.join();  // joins once the owner lets go, whatever happened
    return ok;
}

TEST(SynchronizedTest, RecursiveOnOneThreadExclusiveAcrossThreads) {
    int key = 0;
    std::atomic<bool> acquired{false};
    std::thread other;
    {
        rt::Synchronized outer(&key);
        {
            rt::Synchronized inner(&key);  // the same thread again: no deadlock
            other = std::thread([&] {
                rt::Synchronized lock(&key);
                acquired = true;
            });
            // The sleep gives the other thread time to try, so acquired still being false means it
            // is blocked.
            std::this_thread::sleep_for(50ms);
            EXPECT_FALSE(acquired);
        }
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(acquired) << "released after the inner scope though the outer still holds it";
    }
    other.join();
    EXPECT_TRUE(acquired);
}

TEST(SynchronizedTest, ReleasedWhenAnExceptionUnwindsTheScope) {
    int key = 0;
    EXPECT_THROW(
        {
            rt::Synchronized outer(&key);
            rt::Synchronized inner(&key);
            throw std::runtime_error("out of the locked region");
        },
        std::runtime_error);
    EXPECT_TRUE(otherThreadAcquires(&key, 2000ms));
}

TEST(SynchronizedTest, DistinctKeysDoNotContendAndNullLocksNothing) {
    int a = 0, b = 0;
    rt::Synchronized holdA(&a);
    EXPECT_TRUE(otherThreadAcquires(&b, 2000ms));
    // Holding null does not stop another thread from taking null.
    rt::Synchronized nothing(nullptr);
    EXPECT_TRUE(otherThreadAcquires(nullptr, 2000ms));
}

}  // namespace
