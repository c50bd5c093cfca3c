/*
 * Drives a button and a slider in a shown window with simulated fingers and checks which
 * target-action messages a Recorder receives. The ControlTest fixture puts a 75-point button at x
 * 250–325, so a finger at x 280 lands on it and one at x 200 misses it. SliderTest builds on that
 * fixture and adds a 200-point slider wired for value changes. Tests clear target->calls or read
 * it fresh, so each expectation covers only what its own finger produced.
 */
#include "Support.h"

using namespace uikit_test;

namespace {

class ControlTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        window = showWindow();
        target = rt::make<Recorder>();
        button = rt::make<UIButton>(CGRectMake(250, 0, 75, 75));
        window->addSubview(button.get());
    }
    rt::Ref<UIWindow> window;
    rt::Ref<Recorder> target;
    rt::Ref<UIButton> button;
};

// Each case builds a fresh button, so wiring from earlier cases adds no messages, and down is
// wired in every case. Mask bit 64 wires upInside and bit 128 wires upOutside. When both bits
// (192) are set, the target's wiring for them is removed with a null action and off is wired for
// the whole mask instead.
TEST_F(ControlTest, EventMasksSelectWhichActionsAFingerFires) {
    struct Case {
        const char* name;
        unsigned mask;
        std::function<void()> finger;
        std::vector<std::string> expected;
    } cases[] = {
        {"touch down on press", 1, [] { uikit::touch::press({280, 30}); }, {"down"}},
        {"up inside on a tap", 64, [] { uikit::touch::tap({280, 30}); }, {"down", "upInside"}},
        {"up inside not on a release outside", 64, [] {
             uikit::touch::press({280, 30});
             uikit::touch::release(false);
         }, {"down"}},
        {"up outside on a release outside", 128, [] {
             uikit::touch::press({280, 30});
             uikit::touch::release(false);
         }, {"down", "upOutside"}},
        {"192 on a release inside", 192, [] {
             uikit::touch::press({280, 30});
             uikit::touch::release(true);
         }, {"down", "off"}},
        {"192 on a release outside", 192, [] {
             uikit::touch::press({280, 30});
             uikit::touch::release(false);
         }, {"down", "off"}},
        {"cancel sends neither up event", 192 | 256, [] {
             uikit::touch::press({280, 30});
             uikit::touch::cancel();
         }, {"down", "off"}},
        {"a tap beside the control reaches nothing", 0xFFFF, [] { uikit::touch::tap({200, 30}); }, {}},
    };
    rt::SEL down = Recorder::listen("down");
    rt::SEL upInside = Recorder::listen("upInside");
    rt::SEL upOutside = Recorder::listen("upOutside:");
    rt::SEL off = Recorder::listen("off");
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        target->calls.clear();
        auto b = rt::make<UIButton>(CGRectMake(250, 0, 75, 75));
        button->removeFromSuperview();
        button = b;
        window->addSubview(b.get());
        b->addTargetActionForControlEvents(target.get(), down, UIControlEventTouchDown);
        if (c.mask & 64) b->addTargetActionForControlEvents(target.get(), upInside, c.mask & 64);
        if (c.mask & 128) b->addTargetActionForControlEvents(target.get(), upOutside, c.mask & 128);
        // In the 192 cases off answers but neither upInside nor upOutside does, which shows that a
        // null action removes every earlier action of this target for those events.
        if ((c.mask & 192) == 192) b->removeTargetActionForControlEvents(target.get(), nullptr, 192);
        if ((c.mask & 192) == 192) b->addTargetActionForControlEvents(target.get(), off, c.mask);
        c.finger();
        std::vector<std::string> got = target->selectors();
        // The listened selector ends in a colon, so the expected names are rewritten to match what
        // the Recorder stores.
        EXPECT_EQ(got, [&] {
            auto e = c.expected;
            for (auto& s : e)
                if (s == "upOutside") s = "upOutside:";
            return e;
        }());
        uikit::touch::cancel();  // lifts a finger left down
        EXPECT_FALSE(b->isHighlighted());
        EXPECT_FALSE(b->isTracking());
    }
}

// The colon selector is sent with the button as sender. targetActions lists wirings in the order
// they were added, each with its target, selector and event mask.
TEST_F(ControlTest, ActionsWithAColonReceiveTheControlAndWiringIsListed) {
    rt::SEL withSender = Recorder::listen("toggled:");
    rt::SEL plain = Recorder::listen("toggleLock");
    button->addTargetActionForControlEvents(target.get(), withSender, UIControlEventTouchUpInside);
    button->addTargetActionForControlEvents(target.get(), plain, UIControlEventTouchUpInside);
    uikit::touch::tap({280, 30});
    ASSERT_EQ(target->calls.size(), 2u);
    EXPECT_EQ(target->calls[0].sender, button.get());
    EXPECT_EQ(target->calls[1].selector, "toggleLock");
    const auto& wiring = button->targetActions();
    ASSERT_EQ(wiring.size(), 2u);
    EXPECT_EQ(wiring[0].target, target.get());
    EXPECT_EQ(wiring[0].action->name, "toggled:");
    EXPECT_EQ(wiring[0].events, unsigned(UIControlEventTouchUpInside));
}

// The current background image follows isHighlighted: a press switches it to the highlighted image
// and release(true) switches it back to the normal one.
TEST_F(ControlTest, HighlightLastsWhileTheFingerIsDownAndPicksTheStateImage) {
    auto normal = rt::make<UIImage>(1, 1, std::vector<uint32_t>{0xFF000000u}, 1, "/normal.png");
    auto lit = rt::make<UIImage>(1, 1, std::vector<uint32_t>{0xFFFFFFFFu}, 1, "/lit.png");
    button->setBackgroundImageForState(normal.get(), UIControlStateNormal);
    EXPECT_EQ(button->backgroundImageForState(UIControlStateHighlighted), normal.get());  // falls back
    button->setBackgroundImageForState(lit.get(), UIControlStateHighlighted);
    uikit::touch::press({280, 30});
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->currentBackgroundImage(), lit.get());
    uikit::touch::release(true);
    EXPECT_EQ(button->currentBackgroundImage(), normal.get());
}

TEST_F(ControlTest, TheActionMayReleaseTheControl) {
    // The owner's action drops the last reference to the button that sent it.
    struct Owner : rt::Object {
        rt::Ref<UIButton> button;
    };
    // The class is created at run time so drop can be added as a method the action send finds.
    // makeAs builds an Owner whose class is cls.
    rt::Class* cls = rt::Class::create("ButtonOwnerForTest", rt::Object::classObject(), nullptr);
    auto owner = rt::makeAs<Owner>(cls);
    owner->button = button;
    // The unary plus turns the captureless lambda into a plain function pointer. Leaving the
    // window and clearing the field drop the references the test set up, so the button dies inside
    // its own action.
    rt::addMethod(cls, "drop", +[](rt::Object* self, rt::SEL) {
        auto* o = static_cast<Owner*>(self);
        if (o->button) o->button->removeFromSuperview();
        o->button = nullptr;
    });
    button->addTargetActionForControlEvents(owner.get(), rt::sel("drop"), UIControlEventTouchUpInside);
    button->addTargetActionForControlEvents(target.get(), Recorder::listen("after"), UIControlEventTouchUpInside);
    // This is counted while the button is still alive, so the last check expects exactly one fewer
    // once drop has run.
    auto before = rt::liveInstancesOfKind(UIButton::classObject());
    button = nullptr;
    uikit::touch::tap({280, 30});
    EXPECT_EQ(owner->button, nullptr);
    EXPECT_EQ(target->count("after"), 1u);  // the sends already under way still go out
    EXPECT_EQ(rt::liveInstancesOfKind(UIButton::classObject()), before - 1);
}

// The slider spans x 20–220 with a range of 0–1, and its value changes reach the shared recorder
// as brightnessSliderChanged:.
class SliderTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        slider = rt::make<UISlider>(CGRectMake(20, 400, 200, 23));
        window->addSubview(slider.get());
        slider->addTargetActionForControlEvents(target.get(), Recorder::listen("brightnessSliderChanged:"),
                                                UIControlEventValueChanged);
    }
    std::vector<float> values;
    rt::Ref<UISlider> slider;
};

TEST_F(SliderTest, DraggingReportsEveryValueOnTheWay) {
    slider->setValueAnimated(0.1f, NO);
    EXPECT_TRUE(target->calls.empty());  // setting the value in code is not a user change
    uikit::touch::down({{40, 410}});
    for (int x : {60, 100, 100, 180, 260}) {
        platform::advance(0.02);
        uikit::touch::move({{double(x), 410}});
        values.push_back(slider->value());
    }
    uikit::touch::up({{260, 410}});
    EXPECT_EQ(values, (std::vector<float>{0.2f, 0.4f, 0.4f, 0.8f, 1.0f}));
    // One event per change of value: the repeated position and the clamped end add none.
    EXPECT_EQ(target->count("brightnessSliderChanged:"), 4u);
    EXPECT_EQ(target->calls.back().sender, slider.get());
}

// The helper splits 100 points over 0.5 seconds into 5 steps of 20 points, 0.1 of value each, so a
// continuous slider reports 5 changes. With continuous off, the same drag back to 0 reports only
// once.
TEST_F(SliderTest, DragHelperMovesInStepsAndANonContinuousSliderReportsOnce) {
    uikit::touch::drag({20, 410}, 100, 0, 0.5, 5);
    EXPECT_NEAR(slider->value(), 0.5f, 1e-6);
    EXPECT_EQ(target->count("brightnessSliderChanged:"), 5u);
    EXPECT_NEAR(platform::now(), 0.5, 1e-9);

    target->calls.clear();
    slider->setContinuous(NO);
    uikit::touch::drag({120, 410}, -100, 0, 0.5, 5);
    EXPECT_NEAR(slider->value(), 0.0f, 1e-6);
    EXPECT_EQ(target->count("brightnessSliderChanged:"), 1u);
}

// Raising the minimum above both the value and the maximum lifts both to 10, which keeps minimum ≤
// value ≤ maximum.
TEST_F(SliderTest, ValueStaysWithinItsRange) {
    EXPECT_EQ(slider->minimumValue(), 0);
    EXPECT_EQ(slider->maximumValue(), 1);
    slider->setValueAnimated(1.7f, YES);
    EXPECT_EQ(slider->value(), 1.0f);
    slider->setValue(-3);
    EXPECT_EQ(slider->value(), 0.0f);
    slider->setMinimumValue(10);
    EXPECT_EQ(slider->value(), 10.0f);
    EXPECT_EQ(slider->maximumValue(), 10.0f);
}

TEST_F(SliderTest, StateImagesFallBackToNormal) {
    auto thumb = rt::make<UIImage>(1, 1, std::vector<uint32_t>{0xFF000000u}, 1, "/thumb.png");
    slider->setThumbImageForState(thumb.get(), UIControlStateNormal);
    EXPECT_EQ(slider->thumbImageForState(UIControlStateNormal), thumb.get());
    EXPECT_EQ(slider->thumbImageForState(UIControlStateHighlighted), thumb.get());
    EXPECT_EQ(slider->minimumTrackImageForState(UIControlStateNormal), nullptr);
    slider->setMaximumTrackImageForState(thumb.get(), UIControlStateNormal);
    // Setting a null image for the normal state clears it instead of keeping the earlier one.
    slider->setMaximumTrackImageForState(nullptr, UIControlStateNormal);
    EXPECT_EQ(slider->maximumTrackImageForState(UIControlStateNormal), nullptr);
}

}  // namespace
