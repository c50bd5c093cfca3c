#include "Support.h"

using namespace uikit_test;
using S = UIGestureRecognizerState;

namespace {

TEST(GestureStateTest, OnlyThePlatformsTransitionsAreAllowed) {
    const S all[] = {S::Possible, S::Began, S::Changed, S::Ended, S::Cancelled, S::Failed};
    // Rows: from; the listed targets are the allowed ones.
    std::map<S, std::set<S>> allowed = {
        {S::Possible, {S::Began, S::Ended, S::Failed}},
        {S::Began, {S::Changed, S::Ended, S::Cancelled}},
        {S::Changed, {S::Changed, S::Ended, S::Cancelled}},
        {S::Ended, {S::Possible}},
        {S::Cancelled, {S::Possible}},
        {S::Failed, {S::Possible}},
    };
    for (S from : all)
        for (S to : all)
            EXPECT_EQ(isAllowedTransition(from, to), allowed[from].count(to) == 1)
                << stateName(from) << " -> " << stateName(to);

    auto r = rt::make<UILongPressGestureRecognizer>();
    EXPECT_FALSE(r->setState(S::Changed));
    EXPECT_EQ(r->state(), S::Possible);
    EXPECT_TRUE(r->setState(S::Began));
    EXPECT_FALSE(r->setState(S::Failed));
    EXPECT_TRUE(r->setState(S::Changed));
}

// The panel's arrangement: a two-finger tap on the window, a hold on a view in it, a one-finger
// tap on an image view in it, both of the latter requiring the two-finger tap to fail.
class GestureTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        window = showWindow(9999);
        target = rt::make<Recorder>();
        dismiss = Recorder::listen("doubleTapBackground");
        killAll = Recorder::listen("killAllApps:");
        launch = Recorder::listen("launchNowPlayingApp");

        auto twoFingers = rt::make<UITapGestureRecognizer>(target.get(), dismiss);
        twoFingers->setNumberOfTouchesRequired(2);
        window->addGestureRecognizer(twoFingers.get());
        windowTap = twoFingers.get();

        dateView = rt::make<UIView>(CGRectMake(20, 0, 200, 100));
        auto hold = rt::make<UILongPressGestureRecognizer>(target.get(), killAll);
        hold->requireGestureRecognizerToFail(twoFingers.get());
        dateView->addGestureRecognizer(hold.get());
        window->addSubview(dateView.get());

        album = rt::make<UIImageView>(CGRectMake(20, 150, 200, 200));
        album->setUserInteractionEnabled(YES);
        auto albumTap = rt::make<UITapGestureRecognizer>(target.get(), launch);
        albumTap->requireGestureRecognizerToFail(twoFingers.get());
        album->addGestureRecognizer(albumTap.get());
        window->addSubview(album.get());
    }
    rt::Ref<UIWindow> window;
    rt::Ref<Recorder> target;
    rt::SEL dismiss, killAll, launch;
    UIGestureRecognizer* windowTap = nullptr;
    rt::Ref<UIView> dateView;
    rt::Ref<UIImageView> album;
};

TEST_F(GestureTest, FingerCountDecidesBetweenTheWindowTapAndTheAlbumTap) {
    struct Case {
        CGPoint at;
        int fingers;
        std::vector<std::string> expected;
    } cases[] = {
        {{120, 250}, 1, {"launchNowPlayingApp"}},
        {{120, 250}, 2, {"doubleTapBackground"}},
        {{120, 250}, 3, {}},
        {{280, 400}, 2, {"doubleTapBackground"}},
        {{280, 400}, 1, {}},
        {{120, 50}, 2, {"doubleTapBackground"}},
        {{120, 50}, 1, {}},  // too short for the hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " with " << c.fingers);
        target->calls.clear();
        uikit::touch::tap(c.at, c.fingers);
        EXPECT_EQ(target->selectors(), c.expected);
        EXPECT_FALSE(uikit::touch::isTouching());
        EXPECT_EQ(windowTap->state(), S::Possible);  // ready for the next sequence
    }
}

TEST_F(GestureTest, LongPressBeginsAfterHalfASecondAndEndsOnRelease) {
    uikit::touch::press({120, 50});
    platform::advance(0.49);
    EXPECT_TRUE(target->calls.empty());
    platform::advance(0.02);
    ASSERT_EQ(target->calls.size(), 1u);
    EXPECT_NEAR(target->calls[0].time, 0.5, 1e-9);
    EXPECT_EQ(target->calls[0].state, int(S::Began));
    auto* hold = rt::cast<UILongPressGestureRecognizer>(target->calls[0].sender);
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold->view(), dateView.get());
    EXPECT_NEAR(hold->locationInView(dateView.get()).x, 100, 1e-9);
    EXPECT_NEAR(hold->locationInView(dateView.get()).y, 50, 1e-9);
    EXPECT_EQ(hold->minimumPressDuration(), 0.5);

    // A move after recognition reports Changed; lifting reports Ended.
    uikit::touch::move({{140, 52}});
    platform::advance(1);
    uikit::touch::release(true);
    std::vector<int> states;
    for (auto& c : target->calls) states.push_back(c.state);
    EXPECT_EQ(states, (std::vector<int>{int(S::Began), int(S::Changed), int(S::Ended)}));
    EXPECT_EQ(hold->state(), S::Possible);
}

TEST_F(GestureTest, LongPressFailsWhenTheFingerWandersOrLiftsEarly) {
    uikit::touch::press({120, 50});
    platform::advance(0.2);
    uikit::touch::move({{135, 50}});
    platform::advance(1);
    uikit::touch::release(true);
    uikit::touch::hold({120, 50}, 0.45);
    EXPECT_TRUE(target->calls.empty());
    uikit::touch::hold({120, 50}, 0.6);
    EXPECT_EQ(target->count("killAllApps:"), 2u);  // began and ended
}

TEST_F(GestureTest, TapThatRequiresAnotherToFailWaitsForIt) {
    // A two-finger tap recognizer that only fails late: the album tap must wait for it.
    auto slowTap = rt::make<UITapGestureRecognizer>(target.get(), Recorder::listen("slow"));
    slowTap->setNumberOfTapsRequired(2);  // after one tap it waits for a second
    album->addGestureRecognizer(slowTap.get());
    auto albumTap = album->gestureRecognizers()[0];
    albumTap->requireGestureRecognizerToFail(slowTap.get());

    uikit::touch::tap({120, 250});
    EXPECT_TRUE(target->calls.empty());
    EXPECT_EQ(slowTap->state(), S::Possible);
    // The double tap gives up when no second tap follows; only then does the album tap fire.
    platform::advance(uikit::kMaximumTapDuration + 0.01);
    EXPECT_EQ(target->selectors(), (std::vector<std::string>{"launchNowPlayingApp"}));
    EXPECT_NEAR(target->calls[0].time, uikit::touch::kTapDuration + uikit::kMaximumTapDuration, 1e-9);

    // A double tap: the required one recognizes, so the dependent fails.
    target->calls.clear();
    uikit::touch::tap({120, 250});
    platform::advance(0.1);
    uikit::touch::tap({120, 250});
    platform::advance(1);
    EXPECT_EQ(target->selectors(), (std::vector<std::string>{"slow"}));
}

TEST_F(GestureTest, RecognizedGestureCancelsTheControlsTouches) {
    auto button = rt::make<UIButton>(CGRectMake(20, 20, 60, 60));
    dateView->addSubview(button.get());
    button->addTargetActionForControlEvents(target.get(), Recorder::listen("flashOn"), UIControlEventTouchDown);
    button->addTargetActionForControlEvents(target.get(), Recorder::listen("flashOff"), 192);
    button->addTargetActionForControlEvents(target.get(), Recorder::listen("cancelled"), UIControlEventTouchCancel);
    uikit::touch::hold({60, 50}, 1.0);
    EXPECT_EQ(target->selectors(),
              (std::vector<std::string>{"flashOn", "killAllApps:", "cancelled", "killAllApps:"}));

    // A recognizer that leaves the touches alone; recognizers hear of touches before the view does.
    target->calls.clear();
    dateView->gestureRecognizers()[0]->setCancelsTouchesInView(NO);
    uikit::touch::hold({60, 50}, 1.0);
    EXPECT_EQ(target->selectors(), (std::vector<std::string>{"flashOn", "killAllApps:", "killAllApps:", "flashOff"}));
}

TEST_F(GestureTest, DisabledOrDetachedRecognizersSeeNothing) {
    windowTap->setEnabled(NO);
    uikit::touch::tap({280, 400}, 2);
    EXPECT_TRUE(target->calls.empty());
    windowTap->setEnabled(YES);
    rt::Ref<UIGestureRecognizer> keep(windowTap);
    window->removeGestureRecognizer(windowTap);
    EXPECT_EQ(windowTap->view(), nullptr);
    uikit::touch::tap({280, 400}, 2);
    EXPECT_TRUE(target->calls.empty());
    // With the required recognizer gone the album tap no longer waits.
    uikit::touch::tap({120, 250});
    EXPECT_EQ(target->selectors(), (std::vector<std::string>{"launchNowPlayingApp"}));
}

TEST_F(GestureTest, RecognizersBelongToTheirViews) {
    auto before = rt::liveInstancesOfKind(UIGestureRecognizer::classObject());
    album->removeFromSuperview();
    album = nullptr;
    EXPECT_EQ(rt::liveInstancesOfKind(UIGestureRecognizer::classObject()), before - 1);
    // The hold keeps the two-finger tap it requires to fail.
    window = nullptr;
    EXPECT_EQ(rt::liveInstancesOfKind(UIGestureRecognizer::classObject()), before - 1);
    dateView = nullptr;
    EXPECT_EQ(rt::liveInstancesOfKind(UIGestureRecognizer::classObject()), before - 3);
}

}  // namespace
