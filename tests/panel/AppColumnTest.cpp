// The app column: what is gathered on each SpringBoard, the page arithmetic on real screens, the
// first page built at opening and the rest afterwards, and the shelf app that is always left out.

#include "panel/PanelFixture.h"

#include "panel/Panel.h"
#include "springboard/Classes.h"
#include "substrate/Substrate.h"

#include <algorithm>
#include <cmath>

namespace {

// SpringBoard's identifiers for the switcher, handed out in the reverse of its bar order: the order
// the bar's frames give and the order the identifiers give then disagree.
rt::InstanceImp<rt::Object*> gBarOrderIdentifiers = nullptr;
rt::Ref<NSArray> gReversedIdentifiers;
rt::Object* reversedIdentifiers(rt::Object* self, rt::SEL sel) {
    auto* inBarOrder = rt::cast<NSArray>(gBarOrderIdentifiers(self, sel));
    NSArray::Storage items(inBarOrder->begin(), inBarOrder->end());
    std::reverse(items.begin(), items.end());
    gReversedIdentifiers = rt::make<NSArray>(std::move(items));
    return gReversedIdentifiers.get();
}

using tandro_test::PanelState;
using tandro_test::PanelTest;

class AppColumnTest : public PanelTest {
protected:
    static std::vector<double> translationsY() {
        std::vector<double> out;
        for (size_t i = 0; i < iconCount(); ++i) out.push_back(icon(i)->transform().ty);
        return out;
    }
    static std::vector<double> translationsX() {
        std::vector<double> out;
        for (size_t i = 0; i < iconCount(); ++i) out.push_back(icon(i)->transform().tx);
        return out;
    }
    // Whether slot i holds a view of the column (rather than the switcher's own view).
    static bool inColumn(size_t i) { return icon(i)->superview() == column(); }
};

// A 320 × 480 screen, 60 × 62 icons, eight apps.
TEST_F(AppColumnTest, WorkedExampleOnAPhoneScreen) {
    boot(withApps(8, "iPhone 4S"));
    const double t0 = platform::now();
    gesture();
    EXPECT_EQ(iconsPerPage(), 6u);
    ASSERT_NE(column(), nullptr);
    EXPECT_EQ(column()->frame(), CGRectMake(240, 0, 80, 480));
    EXPECT_EQ(column()->contentSize(), CGSizeMake(80, 960));
    EXPECT_TRUE(column()->isPagingEnabled());
    EXPECT_FALSE(column()->bounces());
    EXPECT_EQ(column()->superview(), window());

    // The first page is built at once, one column width to the right of its slots; the rest still
    // holds the switcher's own views.
    ASSERT_EQ(iconCount(), 8u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(inColumn(i)) << i;
        EXPECT_EQ(icon(i)->frame(), CGRectMake(0, 0, 60, 62)) << i;
    }
    EXPECT_FALSE(inColumn(6));
    EXPECT_FALSE(inColumn(7));
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(icon(i)->presentationTransform(), CGAffineTransformMakeTranslation(80, translationsY()[i])) << i;
    const std::vector<double> ys = translationsY();
    EXPECT_EQ(std::vector<double>(ys.begin(), ys.begin() + 6), (std::vector<double>{10, 89, 168, 247, 326, 405}));

    advanceTo(t0, 0.94);
    EXPECT_EQ(panelState(), PanelState::Open);
    ASSERT_EQ(iconCount(), 8u);
    EXPECT_TRUE(inColumn(6));
    EXPECT_TRUE(inColumn(7));
    EXPECT_EQ(translationsX(), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(translationsY(), (std::vector<double>{10, 89, 168, 247, 326, 405, 490, 569}));
    EXPECT_EQ(column()->subviews().size(), 8u);
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"App 0", "App 1", "App 2", "App 3", "App 4", "App 5",
                                                       "App 6", "App 7"}));
}

struct ScreenCase {
    const char* profile;
    int apps;
    unsigned perPage;
    CGRect frame;
    CGSize content;
    std::vector<double> ys;
};

TEST_F(AppColumnTest, PageArithmeticOnEachScreen) {
    const ScreenCase cases[] = {
        // 568 high: (558) / 72 = 7 per page, floor((548 − 434) / 6) = 19.
        {"iPhone 5", 9, 7, CGRectMake(240, 0, 80, 568), CGSizeMake(80, 1136),
         {10, 91, 172, 253, 334, 415, 496, 578, 659}},
        // A pad: 76-point icons, (1014) / 86 = 11 per page, floor((1004 − 836) / 10) = 16.
        {"iPad 2", 12, 11, CGRectMake(674, 0, 94, 1024), CGSizeMake(94, 2048),
         {10, 102, 194, 286, 378, 470, 562, 654, 746, 838, 930, 1034}},
        // Exactly one page: everything is built at opening, nothing afterwards.
        {"iPhone 4S", 6, 6, CGRectMake(240, 0, 80, 480), CGSizeMake(80, 480), {10, 89, 168, 247, 326, 405}},
        // One app more than a page: the extra one lands at the top of page two.
        {"iPhone 4S", 7, 6, CGRectMake(240, 0, 80, 480), CGSizeMake(80, 960), {10, 89, 168, 247, 326, 405, 490}},
        {"iPhone 4S", 1, 6, CGRectMake(240, 0, 80, 480), CGSizeMake(80, 480), {10}},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + ", " + std::to_string(c.apps) + " apps");
        boot(withApps(c.apps, c.profile));
        openAndSettle();
        EXPECT_EQ(iconsPerPage(), c.perPage);
        ASSERT_NE(column(), nullptr);
        EXPECT_EQ(column()->frame(), c.frame);
        EXPECT_EQ(column()->contentSize(), c.content);
        EXPECT_EQ(translationsY(), c.ys);
        EXPECT_EQ(column()->subviews().size(), size_t(c.apps));
        for (size_t i = 0; i < iconCount(); ++i) EXPECT_TRUE(icon(i)->isUserInteractionEnabled()) << i;
    }
}

TEST_F(AppColumnTest, NoAppsMakeNoColumn) {
    boot(withApps(0));
    openAndSettle();
    EXPECT_EQ(iconsPerPage(), 0u);
    EXPECT_EQ(column(), nullptr);
    EXPECT_EQ(iconCount(), 0u);
    EXPECT_EQ(panelState(), PanelState::Open);
}

// SpringBoard 5 hands its views out in no particular order; the bar's frames give the order. On 6
// the identifiers come in display order and are used as they come.
TEST_F(AppColumnTest, BothGatheringPathsFollowTheSwitchersBarOrder) {
    for (const char* version : {"5.0", "5.1", "6.0", "6.1"}) {
        SCOPED_TRACE(version);
        auto options = withApps(5, "iPhone 4S", version);
        options.frontApp = appId(2);
        boot(options);
        openAndSettle();
        // The front app moves to the head of the switcher as its top app and is left out.
        EXPECT_EQ(columnNames(), (std::vector<std::string>{"App 0", "App 1", "App 3", "App 4"}));
        // Each column view carries its switcher view's icon and delegate, so taps and holds on it
        // reach SpringBoard's switcher handling.
        rt::Object* switcher = rt::sendClass<rt::Object*>(rt::getClass("SBAppSwitcherController"),
                                                          rt::sel("sharedInstance"));
        for (size_t i = 0; i < iconCount(); ++i)
            EXPECT_EQ(rt::send<rt::Object*>(icon(i), rt::sel("delegate")), switcher) << i;
    }
}

struct GatherOrderCase {
    const char* version;
    std::vector<std::string> column;
};

// Which SpringBoard gathers which way: 5 hands out views and only their frames order them; 6 names
// its apps in display order and the column keeps that order, frames or not.
TEST_F(AppColumnTest, OnlySpringBoard5SortsByTheBarsFrames) {
    const std::vector<std::string> barOrder = {"App 0", "App 1", "App 2", "App 3"};
    const std::vector<std::string> identifierOrder = {"App 3", "App 2", "App 1", "App 0"};
    const GatherOrderCase cases[] = {
        {"5.0", barOrder}, {"5.1.1", barOrder}, {"6.0", identifierOrder}, {"6.1", identifierOrder}};
    for (const GatherOrderCase& c : cases) {
        SCOPED_TRACE(c.version);
        gReversedIdentifiers = nullptr;
        boot(withApps(4, "iPhone 4S", c.version));
        gBarOrderIdentifiers = nullptr;
        MSHookMessageEx(rt::getClass("SBAppSwitcherController"), rt::sel("_bundleIdentifiersForViewDisplay"),
                        &reversedIdentifiers, &gBarOrderIdentifiers);
        openAndSettle();
        EXPECT_EQ(columnNames(), c.column);
    }
    gReversedIdentifiers = nullptr;
}

struct ShelfCase {
    const char* name;
    int apps;
    int shelfAt;
    std::vector<std::string> column;
    CGSize content;
};

// The shelf app cannot be closed from the switcher; it is dropped wherever it falls, and the pages
// close up behind it.
TEST_F(AppColumnTest, TheShelfAppIsLeftOutWhereverItFalls) {
    const ShelfCase cases[] = {
        {"first of all", 3, 0, {"App 1", "App 2"}, CGSizeMake(80, 480)},
        {"on the first page", 7, 2, {"App 0", "App 1", "App 3", "App 4", "App 5", "App 6"}, CGSizeMake(80, 480)},
        {"on a later page", 8, 7, {"App 0", "App 1", "App 2", "App 3", "App 4", "App 5", "App 6"},
         CGSizeMake(80, 960)},
        {"the only app", 1, 0, {}, CGSizeMake(80, 0)},
    };
    for (const ShelfCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto options = withApps(c.apps);
        options.apps[size_t(c.shelfAt)] = {"com.apple.newsstand", "Newsstand"};
        boot(options);
        openAndSettle();
        EXPECT_EQ(iconsPerPage(), 6u);
        ASSERT_NE(column(), nullptr) << "the column exists even when every app was left out";
        EXPECT_EQ(columnNames(), c.column);
        EXPECT_EQ(column()->contentSize(), c.content);
        EXPECT_EQ(column()->subviews().size(), c.column.size());
        for (size_t i = 0; i < iconCount(); ++i)
            EXPECT_EQ(icon(i)->transform(), CGAffineTransformMakeTranslation(0, 10 + 79 * double(i % 6) + 480 * double(i / 6)))
                << i;
    }
}

// A shelf app on the first page pulls the first app of page two up into the first page, where it
// slides in with the others.
TEST_F(AppColumnTest, ShelfOnFirstPagePullsTheNextAppIntoTheOpening) {
    auto options = withApps(7);
    options.apps[1] = {"com.apple.newsstand", "Newsstand"};
    boot(options);
    const double t0 = platform::now();
    gesture();
    ASSERT_EQ(iconCount(), 6u);
    EXPECT_EQ(column()->contentSize(), CGSizeMake(80, 480));
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(icon(i)->presentationTransform().tx, 80) << i;
    EXPECT_EQ(nameOf(icons()->objectAtIndex(5)), "App 6");
    advanceTo(t0, 0.934);
    EXPECT_EQ(panelState(), PanelState::Animating);
    advanceTo(t0, 0.936);
    EXPECT_EQ(panelState(), PanelState::Open);
}

// The page arithmetic's conversions, where a careless one moves an icon by a point or divides by
// zero.
TEST(ColumnGeometry, ConversionsAndDegenerateScreens) {
    struct PerPage { CGFloat H; int32_t h; uint32_t expected; };
    const PerPage perPage[] = {
        {480, 62, 6}, {480.9, 62, 6}, {568, 62, 7}, {1024, 76, 11},
        {480, 460, 1}, {480, 461, 0},   // an icon taller than the screen allows fits no page
        {480, -10, 0},                  // no divisor
        {5, 62, 0}, {0, -5, 0},         // no room at all; never a negative count
    };
    for (const auto& c : perPage) EXPECT_EQ(panel::iconsPerPage(c.H, c.h), c.expected) << c.H << " " << c.h;

    struct Spacing { CGFloat H, h; uint32_t P; int32_t expected; };
    const Spacing spacing[] = {
        {480, 62, 6, 17}, {568, 62, 7, 19}, {1024, 76, 11, 16},
        {480, 300, 1, 0},   // one per page: no row to space
        {480, 470, 0, 0},   // none per page: P − 1 wraps to a huge divisor
        {480, 62, 8, -6},   // more per page than fit: negative, floored toward −∞
    };
    for (const auto& c : spacing) EXPECT_EQ(panel::rowSpacing(c.H, c.h, c.P), c.expected) << c.P;

    EXPECT_EQ(panel::pageCount(8, 6), 2);
    EXPECT_EQ(panel::pageCount(6, 6), 1);
    EXPECT_EQ(panel::pageCount(0, 6), 0);
    EXPECT_EQ(panel::pageCount(5, 0), 5);
    EXPECT_EQ(panel::slotOffsetY(7, 62, 17, 6, 480), 569);
    EXPECT_EQ(panel::slotOffsetY(3, 300, 0, 1, 480), 10 + 3 * 480);
    EXPECT_EQ(panel::slotOffsetY(3, 470, 0, 0, 480), 10 + 3 * 480);

    // The showing page: both bounds strict, the lower one on truncated values.
    struct Showing { CGFloat ty, offset, height; bool expected; };
    const Showing showing[] = {
        {490, 480, 480, true},   {480, 480, 480, false}, {480.9, 480.2, 480, false},
        {490.9, 490.2, 480, false}, {959, 480, 480, true}, {960, 480, 480, false},
        {10, 0, 480, true},      {569, 480, 480, true},  {89, 480, 480, false},
    };
    for (const auto& c : showing)
        EXPECT_EQ(panel::onShowingPage(c.ty, c.offset, c.height), c.expected) << c.ty << " at " << c.offset;
    EXPECT_EQ(panel::truncToInt32(std::nan("")), 0);
    EXPECT_EQ(panel::truncToInt32(1e300), INT32_MAX);
    EXPECT_EQ(panel::truncToInt32(-490.9), -490);
}

struct TallIconCase {
    CGFloat iconHeight;
    unsigned perPage;
};

// Icons too tall for more than one to a page, or for any page at all, still open the panel once,
// with one icon to a page, and close it again.
TEST_F(AppColumnTest, TallIconsGetAPageEachAndTheOpeningStillEndsOnce) {
    const TallIconCase cases[] = {{300, 1}, {470, 0}, {2000, 0}};
    for (const TallIconCase& c : cases) {
        SCOPED_TRACE(c.iconHeight);
        boot(withApps(3));
        sb::setDefaultIconViewSize(CGSizeMake(60, c.iconHeight));
        const double t0 = platform::now();
        gesture();
        EXPECT_EQ(iconsPerPage(), c.perPage);
        ASSERT_NE(column(), nullptr);
        EXPECT_EQ(column()->contentSize(), CGSizeMake(80, 3 * 480));
        // With one to a page the only first-page icon ends the opening at 0.375 s; with none the
        // main animation does at 0.5 s.
        const double end = c.perPage == 1 ? 0.375 : 0.5;
        advanceTo(t0, end - 0.001);
        EXPECT_EQ(panelState(), PanelState::Animating);
        advanceTo(t0, end + 0.001);
        EXPECT_EQ(panelState(), PanelState::Open);
        settle();
        ASSERT_EQ(iconCount(), 3u);
        EXPECT_EQ(column()->subviews().size(), 3u) << "later pages were built more than once";
        EXPECT_EQ(translationsY(), (std::vector<double>{10, 490, 970}));
        EXPECT_EQ(translationsX(), (std::vector<double>{0, 0, 0}));

        send<BOOL>("dismissWithAnimation:", BOOL{YES});
        settle();
        EXPECT_EQ(panelState(), PanelState::Closed);
    }
}

}  // namespace
