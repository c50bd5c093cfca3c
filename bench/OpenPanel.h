#pragma once
// An iPhone 5 on 6.0 with nine apps running, music playing and the panel opened by its gesture,
// settled for `settle` virtual seconds: the screen the drawing benchmarks draw.

#include "activator/LAActivator.h"
#include "device/Device.h"
#include "platform/Clock.h"

#include <memory>

namespace bench {

struct OpenPanel {
    std::unique_ptr<device::TemporaryRoot> root = std::make_unique<device::TemporaryRoot>();
    std::unique_ptr<device::Device> device;

    explicit OpenPanel(double settle, float brightness = 1) {
        device::BootOptions o;
        o.profile = "iPhone 5";
        o.systemVersion = "6.0";
        o.root = root->path();
        for (const char* id : {"com.apple.mobilesafari", "com.apple.MobileSMS", "com.apple.mobilemail",
                               "com.apple.Music", "com.apple.Maps", "com.apple.weather", "com.apple.mobilenotes",
                               "com.apple.mobilecal", "com.apple.camera"})
            o.apps.push_back({id, {}});
        o.frontApp = "com.apple.mobilesafari";
        o.nowPlaying = device::NowPlayingSpec{"com.apple.Music", std::string("Benchmark"), true, {}, true};
        o.brightness = brightness;
        device = std::make_unique<device::Device>(o);
        LAActivator::sharedInstance()->sendEvent("rv.tandro");
        platform::advance(settle);
    }
};

}  // namespace bench
