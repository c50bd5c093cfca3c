// Closing apps from the column at any moment of the panel's life (opening, open, closing, after a
// dismissal without animation, with the column scrolled) never closes an app twice, never leaves a
// closed app in the column, never leaves a column slot out of place once the panel rests, and
// always lets the panel end cleanly.

#include "panel/PanelFixture.h"

#include "panel/Panel.h"

#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <set>
#include <sstream>

namespace {

using tandro_test::PanelState;
using tandro_test::PanelTest;

enum class Kind { Gesture, DismissAnimated, DismissAtOnce, HoldIcon, HoldDate, ScrollColumn, Advance };

struct Step {
    Kind kind;
    int slot;       // HoldIcon: the row on the showing page; ScrollColumn: the page
    double seconds; // Advance
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
    static const char* names[] = {"Gesture", "DismissAnimated", "DismissAtOnce", "HoldIcon", "HoldDate",
                                  "ScrollColumn", "Advance"};
    os << names[static_cast<int>(s.kind)];
    if (s.kind == Kind::HoldIcon || s.kind == Kind::ScrollColumn) os << "(" << s.slot << ")";
    if (s.kind == Kind::Advance) os << "(" << s.seconds << ")";
    return os;
}

rc::Gen<Step> genStep() {
    return rc::gen::oneOf(
        rc::gen::map(rc::gen::element(Kind::Gesture, Kind::DismissAnimated, Kind::DismissAtOnce, Kind::HoldDate),
                     [](Kind k) { return Step{k, 0, 0}; }),
        rc::gen::map(rc::gen::inRange(0, 6), [](int slot) { return Step{Kind::HoldIcon, slot, 0}; }),
        rc::gen::map(rc::gen::inRange(0, 2), [](int page) { return Step{Kind::ScrollColumn, page, 0}; }),
        rc::gen::map(rc::gen::element(0.05, 0.1, 0.2, 0.3, 0.5, 1.0, 5.0),
                     [](double s) { return Step{Kind::Advance, 0, s}; }));
}

class ClosingAppsProperty : public PanelTest {
public:
    void TestBody() override {}

    void run(const std::vector<Step>& steps) {
        boot(withApps(10));
        // One full cycle first, so what a panel allocates once per process is in the baseline.
        openAndSettle();
        send<BOOL>("dismissWithAnimation:", BOOL{YES});
        settle();
        const int64_t windows = rt::liveInstancesNamed("UIWindow");
        const int64_t scrollViews = rt::liveInstancesNamed("UIScrollView");
        const int64_t buttons = rt::liveInstancesNamed("UIButton");

        std::set<std::string> closed;
        // A hold's app is closed when its icon's animation ends, which may be after the panel was
        // torn down and a new one gathered the app again; only apps closed before the showing
        // panel opened must be missing from its column.
        std::set<std::string> closedBeforeThisPanel;
        for (const Step& step : steps) {
            std::ostringstream where;
            where << step << " in " << panelState();
            RC_LOG() << where.str() << "\n";
            clearLog();
            const bool wasClosed = panelState() == PanelState::Closed;
            apply(step);
            if (wasClosed && panelState() != PanelState::Closed) closedBeforeThisPanel = closed;
            for (const std::string& id : details("app.closed")) {
                RC_ASSERT(closed.insert(id).second);
            }
            RC_ASSERT(panelState() != PanelState::Inconsistent);
            if (panelState() == PanelState::Open && platform::pending() == 0) checkRestingColumn(closedBeforeThisPanel);
        }

        settle();
        RC_ASSERT(panelState() == PanelState::Closed || panelState() == PanelState::Open);
        if (panelState() == PanelState::Open) checkRestingColumn(closedBeforeThisPanel);
        RC_ASSERT(send<BOOL>("dismissWithAnimation:", BOOL{NO}) == YES);
        settle();
        RC_ASSERT(panelState() == PanelState::Closed);
        RC_ASSERT(rt::liveInstancesNamed("UIWindow") == windows);
        RC_ASSERT(rt::liveInstancesNamed("UIScrollView") == scrollViews);
        RC_ASSERT(rt::liveInstancesNamed("UIButton") == buttons);
        shutdown();
    }

private:
    // At rest, the column holds each remaining app once, none of them closed, each in its slot.
    static void checkRestingColumn(const std::set<std::string>& closed) {
        std::set<std::string> names;
        for (size_t i = 0; i < iconCount(); ++i) {
            const std::string name = nameOf(icons()->objectAtIndex(i));
            RC_ASSERT(names.insert(name).second);
            RC_ASSERT(closed.count(appIdForName(name)) == 0u);
            UIView* v = icon(i);
            RC_ASSERT(v->superview() == column());
            RC_ASSERT(!v->isHidden());
            RC_ASSERT(v->transform() == CGAffineTransformMakeTranslation(0, panel::slotOffsetY(i, 62, 17, 6, 480)));
        }
    }
    static std::string appIdForName(const std::string& name) { return appId(std::stoi(name.substr(4))); }

    static void apply(const Step& step) {
        switch (step.kind) {
            case Kind::Gesture: gesture(); break;
            case Kind::DismissAnimated: send<BOOL>("dismissWithAnimation:", BOOL{YES}); break;
            case Kind::DismissAtOnce: send<BOOL>("dismissWithAnimation:", BOOL{NO}); break;
            case Kind::HoldIcon: {
                if (!column()) break;
                // The middle of that row on the showing page, whichever icon is there now.
                uikit::touch::hold(CGPointMake(270, 10 + 79 * step.slot + 31), 0.7);
                break;
            }
            case Kind::HoldDate:
                if (UIView* date = view("_dateView")) uikit::touch::hold(middleOnScreen(date), 0.7);
                break;
            case Kind::ScrollColumn:
                if (UIScrollView* col = column()) col->setContentOffset(CGPointMake(0, 480.0 * step.slot));
                break;
            case Kind::Advance: advance(step.seconds); break;
        }
    }
};

RC_GTEST_PROP(ClosingApps, AnySequenceClosesEachAppOnceAndLeavesTheColumnInOrder, ()) {
    const auto steps = *rc::gen::resize(30, rc::gen::container<std::vector<Step>>(genStep()));
    ClosingAppsProperty fixture;
    fixture.run(steps);
}

}  // namespace
