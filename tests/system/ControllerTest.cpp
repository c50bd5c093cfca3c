// The controller as SpringBoard and Activator meet it: one shared instance registered under
// "rv.tandro", the listener callbacks' decisions in every panel state, the dismissal decision, and
// what the teardown leaves behind.

#include "support/SystemFixture.h"

#include "foundation/Foundation.h"
#include "platform/EventLog.h"
#include "uikit/UIKit.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <typeinfo>

namespace {

using tandro_test::PanelState;
using tandro_test::SystemFixture;

enum class Start { Closed, Opening, Open, Closing };

const char* startName(Start s) {
    switch (s) {
        case Start::Closed: return "Closed";
        case Start::Opening: return "Opening";
        case Start::Open: return "Open";
        case Start::Closing: return "Closing";
    }
    return "?";
}

class ControllerTest : public SystemFixture {
protected:
    static void enter(Start s) {
        switch (s) {
            case Start::Closed: break;
            case Start::Opening: gesture(); break;
            case Start::Open: openAndSettle(); break;
            case Start::Closing:
                openAndSettle();
                send<BOOL>("dismissWithAnimation:", BOOL{YES});
                break;
        }
        ASSERT_EQ(panelState(), s == Start::Closed ? PanelState::Closed
                                : s == Start::Open ? PanelState::Open
                                                   : PanelState::Animating);
    }
    static BOOL dismiss(BOOL animated) { return send<BOOL>("dismissWithAnimation:", animated); }
};

TEST_F(ControllerTest, LoadRegistersOneSharedControllerOnce) {
    boot();
    rt::Object* c = controller();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, controller());
    EXPECT_EQ(rt::liveInstancesOfKind(controllerClass()), 1);
    EXPECT_EQ(controllerClass()->superclass(), rt::Object::classObject());

    EXPECT_EQ(activator()->registrationCount(tandro_test::kListener), 1);
    EXPECT_EQ(activator()->listenerForName(tandro_test::kListener), c);
    EXPECT_EQ(panelState(), PanelState::Closed);
    EXPECT_EQ(iconsPerPage(), 0u);
    EXPECT_EQ(field("_flashSession"), nullptr);
}

// The creation lock is given up on the way out: another thread asking afterwards gets the same
// controller instead of waiting forever on a lock the first caller kept.
TEST_F(ControllerTest, SharedInstanceLeavesItsLockFree) {
    boot();
    rt::Object* mine = controller();
    auto other = std::async(std::launch::async, [] { return controller(); });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(other.get(), mine);
}

// SpringBoard, the simulator and Activator reach the controller only by these names and shapes; a
// send of another shape silently does nothing, so a drifted registration would go unnoticed.
TEST_F(ControllerTest, EveryOperationAndFieldIsReachableByName) {
    boot();
    rt::Class* cls = controllerClass();
    ASSERT_NE(cls, nullptr);
    using Obj = rt::Object*;
    const std::pair<const char*, const std::type_info*> instance[] = {
        {"isOpen", &typeid(BOOL())},
        {"setOpen:", &typeid(void(BOOL))},
        {"nowPlayingLabel", &typeid(Obj())},
        {"nowPlayingAlbumView", &typeid(Obj())},
        {"activator:receiveEvent:", &typeid(void(Obj, Obj))},
        {"activator:receiveDeactivateEvent:", &typeid(void(Obj, Obj))},
        {"activator:abortEvent:", &typeid(void(Obj, Obj))},
        {"activator:otherListenerDidHandleEvent:", &typeid(void(Obj, Obj))},
        {"dismissWithAnimation:", &typeid(BOOL(BOOL))},
        {"doubleTapBackground", &typeid(void())},
        {"layoutSubviews", &typeid(void())},
        {"killApp:", &typeid(void(Obj))},
        {"killAllApps", &typeid(void())},
        {"flashOn", &typeid(void())},
        {"flashOff", &typeid(void())},
        {"toggleLock", &typeid(void())},
        {"brightnessSliderChanged:", &typeid(void(Obj))},
        {"launchNowPlayingApp", &typeid(void())},
        {"scrollViewDidEndDecelerating:", &typeid(void(Obj))},
    };
    for (const auto& [selector, shape] : instance) {
        SCOPED_TRACE(selector);
        rt::Method m = cls->lookup(rt::sel(selector));
        ASSERT_NE(m.imp, nullptr);
        EXPECT_TRUE(*m.signature == *shape);
    }
    const std::pair<const char*, const std::type_info*> classMethods[] = {
        {"sharedInstance", &typeid(Obj())},
        {"load", &typeid(void())},
        {"numberOfIconsPerPage:", &typeid(unsigned(int))},
    };
    for (const auto& [selector, shape] : classMethods) {
        SCOPED_TRACE(selector);
        rt::Method m = cls->lookupClassMethod(rt::sel(selector));
        ASSERT_NE(m.imp, nullptr);
        EXPECT_TRUE(*m.signature == *shape);
    }

    std::vector<std::string> names;
    for (const rt::Ivar& iv : cls->ivars()) names.push_back(iv.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "_window", "_icons", "_iconScrollView", "_iconsPerPage", "_controlsScrollView",
                         "_volumeSlider", "_brightnessSlider", "_volumeImage", "_brightnessImage", "_flashButton",
                         "_flashSession", "_lockButton", "_dateView", "_nowPlayingAlbumView", "_mediaControlsView",
                         "_nowPlayingLabel", "animating", "open"}));
    EXPECT_EQ(rt::findIvar(controller(), "_noSuchField"), nullptr);
}

TEST_F(ControllerTest, ListenerCallbacksDecideByPanelState) {
    enum Callback { Receive, Deactivate, Abort, Other };
    struct Case {
        Start start;
        Callback callback;
        bool handled;
        PanelState after;    // at once
        PanelState settled;  // once every animation has ended
    };
    using P = PanelState;
    const Case cases[] = {
        {Start::Closed, Receive, true, P::Animating, P::Open},
        {Start::Opening, Receive, true, P::Animating, P::Open},
        {Start::Open, Receive, true, P::Animating, P::Closed},
        {Start::Closing, Receive, true, P::Animating, P::Closed},
        {Start::Closed, Deactivate, false, P::Closed, P::Closed},
        {Start::Opening, Deactivate, true, P::Animating, P::Open},
        {Start::Open, Deactivate, true, P::Animating, P::Closed},
        {Start::Closing, Deactivate, true, P::Animating, P::Closed},
        {Start::Closed, Abort, false, P::Closed, P::Closed},
        {Start::Opening, Abort, false, P::Animating, P::Open},
        {Start::Open, Abort, false, P::Animating, P::Closed},
        {Start::Closing, Abort, false, P::Animating, P::Closed},
        {Start::Closed, Other, false, P::Closed, P::Closed},
        {Start::Opening, Other, false, P::Animating, P::Open},
        {Start::Open, Other, false, P::Animating, P::Closed},
        {Start::Closing, Other, false, P::Animating, P::Closed},
    };
    const char* callbackNames[] = {"receive", "deactivate", "abort", "other listener"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(startName(c.start)) + " + " + callbackNames[c.callback]);
        boot();
        enter(c.start);
        rt::Object* windowBefore = field("_window");

        rt::Ref<LAEvent> event;
        switch (c.callback) {
            case Receive: event = gesture(); break;
            case Deactivate: event = deactivate(); break;
            case Abort: event = abortEvent(); break;
            case Other: event = otherListenerHandled(); break;
        }
        ASSERT_TRUE(event);
        EXPECT_EQ(event->isHandled() == YES, c.handled);
        EXPECT_EQ(panelState(), c.after);
        // A panel that existed is the one that is still there: nothing is rebuilt over it.
        if (windowBefore) {
            EXPECT_EQ(field("_window"), windowBefore);
        }
        settle();
        EXPECT_EQ(panelState(), c.settled);
    }
}

TEST_F(ControllerTest, DismissalDecision) {
    struct Case {
        BOOL animated;
        Start start;
        BOOL result;
        PanelState after;
    };
    using P = PanelState;
    const Case cases[] = {
        {YES, Start::Closed, NO, P::Closed},   {YES, Start::Opening, NO, P::Animating},
        {YES, Start::Open, YES, P::Animating}, {YES, Start::Closing, NO, P::Animating},
        {NO, Start::Closed, YES, P::Closed},   {NO, Start::Opening, YES, P::Closed},
        {NO, Start::Open, YES, P::Closed},     {NO, Start::Closing, YES, P::Closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(startName(c.start)) + (c.animated ? " animated" : " at once"));
        boot();
        enter(c.start);
        size_t resumes = count("app.resume");
        EXPECT_EQ(dismiss(c.animated), c.result);
        EXPECT_EQ(panelState(), c.after);
        if (!c.animated) {
            // The front app is resumed even when there was no panel to take the screen from it.
            auto log = platform::eventsOfKind("app.resume");
            ASSERT_EQ(log.size(), resumes + 1);
            EXPECT_EQ(log.back().detail, "com.apple.mobilesafari reason 2");
        }
        // Whatever was interrupted, the animations that complete later leave a closed panel closed.
        settle();
        if (c.after == P::Closed) {
            EXPECT_EQ(panelState(), P::Closed);
        }
    }
}

TEST_F(ControllerTest, AnimatedDismissalLooksAtTheWindowNotTheFlag) {
    boot();
    send("setOpen:", BOOL{YES});
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(dismiss(YES), NO);
    EXPECT_TRUE(isOpen());
    // The event's decision does not read the flag either: with no window and no animation it opens.
    EXPECT_TRUE(gesture()->isHandled());
    EXPECT_NE(field("_window"), nullptr);
}

TEST_F(ControllerTest, TeardownReleasesTheViewsAndKeepsPageSizeAndTorch) {
    auto o = defaultOptions();
    o.profile = "iPhone 4S";  // has a torch
    boot(o);
    openAndSettle();
    ASSERT_EQ(panelState(), PanelState::Open);
    send("flashOn");
    rt::Ref<rt::Object> session = field("_flashSession");
    ASSERT_TRUE(session);
    std::optional<unsigned> perPage = iconsPerPage();
    ASSERT_TRUE(perPage);
    EXPECT_GT(*perPage, 0u);

    // The window is held by the controller alone (the screen holds windows weakly).
    rt::Ref<rt::Object> window = field("_window");
    ASSERT_TRUE(window);
    uint32_t windowRefs = window->retainCount();

    clearLog();
    EXPECT_EQ(dismiss(NO), YES);
    for (const std::string& name : viewFields()) EXPECT_EQ(field(name), nullptr) << name;
    EXPECT_EQ(window->retainCount(), windowRefs - 1);
    EXPECT_EQ(iconsPerPage(), perPage);
    EXPECT_EQ(field("_flashSession"), session.get());
    EXPECT_EQ(panelState(), PanelState::Closed);
    EXPECT_EQ(count("app.resume"), 1u);
    EXPECT_EQ(count("torch.mode"), 0u);

    // A second teardown has nothing left to release, and still resumes the front app.
    int64_t live = rt::liveObjects();
    EXPECT_EQ(dismiss(NO), YES);
    EXPECT_EQ(rt::liveObjects(), live);
    EXPECT_EQ(count("app.resume"), 2u);
}

// A view that, as it goes, looks at the controller and asks it to go away at once: what SpringBoard
// code reached from a view's teardown may well do.
class ReenteringView : public UIView {
public:
    explicit ReenteringView(std::vector<std::string>* seen) : seen_(seen) {}
    ~ReenteringView() override {
        seen_->push_back(SystemFixture::field("_window") ? "window still held" : "window gone");
        SystemFixture::send<BOOL>("dismissWithAnimation:", BOOL{NO});
    }

private:
    std::vector<std::string>* seen_;
};

TEST_F(ControllerTest, TeardownReenteredFromAViewsReleaseReleasesEverythingOnce) {
    boot();
    openAndSettle();
    std::vector<std::string> seen;
    {
        rt::Ref<ReenteringView> view = rt::make<ReenteringView>(&seen);
        auto* window = rt::cast<UIWindow>(field("_window"));
        ASSERT_NE(window, nullptr);
        window->addSubview(view.get());
    }
    clearLog();
    EXPECT_EQ(dismiss(NO), YES);
    EXPECT_EQ(seen, std::vector<std::string>{"window gone"});
    for (const std::string& name : viewFields()) EXPECT_EQ(field(name), nullptr) << name;
    EXPECT_EQ(panelState(), PanelState::Closed);
    EXPECT_EQ(count("app.resume"), 2u);  // the inner teardown and the outer one
}

// Attached to one of the panel's objects, reports when that object goes.
class ReleaseProbe : public UIView {
public:
    using Report = std::function<void(const std::string& owner)>;
    ReleaseProbe(std::string owner, Report report) : owner_(std::move(owner)), report_(std::move(report)) {}
    ~ReleaseProbe() override { report_(owner_); }

private:
    std::string owner_;
    Report report_;
};

// Besides the controller, the window holds the pane, the sliders, their pictures, the date view and
// the column, and the pane holds the art, the title, the media controls and the buttons. So each
// object goes as the controller gives up its field, except the art and the media controls, which
// the pane holds until it goes itself, right after them in either order of release.
void attachReleaseProbes(const ReleaseProbe::Report& report) {
    for (const std::string& name : SystemFixture::viewFields()) {
        rt::Ref<ReleaseProbe> probe = rt::make<ReleaseProbe>(name, report);
        rt::Object* object = SystemFixture::field(name);
        ASSERT_NE(object, nullptr) << name;
        if (auto* view = rt::cast<UIView>(object)) {
            view->addSubview(probe.get());
        } else if (auto* array = rt::cast<NSMutableArray>(object)) {
            array->addObject(probe.get());
        } else {
            FAIL() << name << " is neither a view nor an array";
        }
    }
}

TEST_F(ControllerTest, TeardownGivesUpThePanelInItsFixedOrder) {
    boot();
    openAndSettle();
    // As each object goes: which fields the controller has already given up.
    std::vector<std::string> gone;
    std::vector<std::vector<std::string>> givenUp;
    ASSERT_NO_FATAL_FAILURE(attachReleaseProbes([&](const std::string& owner) {
        gone.push_back(owner);
        givenUp.emplace_back();
        for (const std::string& name : viewFields())
            if (!field(name)) givenUp.back().push_back(name);
    }));

    EXPECT_EQ(dismiss(NO), YES);
    const std::vector<std::string> order = {
        "_window", "_iconScrollView", "_icons", "_volumeSlider", "_brightnessSlider", "_volumeImage",
        "_brightnessImage", "_dateView", "_nowPlayingAlbumView", "_mediaControlsView", "_controlsScrollView",
        "_flashButton", "_lockButton", "_nowPlayingLabel"};
    EXPECT_EQ(gone, order);
    ASSERT_EQ(givenUp.size(), order.size());
    for (size_t i = 0; i < gone.size(); ++i) {
        const bool inPane = gone[i] == "_nowPlayingAlbumView" || gone[i] == "_mediaControlsView";
        const std::string last = inPane ? "_controlsScrollView" : gone[i];
        EXPECT_EQ(givenUp[i], std::vector<std::string>(order.begin(), std::find(order.begin(), order.end(), last) + 1))
            << gone[i];
    }
}

// The controller's own end (with its process) gives up the same objects, the column's array before
// the column this time.
TEST_F(ControllerTest, DeallocGivesUpThePanelInItsFixedOrder) {
    boot();
    openAndSettle();
    std::vector<std::string> gone;
    // Only the name: the controller is no longer reachable while it goes.
    ASSERT_NO_FATAL_FAILURE(attachReleaseProbes([&gone](const std::string& owner) { gone.push_back(owner); }));
    shutdown();
    EXPECT_EQ(gone, (std::vector<std::string>{
                        "_window", "_icons", "_iconScrollView", "_volumeSlider", "_brightnessSlider", "_volumeImage",
                        "_brightnessImage", "_dateView", "_nowPlayingAlbumView", "_mediaControlsView",
                        "_controlsScrollView", "_flashButton", "_lockButton", "_nowPlayingLabel"}));
}

TEST_F(ControllerTest, OnTheHomeScreenThereIsNoAppToResume) {
    auto o = defaultOptions();
    o.frontApp = "";
    boot(o);
    openAndSettle();
    EXPECT_EQ(count("app.resign"), 0u);
    EXPECT_EQ(dismiss(NO), YES);
    EXPECT_EQ(dismiss(NO), YES);
    EXPECT_EQ(count("app.resume"), 0u);
    EXPECT_EQ(panelState(), PanelState::Closed);
}

TEST_F(ControllerTest, InterruptedClosingIsHarmlessWhenItsCompletionArrives) {
    boot();
    openAndSettle();
    ASSERT_EQ(dismiss(YES), YES);
    clearLog();
    EXPECT_EQ(dismiss(NO), YES);
    EXPECT_EQ(panelState(), PanelState::Closed);
    int64_t live = rt::liveObjects();
    settle();  // the closing animation's completion runs its teardown again
    EXPECT_EQ(panelState(), PanelState::Closed);
    EXPECT_LE(rt::liveObjects(), live);
    EXPECT_EQ(count("app.resume"), 2u);
}

// The controller lives as long as its process: when the device shuts down with a panel open and the
// torch lit, the controller and everything it holds go with the library.
TEST_F(ControllerTest, EndOfProcessTakesTheControllerAndWhatItHolds) {
    boot();
    openAndSettle();
    send("flashOn");
    ASSERT_NE(field("_flashSession"), nullptr);
    ASSERT_EQ(rt::liveInstancesNamed("Tandro"), 1);
    shutdown();
    EXPECT_EQ(rt::liveInstancesNamed("Tandro"), 0);
    EXPECT_EQ(rt::liveInstancesNamed("AVCaptureSession"), 0);
    EXPECT_EQ(rt::liveInstancesNamed("UIWindow"), 0);
    EXPECT_EQ(rt::liveInstancesNamed("UIScrollView"), 0);
}

// Opening and closing again and again leaves nothing behind.
TEST_F(ControllerTest, RepeatedOpeningAndClosingLeaksNothing) {
    boot();
    auto cycle = [] {
        gesture();
        settle();
        gesture();
        settle();
        ASSERT_EQ(panelState(), PanelState::Closed);
    };
    cycle();
    cycle();
    int64_t live = rt::liveObjects();
    for (int i = 0; i < 100; ++i) cycle();
    EXPECT_EQ(rt::liveObjects(), live);
    // And dismissals at once, mid-animation.
    for (int i = 0; i < 50; ++i) {
        gesture();
        advance(0.1 * (i % 5));
        dismiss(NO);
        settle();
    }
    EXPECT_EQ(rt::liveObjects(), live);
}

}  // namespace
