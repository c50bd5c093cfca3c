/*
 * Checks the simulated alert view. A shown alert stays alive and listed on screen after its
 * creator drops it, sits in a modal window at the alert level, and reports its title, message,
 * buttons and button frames; tapping a button takes the alert and its window away and frees it.
 * Other tests register a runtime class whose click method records which index was tapped, and
 * cover stacking order and a process reset. showNotice configures and shows an alert, then returns
 * a bare pointer whose lifetime rests with the toolkit from then on.
 */
#include "Support.h"

using namespace uikit_test;

namespace {

class AlertTest : public ToolkitTest {
protected:
    // The notice as the system makes it: created, configured, shown, released by its creator.
    UIAlertView* showNotice(rt::Object* delegate = nullptr) {
        // The Ref made here is dropped when the helper returns, so only show() keeps the alert
        // alive; the first test checks this through the live instance count.
        auto alert = rt::make<UIAlertView>();
        alert->setTitle("Tandro");
        alert->setMessage("Assign a gesture in Activator.");
        alert->setDelegate(delegate);
        alert->addButtonWithTitle("Dismiss");
        alert->show();
        // The bare pointer is only valid while the alert is on screen.
        return alert.get();
    }
    // Taps in these tests aim at the middle of a button's frame.
    CGPoint centerOf(CGRect r) { return {CGRectGetMidX(r), CGRectGetMidY(r)}; }
};

TEST_F(AlertTest, StaysOnScreenAfterItsCreatorReleasesItUntilItsButtonIsTapped) {
    // A baseline rather than zero, because the fixture may leave other alerts alive.
    auto before = rt::liveInstancesOfKind(UIAlertView::classObject());
    auto app = showWindow(0);
    UIAlertView* shown = showNotice();
    // The alert counts as one live instance even though its creator's reference is already gone.
    EXPECT_EQ(rt::liveInstancesOfKind(UIAlertView::classObject()), before + 1);
    auto alerts = uikit::alertsOnScreen();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].alert, shown);
    EXPECT_EQ(alerts[0].title, "Tandro");
    EXPECT_EQ(alerts[0].message, "Assign a gesture in Activator.");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"Dismiss"}));
    ASSERT_EQ(alerts[0].buttonFrames.size(), 1u);
    ASSERT_EQ(platform::eventsOfKind("alert.shown").size(), 1u);
    EXPECT_EQ(platform::eventsOfKind("alert.shown")[0].detail, "Tandro");
    // The alert window is above everything and modal: a tap beside the alert does nothing.
    EXPECT_EQ(uikit::windowsOnScreen().back()->windowLevel(), UIWindowLevelAlert);
    uikit::touch::tap({5, 5});
    // Ten seconds pass, so a tap handled later than the touch would still have shown by now.
    platform::advance(10);
    EXPECT_EQ(uikit::alertsOnScreen().size(), 1u);

    // The dismissal is synchronous; the checks that follow make no time pass first.
    uikit::touch::tap(centerOf(alerts[0].buttonFrames[0]));
    EXPECT_TRUE(uikit::alertsOnScreen().empty());
    EXPECT_EQ(platform::eventsOfKind("alert.dismissed").size(), 1u);
    // Back to the baseline: dismissal also releases the alert.
    EXPECT_EQ(rt::liveInstancesOfKind(UIAlertView::classObject()), before);
    // The alert window is gone, and hit testing at (5, 5) reaches the app window again.
    EXPECT_EQ(uikit::windowsOnScreen(), (std::vector<UIWindow*>{app.get()}));
    EXPECT_EQ(uikit::hitTestScreen({5, 5}), app.get());
}

TEST_F(AlertTest, TheDelegateHearsWhichButtonWasTapped) {
    struct Delegate : rt::Object {
        std::vector<std::pair<rt::Object*, NSInteger>> clicks;
    };
    // The delegate class is created at run time and given the click selector, so the call goes
    // through runtime dispatch; the cast of self relies on makeAs allocating a Delegate.
    rt::Class* cls = rt::Class::create("AlertDelegateForTest", rt::Object::classObject(), nullptr);
    rt::addMethod(cls, "alertView:clickedButtonAtIndex:", +[](rt::Object* self, rt::SEL, rt::Object* alert, NSInteger i) {
        static_cast<Delegate*>(self)->clicks.push_back({alert, i});
        // The alert is still on screen while its delegate hears of the tap.
        EXPECT_EQ(uikit::alertsOnScreen().size(), 1u);
    });
    auto delegate = rt::makeAs<Delegate>(cls);
    auto alert = rt::make<UIAlertView>();
    alert->setTitle("Choose");
    alert->setDelegate(delegate.get());
    // Button indices start at 0 and follow the order in which buttons are added.
    EXPECT_EQ(alert->addButtonWithTitle("One"), 0);
    EXPECT_EQ(alert->addButtonWithTitle("Two"), 1);
    alert->show();
    alert->show();  // a second show changes nothing
    EXPECT_EQ(uikit::alertsOnScreen().size(), 1u);
    CGRect two = alert->buttonFrameOnScreen(1);
    // An index past the last button gives CGRectZero rather than failing.
    EXPECT_EQ(alert->buttonFrameOnScreen(2), CGRectZero);
    uikit::touch::tap(centerOf(two));
    ASSERT_EQ(delegate->clicks.size(), 1u);
    EXPECT_EQ(delegate->clicks[0].first, alert.get());
    EXPECT_EQ(delegate->clicks[0].second, 1);
    EXPECT_FALSE(alert->isVisible());
    // Only the test's own reference remains, so after dismissal the alert holds no retain on its
    // delegate.
    EXPECT_EQ(delegate->retainCount(), 1u);
}

TEST_F(AlertTest, AlertsStackAndTheOldestIsListedFirst) {
    // The alert shown first is the oldest, so it is listed at index 0.
    showNotice();
    auto second = rt::make<UIAlertView>();
    second->setTitle("Second");
    second->addButtonWithTitle("OK");
    second->show();
    auto alerts = uikit::alertsOnScreen();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].title, "Tandro");
    EXPECT_EQ(alerts[1].title, "Second");
    // The newer alert lies on top, so a tap there reaches its button.
    uikit::touch::tap(centerOf(alerts[1].buttonFrames[0]));
    // The list is fetched again because the earlier copy still lists the dismissed alert.
    alerts = uikit::alertsOnScreen();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Tandro");
}

// After a reset the instance count is checked against 0, not against a baseline.
TEST_F(AlertTest, ANewProcessHasNoAlerts) {
    showNotice();
    platform::resetProcess();
    EXPECT_TRUE(uikit::alertsOnScreen().empty());
    EXPECT_TRUE(uikit::windowsOnScreen().empty());
    EXPECT_EQ(rt::liveInstancesOfKind(UIAlertView::classObject()), 0);
}

}  // namespace
