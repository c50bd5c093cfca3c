// What a touch holds and what becomes of it when the screen changes under the finger: the view a
// finger rests on, and the controls around it, live until the finger lifts whatever the code the
// touch sets off lets go of; a view or a gesture that leaves the screen under the finger is
// cancelled, never triggered.

#include "Support.h"

using namespace uikit_test;

namespace {

int64_t liveButtons() { return rt::liveInstancesOfKind(UIButton::classObject()); }
int64_t liveControls() { return rt::liveInstancesOfKind(UIControl::classObject()); }

class TouchLifetimeTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        window = showWindow();
        target = rt::make<Recorder>();
        down = Recorder::listen("down");
        upInside = Recorder::listen("upInside");
        upOutside = Recorder::listen("upOutside");
        cancelled = Recorder::listen("cancelled");
    }
    // A button at (100, 100, 80, 80) in `parent`, reporting its touch events (not the drags) to
    // the recorder.
    rt::Ref<UIButton> addButton(UIView* parent) {
        auto b = rt::make<UIButton>(CGRectMake(100, 100, 80, 80));
        b->addTargetActionForControlEvents(target.get(), down, UIControlEventTouchDown);
        b->addTargetActionForControlEvents(target.get(), upInside, UIControlEventTouchUpInside);
        b->addTargetActionForControlEvents(target.get(), upOutside, UIControlEventTouchUpOutside);
        b->addTargetActionForControlEvents(target.get(), cancelled, UIControlEventTouchCancel);
        parent->addSubview(b.get());
        return b;
    }

    rt::Ref<UIWindow> window;
    rt::Ref<Recorder> target;
    rt::SEL down = nullptr, upInside = nullptr, upOutside = nullptr, cancelled = nullptr;
};

// ---- Controls that leave the screen under the finger ----

TEST_F(TouchLifetimeTest, AControlTakenOffScreenMidTouchIsHeldToLiftOffAndCancelled) {
    struct Scene {
        rt::Ref<UIWindow>& window;
        rt::Ref<UIView>& container;
        rt::Ref<UIButton>& button;
    };
    struct Case {
        const char* name;
        std::function<void(Scene&)> takeAway;
        bool releasedByAll;  // no one but the touch holds the button afterwards
    };
    const Case cases[] = {
        {"removed from its window by its owner, who lets go of it",
         [](Scene& s) {
             s.button->removeFromSuperview();
             s.button = nullptr;
         },
         true},
        {"its container released",
         [](Scene& s) {
             s.container->removeFromSuperview();
             s.container = nullptr;
             s.button = nullptr;
         },
         true},
        {"its window released",
         [](Scene& s) {
             s.window = nullptr;
             s.container = nullptr;
             s.button = nullptr;
         },
         true},
        {"its window hidden", [](Scene& s) { s.window->setHidden(YES); }, false},
    };
    for (const Case& c : cases) {
        for (bool movesAfter : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (movesAfter ? ", then the finger moves" : ", then it lifts"));
            window = showWindow();
            auto container = rt::make<UIView>(CGRectMake(0, 0, 320, 480));
            window->addSubview(container.get());
            rt::Ref<UIButton> button = addButton(container.get());
            target->calls.clear();
            const int64_t before = liveButtons();

            uikit::touch::press({140, 140});
            ASSERT_TRUE(button->isTracking());
            UIButton* touched = button.get();
            Scene scene{window, container, button};
            c.takeAway(scene);
            EXPECT_EQ(liveButtons(), before) << "the touch holds the button it landed on";
            if (movesAfter) {
                uikit::touch::move({{145, 150}});
                EXPECT_FALSE(touched->isTracking());
                EXPECT_FALSE(touched->isHighlighted());
            }
            uikit::touch::release(true);

            EXPECT_EQ(target->selectors(), (std::vector<std::string>{"down", "cancelled"}));
            EXPECT_FALSE(uikit::touch::isTouching());
            EXPECT_EQ(liveButtons(), before - (c.releasedByAll ? 1 : 0)) << "the lift-off lets go of it";
        }
    }
}

// The shape of the media controls: the button's target is the view that owns it, the only
// reference to the owner goes while the finger rests on the button (a closing animation's
// completion), and the owner does not take itself off the button's targets. The lift-off, from a
// button no longer on screen, must not reach it.
TEST_F(TouchLifetimeTest, AControlWhoseOwnerAndTargetGoesMidTouchSendsItNothing) {
    struct Owner : UIView {
        rt::Ref<UIButton> button;
        static int& pressed() {
            static int n = 0;
            return n;
        }
    };
    rt::Class* cls = rt::Class::create("ButtonOwningViewForTest", UIView::classObject(), nullptr);
    rt::addMethod(cls, "pressed:", +[](rt::Object* self, rt::SEL, rt::Object*) {
        auto* owner = static_cast<Owner*>(self);
        if (owner->button) ++Owner::pressed();
    });
    Owner::pressed() = 0;
    const int64_t ownersBefore = cls->liveInstances();
    const int64_t buttonsBefore = liveButtons();

    auto owner = rt::makeAs<Owner>(cls);
    owner->setFrame(CGRectMake(0, 0, 320, 480));
    window->addSubview(owner.get());
    owner->button = addButton(owner.get());
    owner->button->addTargetActionForControlEvents(owner.get(), rt::sel("pressed:"),
                                                   UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
    platform::schedule(0.15, [&owner] {
        owner->removeFromSuperview();
        owner = nullptr;
    });

    uikit::touch::drag({140, 140}, 0, -100, 0.3);

    EXPECT_EQ(cls->liveInstances(), ownersBefore) << "the owner went when it was let go of";
    EXPECT_EQ(Owner::pressed(), 0);
    EXPECT_EQ(target->selectors(), (std::vector<std::string>{"down", "cancelled"}));
    EXPECT_EQ(liveButtons(), buttonsBefore);
}

TEST_F(TouchLifetimeTest, EveryFingerHoldsItsViewAndTheControlsAroundItUntilTheTouchEnds) {
    for (bool lifted : {true, false}) {
        SCOPED_TRACE(lifted ? "lifted" : "cancelled");
        const int64_t controlsBefore = liveControls();
        // The first finger lands on a plain view inside a control, the second on a button.
        auto outer = rt::make<UIControl>(CGRectMake(10, 10, 120, 120));
        auto inner = rt::make<UIView>(CGRectMake(10, 10, 60, 60));
        outer->addSubview(inner.get());
        window->addSubview(outer.get());
        auto right = addButton(window.get());
        UIView* innerRaw = inner.get();
        const int64_t viewsWhileDown = rt::liveInstancesOfKind(UIView::classObject());

        uikit::touch::down({{40, 40}, {140, 140}});
        EXPECT_EQ(uikit::touch::touchedView(), innerRaw);
        outer->removeFromSuperview();
        right->removeFromSuperview();
        outer = nullptr;
        inner = nullptr;
        right = nullptr;
        EXPECT_EQ(liveControls(), controlsBefore + 2);
        EXPECT_EQ(rt::liveInstancesOfKind(UIView::classObject()), viewsWhileDown);

        if (lifted) uikit::touch::up({{40, 40}, {140, 140}});
        else uikit::touch::cancel();
        EXPECT_EQ(liveControls(), controlsBefore);
        EXPECT_EQ(rt::liveInstancesOfKind(UIView::classObject()), viewsWhileDown - 3);
    }
}

TEST_F(TouchLifetimeTest, ANewProcessLetsGoOfWhatAnUnfinishedTouchHeld) {
    const int64_t before = liveButtons();
    auto button = addButton(window.get());
    uikit::touch::press({140, 140});
    button->removeFromSuperview();
    button = nullptr;
    EXPECT_EQ(liveButtons(), before + 1);
    platform::resetProcess();
    EXPECT_EQ(liveButtons(), before);
    EXPECT_FALSE(uikit::touch::isTouching());
}

// ---- Gestures on views that leave the screen under the finger ----

TEST_F(TouchLifetimeTest, AGestureWhoseViewLeavesTheScreenMidTouchIsCancelled) {
    rt::SEL action = Recorder::listen("gesture:");
    struct Case {
        const char* name;
        std::function<rt::Ref<UIGestureRecognizer>()> make;
        double heldBeforeLeaving, heldAfter;
        std::vector<int> states;  // the states reported to the target
    };
    const Case cases[] = {
        // A tap lifted after its view went never recognizes.
        {"tap", [&] { return rt::Ref<UIGestureRecognizer>(rt::make<UITapGestureRecognizer>(target.get(), action)); },
         0.02, 0.02, {}},
        // A hold whose view went before the half second is up never begins.
        {"hold not yet begun",
         [&] { return rt::Ref<UIGestureRecognizer>(rt::make<UILongPressGestureRecognizer>(target.get(), action)); },
         0.2, 0.6, {}},
        // One already begun hears that it was cancelled, not that it ended.
        {"hold begun",
         [&] { return rt::Ref<UIGestureRecognizer>(rt::make<UILongPressGestureRecognizer>(target.get(), action)); },
         0.6, 0.2, {int(UIGestureRecognizerState::Began), int(UIGestureRecognizerState::Cancelled)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->calls.clear();
        auto view = rt::make<UIView>(CGRectMake(0, 0, 200, 200));
        window->addSubview(view.get());
        auto recognizer = c.make();
        view->addGestureRecognizer(recognizer.get());

        uikit::touch::press({50, 50});
        platform::advance(c.heldBeforeLeaving);
        view->removeFromSuperview();
        platform::advance(c.heldAfter);
        uikit::touch::release(true);

        std::vector<int> states;
        for (const auto& call : target->calls) states.push_back(call.state);
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(recognizer->state(), UIGestureRecognizerState::Possible) << "ready for the next touch";
    }
}

// ---- Callbacks that let go of their caller ----

// The first action of an event closes what owns the second target; the closing takes that target
// off the control, and the send already under way must not reach it.
TEST_F(TouchLifetimeTest, ATargetTakenOffByAnEarlierActionOfTheSameEventIsNotSentTo) {
    struct Watcher : rt::Object {
        UIButton* button = nullptr;
        ~Watcher() override {
            if (button) button->removeTargetActionForControlEvents(this, nullptr, UIControlEventAllEvents);
        }
        static int& heard() {
            static int n = 0;
            return n;
        }
    };
    struct Closer : rt::Object {
        rt::Ref<Watcher> watcher;
    };
    rt::Class* watcherClass = rt::Class::create("WatcherForTest", rt::Object::classObject(), nullptr);
    rt::Class* closerClass = rt::Class::create("CloserForTest", rt::Object::classObject(), nullptr);
    rt::addMethod(watcherClass, "heard", +[](rt::Object*, rt::SEL) { ++Watcher::heard(); });
    rt::addMethod(closerClass, "close", +[](rt::Object* self, rt::SEL) { static_cast<Closer*>(self)->watcher = nullptr; });
    Watcher::heard() = 0;

    auto button = addButton(window.get());
    auto closer = rt::makeAs<Closer>(closerClass);
    closer->watcher = rt::makeAs<Watcher>(watcherClass);
    closer->watcher->button = button.get();
    button->addTargetActionForControlEvents(closer.get(), rt::sel("close"), UIControlEventTouchUpInside);
    button->addTargetActionForControlEvents(closer->watcher.get(), rt::sel("heard"), UIControlEventTouchUpInside);

    uikit::touch::tap({140, 140});
    EXPECT_EQ(closer->watcher, nullptr);
    EXPECT_EQ(watcherClass->liveInstances(), 0);
    EXPECT_EQ(Watcher::heard(), 0);
    EXPECT_EQ(target->count("upInside"), 1u) << "the targets still registered all hear it";
}

// The same for a gesture: its first action closes the view it is on, which was its second
// target.
TEST_F(TouchLifetimeTest, AGestureWhoseViewGoesInItsFirstActionSendsNoMore) {
    struct Panel : UIView {
        static int& heard() {
            static int n = 0;
            return n;
        }
    };
    struct Closer : rt::Object {
        rt::Ref<UIView> panel;
    };
    rt::Class* panelClass = rt::Class::create("GesturePanelForTest", UIView::classObject(), nullptr);
    rt::Class* closerClass = rt::Class::create("GestureCloserForTest", rt::Object::classObject(), nullptr);
    rt::addMethod(panelClass, "heard:", +[](rt::Object*, rt::SEL, rt::Object*) { ++Panel::heard(); });
    rt::addMethod(closerClass, "close:", +[](rt::Object* self, rt::SEL, rt::Object*) {
        auto* closer = static_cast<Closer*>(self);
        if (closer->panel) closer->panel->removeFromSuperview();
        closer->panel = nullptr;
    });
    Panel::heard() = 0;

    auto closer = rt::makeAs<Closer>(closerClass);
    closer->panel = rt::makeAs<Panel>(panelClass);
    closer->panel->setFrame(CGRectMake(0, 0, 200, 200));
    window->addSubview(closer->panel.get());
    // The finger lands on a view inside the panel, which the touch holds; the panel it does not.
    auto inside = rt::make<UIView>(CGRectMake(20, 20, 100, 100));
    closer->panel->addSubview(inside.get());
    auto tap = rt::make<UITapGestureRecognizer>(closer.get(), rt::sel("close:"));
    tap->addTargetAction(closer->panel.get(), rt::sel("heard:"));
    closer->panel->addGestureRecognizer(tap.get());

    uikit::touch::tap({50, 50});
    EXPECT_EQ(closer->panel, nullptr);
    EXPECT_EQ(panelClass->liveInstances(), 0);
    EXPECT_EQ(Panel::heard(), 0);
    EXPECT_EQ(tap->view(), nullptr);
}

}  // namespace
