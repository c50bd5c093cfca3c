// The switcher and the apps, driven the way the system drives them: classes by name, typed sends,
// instance variables by name.

#include "Support.h"

#include "springboard/SBAppSwitcherController.h"
#include "springboard/SBIconView.h"
#include "springboard/SpringBoard.h"
#include "uikit/TouchInput.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

#include <algorithm>

using springboard_test::phoneOn;

namespace {

// Test fixture whose helpers reach SpringBoard only through class names, selectors and instance
// variable names. Each helper works on the device made by the latest boot().
class Switcher : public springboard_test::SpringBoardTest {
protected:
    // Looks the class up by name on every call, so it gives null once the class is hidden from
    // lookup, as the removed-classes test expects.
    static rt::Object* switcher() { return shared("SBAppSwitcherController"); }

    // What the system does when its panel opens: the front app resigns, the switcher reloads and
    // takes the front app as its top app.
    static void prepareSwitcherAsThePanelDoes() {
        // Null when no app is in front. The home-screen test expects both sends on a null front to
        // have no effect: nothing resigns, no top app is set, and every running app stays listed.
        rt::Object* front = rt::send<rt::Object*>(application(), rt::sel("_accessibilityFrontMostApplication"));
        // The reason is passed through unchanged and appears in the log as "<identifier> reason
        // 2".
        rt::send<void>(front, rt::sel("notifyResignActiveForReason:"), 2);
        // Written as BOOL{NO} so the typed send passes a BOOL and not an int.
        rt::send<void>(switcher(), rt::sel("_reloadIconViewsAndShowFirstPage:"), BOOL{NO});
        // The top app is the one the switcher leaves out of its list, so Safari is missing in the
        // normal case.
        rt::send<void>(switcher(), rt::sel("setTopAppDisplayID:"),
                       rt::send<rt::Object*>(front, rt::sel("displayIdentifier")));
    }

    // The switcher's icon views in display order, gathered by the path of the running SpringBoard.
    static std::vector<rt::Object*> gatherIconViews() {
        std::vector<rt::Object*> views;
        // The selector's presence alone picks the path; the version test ties it to
        // EraCase::iOS6Path.
        if (rt::respondsTo(switcher(), rt::sel("_bundleIdentifiersForViewDisplay"))) {
            // The bottom bar is read as a named instance variable because it is only reachable
            // that way; it maps each identifier to an icon.
            rt::Object* bar = rt::objectIvar(switcher(), "_bottomBar");
            rt::Object* map = shared("SBIconViewMap", "switcherMap");
            // The identifiers already come in display order here, so no sort is needed on this
            // path.
            auto* ids = rt::cast<NSArray>(rt::send<rt::Object*>(switcher(), rt::sel("_bundleIdentifiersForViewDisplay")));
            for (const auto& id : *ids) {
                rt::Object* icon = rt::send<rt::Object*>(bar, rt::sel("_iconForDisplayIdentifier:"), id.get());
                // Each view comes from the shared switcher map, so these are the switcher's own
                // views and not copies.
                views.push_back(rt::send<rt::Object*>(map, rt::sel("iconViewForIcon:"), icon));
            }
        } else {
            // On the older path the array holds the views in no display order. Only their frames
            // give the bar order.
            auto* all = rt::cast<NSArray>(rt::send<rt::Object*>(switcher(), rt::sel("_applicationIconsExceptTopApp")));
            for (const auto& v : *all) views.push_back(v.get());
            // A stable sort keeps views at the same x in array order. Sorting by origin.x puts the
            // leftmost view first.
            std::stable_sort(views.begin(), views.end(), [](rt::Object* a, rt::Object* b) {
                return static_cast<UIView*>(a)->frame().origin.x < static_cast<UIView*>(b)->frame().origin.x;
            });
        }
        return views;
    }

    // Goes view, then icon, then displayName. text() turns a missing or non-string name into
    // "<null>".
    static std::string nameOfView(rt::Object* view) {
        rt::Object* icon = rt::send<rt::Object*>(view, rt::sel("icon"));
        return text(rt::send<rt::Object*>(icon, rt::sel("displayName")));
    }
    static std::vector<std::string> names(const std::vector<rt::Object*>& views) {
        std::vector<std::string> out;
        for (rt::Object* v : views) out.push_back(nameOfView(v));
        return out;
    }
    // Reads the native SpringBoard object directly rather than through sends. After a launch the
    // launched app comes first in this list.
    static std::vector<std::string> runningIdentifiers() {
        std::vector<std::string> out;
        for (SBApplication* app : SpringBoard::shared()->runningApplications()) out.push_back(app->identifier());
        return out;
    }
    // A view like the ones the system makes for its column: SpringBoard's default size, the icon
    // and the delegate of a switcher view.
    static rt::Ref<rt::Object> copyOfIconView(rt::Object* view) {
        // The object is allocated first and initialized in a separate send, as the runtime does.
        // The frame comes from the profile's default size.
        rt::Ref<rt::Object> made = rt::getClass("SBIconView")->alloc();
        rt::Object* self = rt::send<rt::Object*>(made.get(), rt::sel("initWithDefaultSize"));
        // The init must return the allocated object itself, or `made` would hold an uninitialized
        // view.
        EXPECT_EQ(self, made.get());
        // Sharing the original view's icon and delegate lets taps and close boxes on the copy
        // reach the switcher for the same app.
        rt::send<void>(made.get(), rt::sel("setIcon:"), rt::send<rt::Object*>(view, rt::sel("icon")));
        rt::send<void>(made.get(), rt::sel("setDelegate:"), rt::send<rt::Object*>(view, rt::sel("delegate")));
        return made;
    }
};

struct EraCase {
    const char* version;
    // True when the switcher answers _bundleIdentifiersForViewDisplay, keeps _bottomBar and has a
    // switcherMap. False when it uses _applicationIconsExceptTopApp instead.
    bool iOS6Path;
    const char* volumeSlider;  // the switcher volume slider class, or null for none
};

class SwitcherByVersion : public Switcher, public ::testing::WithParamInterface<EraCase> {};

TEST_P(SwitcherByVersion, HasTheClassesAndMethodsOfItsSystemVersion) {
    const EraCase& c = GetParam();
    boot(phoneOn(c.version));
    for (const char* name : {"SpringBoard", "SBApplication", "SBApplicationIcon", "SBIconView", "SBIconViewMap",
                             "SBAppSwitcherController", "SBUIController", "SBAwayController", "SBMediaController",
                             "SBBrightnessController", "SBOrientationLockManager", "SBAwayDateView",
                             "SBAwayMediaControlsView"}) {
        EXPECT_NE(rt::getClass(name), nullptr) << name;
    }
    // Each volume slider class must exist exactly when the case names it. A null volumeSlider
    // means neither class exists.
    EXPECT_EQ(rt::getClass("SBAppSwitcherVolumeSlider") != nullptr, c.volumeSlider && std::string(c.volumeSlider) == "SBAppSwitcherVolumeSlider");
    EXPECT_EQ(rt::getClass("SBSwitcherVolumeSlider") != nullptr, c.volumeSlider && std::string(c.volumeSlider) == "SBSwitcherVolumeSlider");

    rt::Object* s = switcher();
    ASSERT_NE(s, nullptr);
    // One flag decides the whole set: these three checks and the two after them all flip together.
    EXPECT_EQ(rt::respondsTo(s, rt::sel("_bundleIdentifiersForViewDisplay")), c.iOS6Path);
    EXPECT_EQ(rt::findIvar(s, "_bottomBar") != nullptr, c.iOS6Path);
    EXPECT_EQ(rt::respondsTo(s, rt::sel("_applicationIconsExceptTopApp")), !c.iOS6Path);
    EXPECT_EQ(rt::respondsTo(s, rt::sel("applicationLaunched:")), !c.iOS6Path);
    EXPECT_EQ(shared("SBIconViewMap", "switcherMap") != nullptr, c.iOS6Path);
    // Asks the class's method table directly, so the check does not depend on having an instance.
    EXPECT_EQ(rt::getClass("SBApplicationIcon")->lookup(rt::sel("launchFromViewSwitcher")).imp != nullptr, c.iOS6Path);
}

TEST_P(SwitcherByVersion, GivesTheRunningAppsInSwitcherOrderWithoutTheFrontApp) {
    boot(phoneOn(GetParam().version));
    prepareSwitcherAsThePanelDoes();

    // Only the front app resigns, once, when the panel opens.
    EXPECT_EQ(details("app.resign"), (std::vector<std::string>{"com.apple.mobilesafari reason 2"}));
    std::vector<rt::Object*> views = gatherIconViews();
    // The configured order with Safari, the front app, removed.
    EXPECT_EQ(names(views), (std::vector<std::string>{"Mail", "Messages", "Maps"}));
    for (rt::Object* v : views) {
        EXPECT_EQ(rt::send<rt::Object*>(v, rt::sel("delegate")), switcher());
        // 60×62 is the default icon view size for this phone profile.
        EXPECT_EQ(static_cast<UIView*>(v)->frame().size, (CGSize{60, 62}));
    }
    if (!GetParam().iOS6Path) {
        // The array itself is not in bar order: only the frames give it.
        auto* raw = rt::cast<NSArray>(rt::send<rt::Object*>(switcher(), rt::sel("_applicationIconsExceptTopApp")));
        std::vector<rt::Object*> given;
        for (const auto& v : *raw) given.push_back(v.get());
        // Proves the frame sort does real work: the raw order differs from the display order.
        EXPECT_NE(names(given), names(views));
    }
}

TEST_P(SwitcherByVersion, OnTheHomeScreenEveryRunningAppIsShown) {
    device::BootOptions o = phoneOn(GetParam().version);
    // Clearing frontApp boots onto the home screen, so Safari is listed too.
    o.frontApp.clear();
    boot(o);
    EXPECT_EQ(rt::send<rt::Object*>(application(), rt::sel("_accessibilityFrontMostApplication")), nullptr);
    prepareSwitcherAsThePanelDoes();
    EXPECT_TRUE(details("app.resign").empty());
    EXPECT_EQ(names(gatherIconViews()), (std::vector<std::string>{"Safari", "Mail", "Messages", "Maps"}));
}

TEST_P(SwitcherByVersion, ATapOnAnIconViewLaunchesItsAppAndAHoldShowsTheCloseBoxesOnce) {
    const EraCase& c = GetParam();
    boot(phoneOn(c.version));
    prepareSwitcherAsThePanelDoes();
    std::vector<rt::Object*> views = gatherIconViews();
    // Mail, Messages and Maps; index 1 is Messages.
    ASSERT_EQ(views.size(), 3u);

    // A column-like copy in a window, so real touches reach its recognizers.
    auto window = rt::make<UIWindow>(UIScreen::mainScreen()->bounds());
    rt::Ref<rt::Object> messages = copyOfIconView(views[1]);
    auto* view = static_cast<UIView*>(messages.get());
    // Keeps the 60×62 size, so the view spans 100–160 by 100–162 and its centre is (130, 131).
    view->setFrame(CGRect{{100, 100}, view->frame().size});
    window->addSubview(view);
    window->makeKeyAndVisible();
    const CGPoint centre{130, 131};

    // A 1.2 s hold turns on close boxes and logs the view's app once, but launches nothing.
    uikit::touch::hold(centre, 1.2);
    EXPECT_EQ(details("switcher.closeboxes"), (std::vector<std::string>{"com.apple.MobileSMS"}));
    EXPECT_TRUE(static_cast<SBAppSwitcherController*>(switcher())->showsCloseBoxes());
    EXPECT_TRUE(details("app.launched").empty());

    // A tap launches Messages, makes it the front app and moves it to the head of the running
    // list.
    uikit::touch::tap(centre);
    EXPECT_EQ(details("app.launched"), (std::vector<std::string>{"com.apple.MobileSMS"}));
    EXPECT_EQ(identifierOf(rt::send<rt::Object*>(application(), rt::sel("_accessibilityFrontMostApplication"))),
              "com.apple.MobileSMS");
    EXPECT_EQ(runningIdentifiers().front(), "com.apple.MobileSMS");

    // Without a delegate nobody hears the view.
    rt::send<void>(messages.get(), rt::sel("setDelegate:"), static_cast<rt::Object*>(nullptr));
    // Clears the log so only the gestures below are counted; an empty log shows neither gesture
    // reached anyone.
    platform::clearEvents();
    uikit::touch::tap(centre);
    uikit::touch::hold(centre, 1.0);
    EXPECT_TRUE(platform::events().empty());
}

TEST_P(SwitcherByVersion, ACloseBoxTapQuitsTheAppOfAnyViewShowingItsIcon) {
    boot(phoneOn(GetParam().version));
    prepareSwitcherAsThePanelDoes();
    std::vector<rt::Object*> views = gatherIconViews();
    // A copy of the view and not the switcher's own, to show the close box matches the app by
    // icon.
    rt::Ref<rt::Object> mail = copyOfIconView(views[0]);

    rt::send<void>(switcher(), rt::sel("iconCloseBoxTapped:"), mail.get());
    EXPECT_EQ(details("app.closed"), (std::vector<std::string>{"com.apple.mobilemail"}));
    // Mail leaves the running list, and the others keep their order.
    EXPECT_EQ(runningIdentifiers(), (std::vector<std::string>{"com.apple.mobilesafari", "com.apple.MobileSMS", "com.apple.Maps"}));
    // Safari is still the top app, so the switcher now lists only Messages and Maps.
    EXPECT_EQ(names(gatherIconViews()), (std::vector<std::string>{"Messages", "Maps"}));

    // Closing it again, or a view without an icon, does nothing.
    rt::send<void>(switcher(), rt::sel("iconCloseBoxTapped:"), mail.get());
    // Allocated but never initialized, so it has no icon.
    rt::Ref<rt::Object> blank = rt::getClass("SBIconView")->alloc();
    rt::send<void>(switcher(), rt::sel("iconCloseBoxTapped:"), blank.get());
    rt::send<void>(switcher(), rt::sel("iconCloseBoxTapped:"), static_cast<rt::Object*>(nullptr));
    // The repeat, the blank view and the null view all close nothing, so the single close stays
    // the only one.
    EXPECT_EQ(details("app.closed").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Versions, SwitcherByVersion,
                         ::testing::Values(EraCase{"6.0", true, "SBAppSwitcherVolumeSlider"},
                                           EraCase{"6.1.2", true, "SBAppSwitcherVolumeSlider"},
                                           EraCase{"", true, "SBAppSwitcherVolumeSlider"},
                                           EraCase{"5.0.1", false, "SBSwitcherVolumeSlider"},
                                           EraCase{"5.1", false, "SBSwitcherVolumeSlider"},
                                           EraCase{"4.3.5", false, nullptr}),
                         [](const auto& info) {
                             // Builds names from the version: "6.1.2" becomes "v6_1_2" and ""
                             // becomes "vempty". gtest allows only letters, digits and underscores
                             // in parameter names.
                             std::string name = info.param.version[0] ? info.param.version : "empty";
                             std::replace(name.begin(), name.end(), '.', '_');
                             return "v" + name;
                         });

TEST_F(Switcher, WellKnownAppsHaveTheirUsualNamesAndOthersAreNamedFromTheirIdentifier) {
    device::BootOptions o = phoneOn("6.0");
    // Only com.apple.mobileipod's entry carries a name in its second field, "iPod", and that name
    // is the one shown.
    o.apps = {{"com.apple.newsstand", ""}, {"com.apple.Preferences", ""}, {"com.example.bigGame", ""},
              {"com.apple.mobileipod", "iPod"}};
    o.frontApp.clear();
    boot(o);
    prepareSwitcherAsThePanelDoes();
    // Known identifiers get their usual names. com.example.bigGame gets "BigGame", its last
    // component with a capital first letter.
    EXPECT_EQ(names(gatherIconViews()), (std::vector<std::string>{"Newsstand", "Settings", "BigGame", "iPod"}));
    for (SBApplication* app : SpringBoard::shared()->runningApplications()) {
        // Every app gets an icon image, including the one named from its identifier.
        EXPECT_NE(app->iconImage(), nullptr) << app->identifier();
    }
}

TEST_F(Switcher, IconViewsHaveTheProfilesDefaultSize) {
    // Boots twice in one test; boot() drops the previous device before making the next one.
    for (auto [profile, size] : {std::pair{"iPhone 5", CGSize{60, 62}}, std::pair{"iPad mini", CGSize{74, 76}}}) {
        device::BootOptions o = phoneOn("6.0");
        o.profile = profile;
        boot(o);
        rt::Ref<rt::Object> view = rt::getClass("SBIconView")->alloc();
        rt::send<rt::Object*>(view.get(), rt::sel("initWithDefaultSize"));
        EXPECT_EQ(static_cast<UIView*>(view.get())->frame(), (CGRect{{0, 0}, size})) << profile;
    }
}

TEST_F(Switcher, RemovedClassesCannotBeFoundButSpringBoardKeepsUsingThem) {
    device::BootOptions o = phoneOn("6.0");
    o.removeClasses = {"SBAppSwitcherController", "SBMediaController"};
    o.nowPlaying = device::NowPlayingSpec{"com.apple.Music", "Song", true, {}, true};
    boot(o);
    EXPECT_EQ(rt::getClass("SBAppSwitcherController"), nullptr);
    // With the class hidden, sendClass on a null class is expected to give null.
    EXPECT_EQ(switcher(), nullptr);
    EXPECT_EQ(shared("SBMediaController"), nullptr);
    EXPECT_NE(rt::getClass("SBUIController"), nullptr);
    // SpringBoard's own parts still answer.
    EXPECT_EQ(identifierOf(rt::send<rt::Object*>(application(), rt::sel("nowPlayingApp"))), "com.apple.Music");
    ASSERT_NE(SBAppSwitcherController::sharedInstance(), nullptr);
    // The native accessor still reaches the hidden switcher and its views.
    EXPECT_EQ(SBAppSwitcherController::sharedInstance()->iconViews().size(), 5u);
}

TEST_F(Switcher, AppsResignAndResumeWithTheirReason) {
    boot(phoneOn("6.0"));
    rt::Object* front = rt::send<rt::Object*>(application(), rt::sel("_accessibilityFrontMostApplication"));
    // Resign and resume must each log once, with the same reason, and toggle isResignedActive.
    rt::send<void>(front, rt::sel("notifyResignActiveForReason:"), 2);
    EXPECT_TRUE(static_cast<SBApplication*>(front)->isResignedActive());
    rt::send<void>(front, rt::sel("notifyResumeActiveForReason:"), 2);
    EXPECT_FALSE(static_cast<SBApplication*>(front)->isResignedActive());
    EXPECT_EQ(details("app.resign"), (std::vector<std::string>{"com.apple.mobilesafari reason 2"}));
    EXPECT_EQ(details("app.resume"), (std::vector<std::string>{"com.apple.mobilesafari reason 2"}));
}

}  // namespace
