#pragma once
// Shared pieces of the toolkit tests: a fresh process per test and a target that records the
// actions and delegate calls it receives.

#include "uikit/Registry.h"
#include "uikit/UIKit.h"
#include "uikit/TouchInput.h"

#include "platform/Clock.h"
#include "platform/EventLog.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <string>
#include <vector>

namespace uikit_test {

struct Call {
    std::string selector;
    rt::Object* sender;
    double time;
    int state;  // the recognizer's state when the sender is a recognizer, else -1
};

// Answers any selector registered through `listen`, recording who sent it and when.
class Recorder : public rt::Object {
    RT_OBJECT(Recorder, rt::Object)
public:
    std::vector<Call> calls;

    // Registers `name` on the class: with a trailing ':' as `void(rt::Object*)`, else `void()`.
    static rt::SEL listen(const std::string& name) {
        rt::Class* cls = classObject();
        if (!name.empty() && name.back() == ':')
            rt::addMethod(cls, name, +[](rt::Object* self, rt::SEL sel, rt::Object* sender) {
                auto* r = static_cast<Recorder*>(self);
                auto* g = rt::cast<UIGestureRecognizer>(sender);
                r->calls.push_back({sel->name, sender, platform::now(), g ? int(g->state()) : -1});
            });
        else
            rt::addMethod(cls, name, +[](rt::Object* self, rt::SEL sel) {
                static_cast<Recorder*>(self)->calls.push_back({sel->name, nullptr, platform::now(), -1});
            });
        return rt::sel(name);
    }

    std::vector<std::string> selectors() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.selector);
        return out;
    }
    size_t count(const std::string& sel) const {
        size_t n = 0;
        for (const auto& c : calls) n += c.selector == sel;
        return n;
    }
};

// Each test runs in a process of its own: a 320 × 480 screen, the clock at 0, an empty log.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetProcess();
        uikit::registerMethods();
        uikit::configureScreen({320, 480}, 1);
    }
    void TearDown() override { platform::resetProcess(); }

    // A full-screen window made key and visible.
    rt::Ref<UIWindow> showWindow(UIWindowLevel level = 0) {
        auto w = rt::make<UIWindow>(UIScreen::mainScreen()->bounds());
        w->setWindowLevel(level);
        w->makeKeyAndVisible();
        return w;
    }
};

constexpr double kTol = 1e-9;

inline void expectRect(CGRect r, double x, double y, double w, double h, double tol = 1e-6) {
    EXPECT_NEAR(r.origin.x, x, tol);
    EXPECT_NEAR(r.origin.y, y, tol);
    EXPECT_NEAR(r.size.width, w, tol);
    EXPECT_NEAR(r.size.height, h, tol);
}

}  // namespace uikit_test
