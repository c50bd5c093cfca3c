#pragma once
// The process's application object. SpringBoard replaces it at boot with its own subclass, which
// overrides the SpringBoard-only queries below.

#include "runtime/Runtime.h"

class UIApplication : public rt::Object {
    RT_OBJECT(UIApplication, rt::Object)
public:
    // The process's application, made on first use; the runtime class answers the three queries
    // below by selector as well ("_accessibilityFrontMostApplication", "nowPlayingApp",
    // "currentBacklightLevel", shape `rt::Object*()` / `float()`).
    static UIApplication* sharedApplication();
    static void setSharedApplication(rt::Ref<UIApplication> app);

    virtual rt::Object* _accessibilityFrontMostApplication() { return nullptr; }
    virtual rt::Object* nowPlayingApp() { return nullptr; }
    virtual float currentBacklightLevel() { return 1.0f; }
};
