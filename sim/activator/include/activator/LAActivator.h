#pragma once
// The gesture framework: listeners registered by name receive the events of the gestures the user
// assigned to that name, as four callbacks sent through the runtime, each with the activator and
// the event as its two object arguments (shape `void(rt::Object*, rt::Object*)`):
//   activator:receiveEvent:  activator:receiveDeactivateEvent:  activator:abortEvent:
//   activator:otherListenerDidHandleEvent:

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

#include <map>
#include <string>
#include <vector>

class LAEvent : public rt::Object {
    RT_OBJECT(LAEvent, rt::Object)
public:
    LAEvent() = default;
    explicit LAEvent(std::string name, std::string mode = "springboard")
        : name_(std::move(name)), mode_(std::move(mode)) {}
    const std::string& name() const { return name_; }
    const std::string& mode() const { return mode_; }
    BOOL isHandled() const { return handled_; }
    void setHandled(BOOL handled);

private:
    std::string name_;
    std::string mode_;
    BOOL handled_ = NO;
};

class LAActivator : public rt::Object {
    RT_OBJECT(LAActivator, rt::Object)
public:
    // One per simulated process; dropped when the process resets.
    static LAActivator* sharedInstance();

    // Holds the listener (the platform keeps registered listeners alive).
    void registerListenerForName(rt::Object* listener, const std::string& name);
    void unregisterListenerWithName(const std::string& name);
    rt::Object* listenerForName(const std::string& name) const;
    // How many times a listener was registered under `name` (a second registration replaces the first).
    int registrationCount(const std::string& name) const;
    std::vector<std::string> listenerNames() const;

    // Assigns the gesture `eventName` to a listener name.
    void assignEvent(const std::string& eventName, const std::string& listenerName);

    // Deliveries to the listener of `listenerName`; each returns the event so its handled flag can be
    // read. With no listener registered the event goes nowhere and stays unhandled.
    rt::Ref<LAEvent> sendEvent(const std::string& listenerName, const std::string& eventName = "libactivator.gesture");
    rt::Ref<LAEvent> sendDeactivateEvent(const std::string& listenerName);
    rt::Ref<LAEvent> sendAbortEvent(const std::string& listenerName);
    rt::Ref<LAEvent> sendOtherListenerDidHandleEvent(const std::string& listenerName);
    // Performs an assigned gesture: delivers it to the listener it is assigned to.
    rt::Ref<LAEvent> performGesture(const std::string& eventName);

private:
    rt::Ref<LAEvent> deliver(const char* selector, const std::string& listenerName, const std::string& eventName);
    std::map<std::string, rt::Ref<rt::Object>> listeners_;
    std::map<std::string, int> registrations_;
    std::map<std::string, std::string> assignments_;
};
