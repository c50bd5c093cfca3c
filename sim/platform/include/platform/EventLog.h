#pragma once
// Every effect that SpringBoard, Activator, the torch, the file system or an alert is asked to
// produce is recorded here with its virtual time. Tests and the simulator read the same log.

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct Event {
    double time = 0;
    std::string kind;    // a short stable word: "app.resign", "app.closed", "torch.mode", ...
    std::string detail;  // human-readable particulars: "com.apple.mobilesafari reason 2"
};

void logEvent(std::string kind, std::string detail);
const std::vector<Event>& events();
// Events of one kind, in order.
std::vector<Event> eventsOfKind(const std::string& kind);
void clearEvents();
// Called for each new event as it is recorded (the simulator prints the log as it goes).
void setEventObserver(std::function<void(const Event&)> observer);

}  // namespace platform
