#pragma once
// Boots a simulated SpringBoard without any library, on a device root holding only SpringBoard's
// own files, and reaches it the way a loaded library does: classes by name and typed sends.

#include "device/Device.h"
#include "foundation/NSArray.h"
#include "foundation/NSString.h"
#include "platform/EventLog.h"
#include "runtime/Runtime.h"
#include "substrate/Substrate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace springboard_test {

inline device::BootOptions phoneOn(std::string version) {
    device::BootOptions o;
    o.profile = "iPhone 4S";
    o.systemVersion = std::move(version);
    o.loadLibraries = false;
    o.apps = {{"com.apple.mobilesafari", ""}, {"com.apple.mobilemail", ""},
              {"com.apple.MobileSMS", ""},    {"com.apple.Maps", ""}};
    o.frontApp = "com.apple.mobilesafari";
    return o;
}

// A replacement a library might install over a SpringBoard method: it logs "hook <selector>" and
// calls the original. `Tag` keeps the slots of two replacements of the same shape apart.
template <class Tag, class R, class... A>
struct Recorder {
    static inline rt::InstanceImp<R, A...> original = nullptr;
    static R replacement(rt::Object* self, rt::SEL sel, A... args) {
        platform::logEvent("hook", sel->name);
        return original(self, sel, args...);
    }
    static void install(const char* cls, const char* selector) {
        original = nullptr;
        MSHookMessageEx(rt::getClass(cls), rt::sel(selector), &replacement, &original);
        ASSERT_NE(original, nullptr) << cls << " " << selector;
    }
};

// "hook <selector>" followed by SpringBoard's own effects of the given kinds, in the log's order.
inline std::vector<std::string> hookAndEffects(const std::vector<std::string>& kinds) {
    std::vector<std::string> out;
    for (const auto& e : platform::events()) {
        if (e.kind == "hook") out.push_back("hook " + e.detail);
        else if (std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end()) out.push_back(e.kind);
    }
    return out;
}

class SpringBoardTest : public ::testing::Test {
protected:
    void TearDown() override { device_.reset(); }

    device::Device& boot(device::BootOptions options) {
        device_.reset();
        if (!root_) root_.emplace(false);
        if (options.root.empty()) options.root = root_->path();
        device_ = std::make_unique<device::Device>(std::move(options));
        return *device_;
    }

    static rt::Object* shared(const char* cls, const char* selector = "sharedInstance") {
        return rt::sendClass<rt::Object*>(rt::getClass(cls), rt::sel(selector));
    }
    static rt::Object* application() {
        return rt::sendClass<rt::Object*>(rt::getClass("UIApplication"), rt::sel("sharedApplication"));
    }
    static std::string text(rt::Object* s) {
        auto* str = rt::cast<NSString>(s);
        return str ? str->str() : std::string("<null>");
    }
    static std::string identifierOf(rt::Object* app) {
        return text(rt::send<rt::Object*>(app, rt::sel("displayIdentifier")));
    }
    static std::vector<std::string> strings(rt::Object* array) {
        std::vector<std::string> out;
        if (auto* a = rt::cast<NSArray>(array)) {
            for (const auto& item : *a) out.push_back(text(item.get()));
        }
        return out;
    }
    static std::vector<std::string> details(const std::string& kind) {
        std::vector<std::string> out;
        for (const auto& e : platform::eventsOfKind(kind)) out.push_back(e.detail);
        return out;
    }

    device::TemporaryRoot& root() {
        if (!root_) root_.emplace(false);
        return *root_;
    }

private:
    std::optional<device::TemporaryRoot> root_;
    std::unique_ptr<device::Device> device_;
};

}  // namespace springboard_test
