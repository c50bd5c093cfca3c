#include "platform/EventLog.h"
#include "platform/Clock.h"

#include "runtime/Mismatch.h"

namespace platform {

namespace {
struct LogState {
    std::vector<Event> events;
    std::function<void(const Event&)> observer;
};
LogState& state() {
    static LogState* s = new LogState();
    return *s;
}

// A send of the wrong shape yields zero like a send of a missing method, which nothing checks for;
// the log makes it visible in every run, the simulator's and the tests' alike.
void logMismatch(const rt::Mismatch& m) { logEvent("rt.mismatch", rt::describe(m)); }
[[maybe_unused]] const bool mismatchesLogged = (rt::addMismatchObserver(&logMismatch), true);
}  // namespace

void logEvent(std::string kind, std::string detail) {
    LogState& s = state();
    s.events.push_back(Event{now(), std::move(kind), std::move(detail)});
    if (s.observer) s.observer(s.events.back());
}

const std::vector<Event>& events() { return state().events; }

std::vector<Event> eventsOfKind(const std::string& kind) {
    std::vector<Event> out;
    for (const Event& e : state().events)
        if (e.kind == kind) out.push_back(e);
    return out;
}

void clearEvents() { state().events.clear(); }

void setEventObserver(std::function<void(const Event&)> observer) { state().observer = std::move(observer); }

}  // namespace platform
