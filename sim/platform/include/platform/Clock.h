#pragma once
// The one virtual clock and run loop of a simulated process. Nothing sleeps: work scheduled for a
// later instant runs, in time order (ties in scheduling order), when the clock is advanced past it,
// including work scheduled while advancing.

#include <cstdint>
#include <functional>

namespace platform {

using TimerId = uint64_t;

// Virtual seconds since boot.
double now();

// Runs `work` at now() + delay (a negative delay counts as 0). The id can cancel it.
TimerId schedule(double delay, std::function<void()> work);
// Cancels work not yet run; cancelling run or unknown work does nothing.
void cancel(TimerId id);

// Runs everything due up to now() + seconds, moving the clock to each item's instant as it runs
// it, and leaves the clock at now() + seconds.
void advance(double seconds);
// Runs everything due at the current instant without moving the clock.
void runDue();
// The instant of the next pending work, or a negative value when none is pending.
double nextDue();
// Number of pending work items.
size_t pending();

// Drops all pending work and sets the clock back to 0 (a new boot).
void resetClock();

}  // namespace platform
