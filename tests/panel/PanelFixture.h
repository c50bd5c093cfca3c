#pragma once
// Boots a device with a chosen number of running apps and reads the panel's views back through
// the controller's instance variables, as a tool on the device would.

#include "support/SystemFixture.h"

#include "foundation/Foundation.h"
#include "platform/Clock.h"
#include "uikit/TouchInput.h"
#include "uikit/UIKit.h"

#include <string>
#include <vector>

namespace tandro_test {

class PanelTest : public SystemFixture {
protected:
    // `count` running apps named "App 0", "App 1", …, on the home screen (no front app), so every
    // one of them is in the column.
    static device::BootOptions withApps(int count, std::string profile = "iPhone 4S",
                                        std::string version = "6.0") {
        device::BootOptions o = defaultOptions();
        o.profile = std::move(profile);
        o.systemVersion = std::move(version);
        o.apps.clear();
        for (int i = 0; i < count; ++i) o.apps.push_back({appId(i), "App " + std::to_string(i)});
        o.frontApp.clear();
        return o;
    }
    static std::string appId(int i) { return "com.example.app" + std::to_string(i); }

    static UIView* view(std::string_view name) { return rt::cast<UIView>(field(name)); }
    static UIWindow* window() { return rt::cast<UIWindow>(field("_window")); }
    static UIScrollView* column() { return rt::cast<UIScrollView>(field("_iconScrollView")); }
    static UIScrollView* pane() { return rt::cast<UIScrollView>(field("_controlsScrollView")); }
    static NSArray* icons() { return rt::cast<NSArray>(field("_icons")); }
    static size_t iconCount() { return icons() ? icons()->count() : 0; }
    static UIView* icon(size_t i) { return rt::cast<UIView>(icons()->objectAtIndex(i)); }

    // The display name of the app an icon view shows.
    static std::string nameOf(rt::Object* iconView) {
        rt::Object* icon = rt::send<rt::Object*>(iconView, rt::sel("icon"));
        auto* name = rt::cast<NSString>(rt::send<rt::Object*>(icon, rt::sel("displayName")));
        return name ? name->str() : std::string();
    }
    static std::vector<std::string> columnNames() {
        std::vector<std::string> out;
        for (size_t i = 0; i < iconCount(); ++i) out.push_back(nameOf(icons()->objectAtIndex(i)));
        return out;
    }

    // Moves the clock to `t0 + seconds` (for instants measured from an event at t0).
    static void advanceTo(double t0, double seconds) { platform::advance(t0 + seconds - platform::now()); }

    // The middle of a view on screen, where a finger would touch it.
    static CGPoint middleOnScreen(const UIView* v) {
        CGRect r = v->presentationFrameOnScreen();
        return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
    }

    static std::vector<std::string> details(const std::string& kind) {
        std::vector<std::string> out;
        for (const auto& e : log(kind)) out.push_back(e.detail);
        return out;
    }
};

}  // namespace tandro_test
