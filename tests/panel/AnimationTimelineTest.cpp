// The opening and closing timelines at the instants they are built on: when each icon starts and
// arrives, when the opening ends and the panel goes, what the controls travel, and what a
// dismissal in the middle of either animation leaves behind.

#include "panel/PanelFixture.h"

namespace {

using tandro_test::PanelState;
using tandro_test::PanelTest;

class AnimationTimelineTest : public PanelTest {
protected:
    static BOOL dismiss(BOOL animated) { return send<BOOL>("dismissWithAnimation:", animated); }

    // Opens, lets the opening end, and returns the instant the closing starts.
    static double openThenDismiss() {
        openAndSettle();
        double t0 = platform::now();
        EXPECT_EQ(dismiss(YES), YES);
        return t0;
    }
};

struct OpeningCase {
    int apps;
    double end;  // seconds from the gesture
};

TEST_F(AnimationTimelineTest, OpeningEndsWhenTheLastFirstPageIconArrives) {
    const OpeningCase cases[] = {
        {0, 0.5},            // no icons: the main animation carries the end
        {1, 0.375},          // before the main animation is over
        {2, 0.487},
        {6, 0.935},          // a full page
        {8, 0.935},          // the stagger stops at the page
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.apps) + " apps");
        boot(withApps(c.apps));
        const double t0 = platform::now();
        gesture();
        EXPECT_EQ(panelState(), PanelState::Animating);
        advanceTo(t0, c.end - 0.0005);
        EXPECT_EQ(panelState(), PanelState::Animating);
        EXPECT_FALSE(pane()->isUserInteractionEnabled());
        advanceTo(t0, c.end + 0.0005);
        EXPECT_EQ(panelState(), PanelState::Open);
        EXPECT_TRUE(pane()->isUserInteractionEnabled());
        EXPECT_EQ(iconCount(), size_t(c.apps));
        if (c.apps > 0) {
            EXPECT_EQ(column()->subviews().size(), size_t(c.apps)) << "later pages not built at the end";
        }
    }
}

TEST_F(AnimationTimelineTest, FirstPageIconsSlideInOneAfterAnother) {
    boot(withApps(6));
    const double t0 = platform::now();
    gesture();
    // Each icon waits one column width (80) to the right until its turn, 0.112 s after the one
    // before, and takes 0.375 s to arrive, easing out.
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(icon(k)->presentationTransform().tx, 80) << k;
    for (size_t k = 1; k < 6; ++k) {
        SCOPED_TRACE(k);
        advanceTo(t0, 0.112 * double(k) - 0.001);
        for (size_t j = k; j < 6; ++j) EXPECT_EQ(icon(j)->presentationTransform().tx, 80) << j;
        const double moving = icon(k - 1)->presentationTransform().tx;
        EXPECT_GT(moving, 0);
        EXPECT_LT(moving, 80 * (1 - 0.111 / 0.375)) << "ease-out runs ahead of a linear slide";
    }
    advanceTo(t0, 0.935 + 0.001);
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(icon(k)->presentationTransform().tx, 0) << k;
}

struct Timing {
    std::string what;
    UIView* view;
    uikit::Property property;
    double duration, delay;
    uikit::Curve curve;
};

struct TimingCase {
    const char* name;
    // Boots, starts the animations and says what each view should now have in flight.
    std::function<std::vector<Timing>()> start;
};

// Every animation the panel issues, by its duration, delay and curve: the opening eases out, the
// closing eases in, and closing apps uses the toolkit's default curve with no delay.
TEST_F(AnimationTimelineTest, EachAnimationRunsOnItsDurationDelayAndCurve) {
    using uikit::Curve;
    using uikit::Property;
    static const char* const controls[] = {"_volumeSlider", "_brightnessSlider", "_volumeImage",
                                           "_brightnessImage", "_dateView", "_controlsScrollView"};
    const TimingCase cases[] = {
        {"opening",
         [this] {
             boot(withApps(5));
             gesture();
             std::vector<Timing> out{{"window", window(), Property::BackgroundColor, 0.5, 0, Curve::EaseOut}};
             for (const char* c : controls) out.push_back({c, view(c), Property::Transform, 0.5, 0, Curve::EaseOut});
             for (size_t i = 0; i < 5; ++i)
                 out.push_back({"icon " + std::to_string(i), icon(i), Property::Transform, 0.375, 0.112 * double(i),
                                Curve::EaseOut});
             return out;
         }},
        {"closing",
         [this] {
             boot(withApps(5));
             openAndSettle();
             dismiss(YES);
             std::vector<Timing> out{{"window", window(), Property::BackgroundColor, 0.5, 0, Curve::EaseIn}};
             for (const char* c : controls) out.push_back({c, view(c), Property::Transform, 0.5, 0, Curve::EaseIn});
             // The lowest icon first.
             for (size_t k = 0; k < 5; ++k)
                 out.push_back({"icon " + std::to_string(4 - k), icon(4 - k), Property::Transform, 0.375,
                                0.112 * double(k), Curve::EaseIn});
             return out;
         }},
        {"closing one app",
         [this] {
             boot(withApps(8));
             openAndSettle();
             UIView* held = icon(1);
             send<void>("killApp:", static_cast<rt::Object*>(held));
             std::vector<Timing> out{{"held icon", held, Property::Transform, 0.5, 0, Curve::EaseInOut}};
             for (size_t i = 1; i < 7; ++i)
                 out.push_back({"icon " + std::to_string(i), icon(i), Property::Transform, 0.5, 0, Curve::EaseInOut});
             return out;
         }},
        {"closing every app",
         [this] {
             boot(withApps(3));
             openAndSettle();
             std::vector<Timing> out;
             for (size_t i = 0; i < 3; ++i)
                 out.push_back({"icon " + std::to_string(i), icon(i), Property::Transform, 0.5, 0, Curve::EaseInOut});
             send<void>("killAllApps");
             return out;
         }},
    };
    for (const TimingCase& c : cases) {
        for (const Timing& t : c.start()) {
            SCOPED_TRACE(std::string(c.name) + ": " + t.what);
            ASSERT_NE(t.view, nullptr);
            std::vector<uikit::PropertyAnimation> matching;
            for (const auto& a : t.view->animations())
                if (a.property == t.property) matching.push_back(a);
            ASSERT_EQ(matching.size(), 1u);
            EXPECT_DOUBLE_EQ(matching[0].duration, t.duration);
            EXPECT_DOUBLE_EQ(matching[0].delay, t.delay);
            EXPECT_EQ(matching[0].curve, t.curve) << uikit::curveName(matching[0].curve);
        }
    }
}

struct TravelCase {
    const char* profile;
    double volumeSlider, brightnessSlider, images;
};

// The controls travel in by their distances and back out by the same; the frames never change.
TEST_F(AnimationTimelineTest, ControlsTravelInAndOutByTheirDistances) {
    const TravelCase cases[] = {{"iPhone 4S", 245, 238, 240}, {"iPad 2", 345, 338, 340}};
    for (const TravelCase& c : cases) {
        SCOPED_TRACE(c.profile);
        boot(withApps(2, c.profile));
        const double t0 = platform::now();
        gesture();
        UIColor* dim = window()->backgroundColor();
        ASSERT_NE(dim, nullptr);
        EXPECT_EQ(dim->rgba(), (RGBA{0, 0, 0, CGFloat(0.7f)}));
        advanceTo(t0, 0.25);
        EXPECT_GT(window()->presentationBackgroundColor().a, 0.0);
        EXPECT_LT(window()->presentationBackgroundColor().a, 0.7);
        advanceTo(t0, 0.5);

        auto tx = [](const char* name) { return view(name)->transform(); };
        EXPECT_EQ(tx("_volumeSlider"), CGAffineTransformMakeTranslation(c.volumeSlider, 0));
        EXPECT_EQ(tx("_brightnessSlider"), CGAffineTransformMakeTranslation(c.brightnessSlider, 0));
        EXPECT_EQ(tx("_volumeImage"), CGAffineTransformMakeTranslation(c.images, 0));
        EXPECT_EQ(tx("_brightnessImage"), CGAffineTransformMakeTranslation(c.images, 0));
        EXPECT_EQ(tx("_dateView"), CGAffineTransformMakeTranslation(0, 100));
        EXPECT_EQ(tx("_controlsScrollView"), CGAffineTransformMakeTranslation(220, 0));
        for (const char* name : {"_volumeSlider", "_controlsScrollView", "_dateView"})
            EXPECT_EQ(view(name)->presentationTransform(), tx(name)) << name;

        settle();
        dismiss(YES);
        for (const char* name : {"_volumeSlider", "_brightnessSlider", "_volumeImage", "_brightnessImage",
                                 "_dateView", "_controlsScrollView"})
            EXPECT_EQ(tx(name), CGAffineTransformIdentity) << name << " did not travel back by the same distance";
        EXPECT_EQ(window()->backgroundColor()->alpha(), 0.0);
    }
}

struct ClosingCase {
    int apps;
    double teardown;     // seconds from the dismissal
    double lastSlideEnd; // 0: no icon slides
};

// Fewer than four icons: the panel goes with the main animation at 0.5 s, even with a slide-out
// still running. Four or more: it goes when the top icon's slide-out ends.
TEST_F(AnimationTimelineTest, ClosingTearsDownWithTheMainAnimationOrTheLastSlideOut) {
    const ClosingCase cases[] = {
        {0, 0.5, 0}, {1, 0.5, 0.375}, {2, 0.5, 0.487}, {3, 0.5, 0.599}, {4, 0.711, 0.711}, {5, 0.823, 0.823},
        {6, 0.935, 0.935},
    };
    for (const ClosingCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.apps) + " icons");
        boot(withApps(c.apps));
        clearLog();
        const double t0 = openThenDismiss();
        EXPECT_EQ(panelState(), PanelState::Animating);
        EXPECT_EQ(iconCount(), size_t(c.apps));
        // The lowest icon goes first.
        if (c.apps >= 2) {
            advanceTo(t0, 0.05);
            EXPECT_GT(icon(size_t(c.apps) - 1)->presentationTransform().tx, 0);
            EXPECT_EQ(icon(0)->presentationTransform().tx, 0);
            EXPECT_EQ(icon(0)->transform().tx, 80) << "the top icon's slide-out was not issued";
        }
        advanceTo(t0, c.teardown - 0.0005);
        EXPECT_EQ(panelState(), PanelState::Animating);
        ASSERT_NE(window(), nullptr);
        advanceTo(t0, c.teardown + 0.0005);
        EXPECT_EQ(panelState(), PanelState::Closed);
        for (const std::string& f : viewFields()) EXPECT_EQ(field(f), nullptr) << f;
        settle();
        EXPECT_EQ(count("app.resume"), 0u) << "nothing was in front";
    }
}

// Nine icons, six to a page, with the second page showing: only its three icons slide out, and the
// panel goes at 0.5 s.
TEST_F(AnimationTimelineTest, OnlyTheShowingPageSlidesOut) {
    boot(withApps(9));
    openAndSettle();
    // The column at rest on its second page.
    column()->setContentOffset(CGPointMake(0, 480));
    std::vector<UIView*> secondPage = {icon(6), icon(7), icon(8)};
    const double t0 = platform::now();
    dismiss(YES);
    ASSERT_EQ(iconCount(), 3u);
    EXPECT_EQ((std::vector<UIView*>{icon(0), icon(1), icon(2)}), secondPage);
    for (UIView* v : secondPage) EXPECT_EQ(v->transform().tx, 80);
    advanceTo(t0, 0.4995);
    EXPECT_EQ(panelState(), PanelState::Animating);
    advanceTo(t0, 0.5005);
    EXPECT_EQ(panelState(), PanelState::Closed);
}

struct OffsetCase {
    int apps;
    CGFloat offset;
    size_t sliding;
    double teardown;
};

// The showing page is found from the icons' translations against the column's offset, both
// truncated, with strict bounds: a column resting between pages slides out whatever lies strictly
// inside the range it shows, which can be nothing at all.
TEST_F(AnimationTimelineTest, ShowingRangeDecidesWhatSlidesOut) {
    const OffsetCase cases[] = {
        {9, 470, 3, 0.5},     // page two's rows (490, 569, 648) lie inside 470 to 950
        {8, 569, 0, 0.5},     // page two's last row is exactly at the offset; nothing lies inside
        {8, 10.9, 5, 0.823},  // truncated, the offset equals row one's 10: rows two to six remain
        {6, 0, 6, 0.935},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.apps) + " apps at " + std::to_string(c.offset));
        boot(withApps(c.apps));
        openAndSettle();
        column()->setContentOffset(CGPointMake(0, c.offset));
        const double t0 = platform::now();
        dismiss(YES);
        EXPECT_EQ(iconCount(), c.sliding);
        advanceTo(t0, c.teardown - 0.0005);
        EXPECT_EQ(panelState(), PanelState::Animating);
        advanceTo(t0, c.teardown + 0.0005);
        EXPECT_EQ(panelState(), PanelState::Closed);
    }
}

enum class Phase { Opening, Closing };

struct RefusalCase {
    const char* what;
    std::function<void()> act;
    bool handled;
};

// While the panel animates, events and animated dismissals change nothing: no second window, no
// second reload, and the running timeline ends when it would have.
TEST_F(AnimationTimelineTest, EventsDuringAnimationsLeaveTheTimelineAlone) {
    std::vector<RefusalCase> refusals = {
        {"gesture", [] { EXPECT_TRUE(gesture()->isHandled()); }, true},
        {"deactivation", [] { EXPECT_TRUE(deactivate()->isHandled()); }, true},
        {"abort", [] { EXPECT_FALSE(abortEvent()->isHandled()); }, false},
        {"other listener", [] { EXPECT_FALSE(otherListenerHandled()->isHandled()); }, false},
        {"animated dismissal", [] { EXPECT_EQ(dismiss(YES), NO); }, false},
        {"two-finger tap", [] { uikit::touch::tap(CGPointMake(230, 95), 2); }, false},
    };
    for (Phase phase : {Phase::Opening, Phase::Closing}) {
        for (const RefusalCase& r : refusals) {
            SCOPED_TRACE(std::string(phase == Phase::Opening ? "opening: " : "closing: ") + r.what);
            boot(withApps(5));
            double t0;
            if (phase == Phase::Opening) {
                t0 = platform::now();
                gesture();
            } else {
                t0 = openThenDismiss();
            }
            clearLog();
            UIWindow* before = window();
            advanceTo(t0, 0.1);
            r.act();
            EXPECT_EQ(window(), before);
            EXPECT_EQ(count("switcher.reload"), 0u);
            EXPECT_EQ(panelState(), PanelState::Animating);
            // Five icons: the opening ends at 0.823 s, and so does the closing.
            advanceTo(t0, 0.8225);
            EXPECT_EQ(panelState(), PanelState::Animating);
            advanceTo(t0, 0.8235);
            EXPECT_EQ(panelState(), phase == Phase::Opening ? PanelState::Open : PanelState::Closed);
        }
    }
}

// A dismissal without animation ends either animation at once; the interrupted animation's own
// completion arrives later and must find nothing to do.
TEST_F(AnimationTimelineTest, DismissalWithoutAnimationInTheMiddleOfEitherAnimation) {
    for (Phase phase : {Phase::Opening, Phase::Closing}) {
        SCOPED_TRACE(phase == Phase::Opening ? "opening" : "closing");
        auto options = withApps(8);
        options.apps.push_back({"com.apple.mobilesafari", ""});
        options.frontApp = "com.apple.mobilesafari";
        boot(options);
        const double t0 = phase == Phase::Opening ? platform::now() : openThenDismiss();
        if (phase == Phase::Opening) gesture();
        clearLog();
        advanceTo(t0, 0.3);
        EXPECT_EQ(dismiss(NO), YES);
        EXPECT_EQ(panelState(), PanelState::Closed);
        for (const std::string& f : viewFields()) EXPECT_EQ(field(f), nullptr) << f;
        EXPECT_EQ(count("app.resume"), 1u);
        settle();
        EXPECT_EQ(panelState(), PanelState::Closed);
        EXPECT_EQ(iconsPerPage(), 6u);
        // The closing's completion runs the teardown once more: it releases nothing and resumes
        // the front app again. The opening's only clears the flag.
        EXPECT_EQ(count("app.resume"), phase == Phase::Closing ? 2u : 1u);
        EXPECT_EQ(count("app.closed"), 0u);
    }
}

// A panel opened right after a dismissal without animation is a new panel: the completions that
// the interrupted animation still has pending belong to the old one and must not end the new
// panel's opening early or tear the new panel down.
TEST_F(AnimationTimelineTest, LateCompletionsLeaveANewerPanelAlone) {
    for (Phase phase : {Phase::Opening, Phase::Closing}) {
        SCOPED_TRACE(phase == Phase::Opening ? "opening" : "closing");
        boot(withApps(8));
        const double t0 = phase == Phase::Opening ? platform::now() : openThenDismiss();
        if (phase == Phase::Opening) gesture();
        advanceTo(t0, 0.2);
        dismiss(NO);
        const double t1 = platform::now();
        ASSERT_TRUE(gesture()->isHandled());
        ASSERT_EQ(panelState(), PanelState::Animating);

        // The old animation's completion falls due here (0.935 s or 0.935 s from t0).
        advanceTo(t1, 0.934 - (t1 - t0) + 0.01);
        EXPECT_EQ(panelState(), PanelState::Animating) << "an old completion ended the new opening";
        EXPECT_NE(window(), nullptr);
        EXPECT_FALSE(icon(0)->isUserInteractionEnabled());
        EXPECT_EQ(column()->subviews().size(), 6u) << "later pages built before the opening ended";

        advanceTo(t1, 0.936);
        EXPECT_EQ(panelState(), PanelState::Open);
        settle();
        EXPECT_EQ(panelState(), PanelState::Open);
        EXPECT_EQ(column()->subviews().size(), 8u);
    }
}

}  // namespace
