/*
 * Keeps a per-boot registry of named listener objects and of the gesture names assigned to them,
 * and delivers events by sending one of four selectors to the listener found by name. Every
 * delivery makes a fresh LAEvent, logs the selector and listener name, passes the activator and
 * the event to the listener, and returns the event so the caller can read whether the listener
 * marked it handled. performGesture looks up the assignment first and then goes through the same
 * delivery path.
 */
#include "activator/LAActivator.h"
#include "platform/EventLog.h"
#include "platform/Process.h"

namespace {
// One activator per boot, created on first use by sharedInstance.
platform::PerBoot<rt::Ref<LAActivator>> shared;
}  // namespace

void LAEvent::setHandled(BOOL handled) {
    // Logs only on the change from unhandled to handled, so calling setHandled(YES) twice logs
    // once.
    if (handled && !handled_) platform::logEvent("activator.handled", name_);
    handled_ = handled;
}

LAActivator* LAActivator::sharedInstance() {
    auto& s = *shared;
    if (!s) s = rt::make<LAActivator>();
    return s.get();
}

void LAActivator::registerListenerForName(rt::Object* listener, const std::string& name) {
    // A second registration under the same name replaces the held listener but still bumps the
    // counter: registering twice gives registrationCount 2 with one listener.
    listeners_[name] = listener;
    ++registrations_[name];
    platform::logEvent("activator.register", name);
}

// Leaves registrations_ and assignments_ untouched, so the count and any gesture assigned to this
// name outlive the listener.
void LAActivator::unregisterListenerWithName(const std::string& name) { listeners_.erase(name); }

rt::Object* LAActivator::listenerForName(const std::string& name) const {
    auto it = listeners_.find(name);
    return it == listeners_.end() ? nullptr : it->second.get();
}

int LAActivator::registrationCount(const std::string& name) const {
    auto it = registrations_.find(name);
    return it == registrations_.end() ? 0 : it->second;
}

std::vector<std::string> LAActivator::listenerNames() const {
    std::vector<std::string> out;
    for (const auto& [name, listener] : listeners_) out.push_back(name);
    return out;
}

void LAActivator::assignEvent(const std::string& eventName, const std::string& listenerName) {
    assignments_[eventName] = listenerName;
}

rt::Ref<LAEvent> LAActivator::deliver(const char* selector, const std::string& listenerName,
                                      const std::string& eventName) {
    auto event = rt::make<LAEvent>(eventName);
    platform::logEvent("activator.deliver", std::string(selector) + " " + listenerName);
    // Hold the listener for the duration of the call, whatever it does to the registry.
    rt::Ref<rt::Object> listener = listenerForName(listenerName);
    rt::send<void>(listener.get(), rt::sel(selector), static_cast<rt::Object*>(this),
                   static_cast<rt::Object*>(event.get()));
    return event;
}

rt::Ref<LAEvent> LAActivator::sendEvent(const std::string& listenerName, const std::string& eventName) {
    return deliver("activator:receiveEvent:", listenerName, eventName);
}
rt::Ref<LAEvent> LAActivator::sendDeactivateEvent(const std::string& listenerName) {
    return deliver("activator:receiveDeactivateEvent:", listenerName, "libactivator.deactivate");
}
rt::Ref<LAEvent> LAActivator::sendAbortEvent(const std::string& listenerName) {
    return deliver("activator:abortEvent:", listenerName, "libactivator.abort");
}
rt::Ref<LAEvent> LAActivator::sendOtherListenerDidHandleEvent(const std::string& listenerName) {
    return deliver("activator:otherListenerDidHandleEvent:", listenerName, "libactivator.other");
}

rt::Ref<LAEvent> LAActivator::performGesture(const std::string& eventName) {
    auto it = assignments_.find(eventName);
    // An unassigned gesture returns a new unhandled event without logging or sending anything.
    if (it == assignments_.end()) return rt::make<LAEvent>(eventName);
    return sendEvent(it->second, eventName);
}
