#pragma once
// The current device's system version and model strings, configured per boot.

#include "runtime/Runtime.h"

#include <string>

class UIDevice : public rt::Object {
    RT_OBJECT(UIDevice, rt::Object)
public:
    static UIDevice* currentDevice();

    // Dotted decimal, e.g. "5.1.1".
    const std::string& systemVersion() const { return systemVersion_; }
    // e.g. "iPhone", "iPod touch", "iPad".
    const std::string& model() const { return model_; }

    std::string systemVersion_ = "6.1";
    std::string model_ = "iPhone";
};

namespace uikit {
void configureDevice(std::string systemVersion, std::string model);
}  // namespace uikit
