#include "platform/EventLog.h"
#include "platform/Clock.h"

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
