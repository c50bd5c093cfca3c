/*
 * Keeps one process-wide virtual clock and a queue of timed work. schedule files each item under
 * (instant, id) and records the id's instant separately so cancel can rebuild the queue key.
 * advance and runDue drain the queue through runOne, which always takes the earliest key, so items
 * run in time order and ties run in id order.
 */
#include "platform/Clock.h"

#include <map>
#include <utility>

namespace platform {

namespace {
struct ClockState {
    double now = 0;
    uint64_t nextId = 1;
    // (instant, id) orders by time, then by scheduling order.
    std::map<std::pair<double, TimerId>, std::function<void()>> queue;
    // Reverse index from id to instant; it holds exactly the ids still queued, so cancelling work
    // that already ran finds nothing.
    std::map<TimerId, double> instants;
};
ClockState& state() {
    // Allocated once and never deleted, so static destructors can still reach the state at exit.
    static ClockState* s = new ClockState();
    return *s;
}

// Runs the earliest item due at or before `limit`; false when there is none.
bool runOne(double limit) {
    ClockState& s = state();
    if (s.queue.empty()) return false;
    auto it = s.queue.begin();
    if (it->first.first > limit) return false;
    // Only moves forward: an item due earlier than now leaves the clock where it is.
    if (it->first.first > s.now) s.now = it->first.first;
    // Work is moved out and both entries erased before it runs, so it may schedule or cancel
    // freely; cancelling its own id is then a no-op.
    auto work = std::move(it->second);
    s.instants.erase(it->first.second);
    s.queue.erase(it);
    work();
    return true;
}
}  // namespace

double now() { return state().now; }

TimerId schedule(double delay, std::function<void()> work) {
    ClockState& s = state();
    // Written as a negated test so NaN also becomes 0.
    if (!(delay > 0)) delay = 0;
    TimerId id = s.nextId++;
    double at = s.now + delay;
    s.queue.emplace(std::make_pair(at, id), std::move(work));
    s.instants.emplace(id, at);
    return id;
}

void cancel(TimerId id) {
    ClockState& s = state();
    auto it = s.instants.find(id);
    if (it == s.instants.end()) return;
    s.queue.erase({it->second, id});
    s.instants.erase(it);
}

void advance(double seconds) {
    ClockState& s = state();
    double target = s.now + (seconds > 0 ? seconds : 0);
    while (runOne(target)) {
    }
    // Set even when the last item ran earlier; advance(5) from 10 with one item at 12 runs it at
    // 12 and ends at 15.
    s.now = target;
}

void runDue() {
    while (runOne(state().now)) {
    }
}

double nextDue() {
    ClockState& s = state();
    return s.queue.empty() ? -1 : s.queue.begin()->first.first;
}

size_t pending() { return state().queue.size(); }

void resetClock() {
    ClockState& s = state();
    s.queue.clear();
    s.instants.clear();
    s.now = 0;
}

}  // namespace platform
