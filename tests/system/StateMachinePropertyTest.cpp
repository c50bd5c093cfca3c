// The panel's states under any sequence of gestures, dismissals, locks and clock advances, checked
// against a small model of Closed, Opening, Open and Closing. The model does not know the exact
// length of the animations, so an advance may resolve Opening or Closing or leave them running, but
// a long advance must resolve them, and no step may ever take a path the model forbids.

#include "support/SystemFixture.h"

#include "springboard/SBControllers.h"

#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <sstream>

namespace {

using tandro_test::PanelState;
using tandro_test::SystemFixture;

enum class Model { Closed, Opening, Open, Closing };

const char* modelName(Model m) {
    switch (m) {
        case Model::Closed: return "Closed";
        case Model::Opening: return "Opening";
        case Model::Open: return "Open";
        case Model::Closing: return "Closing";
    }
    return "?";
}

PanelState looks(Model m) {
    switch (m) {
        case Model::Closed: return PanelState::Closed;
        case Model::Open: return PanelState::Open;
        default: return PanelState::Animating;
    }
}

enum class Kind { Gesture, Deactivate, Abort, OtherListener, DoubleTap, DismissAnimated, DismissAtOnce, Lock, Advance };

struct Step {
    Kind kind;
    double seconds;  // for Advance
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
    static const char* names[] = {"Gesture", "Deactivate", "Abort", "OtherListener", "DoubleTap",
                                  "DismissAnimated", "DismissAtOnce", "Lock", "Advance"};
    os << names[static_cast<int>(s.kind)];
    if (s.kind == Kind::Advance) os << "(" << s.seconds << ")";
    return os;
}

rc::Gen<Step> genStep() {
    return rc::gen::oneOf(
        rc::gen::map(rc::gen::element(Kind::Gesture, Kind::Deactivate, Kind::Abort, Kind::OtherListener, Kind::DoubleTap,
                                      Kind::DismissAnimated, Kind::DismissAtOnce, Kind::Lock),
                     [](Kind k) { return Step{k, 0}; }),
        rc::gen::map(rc::gen::element(0.0, 0.05, 0.1, 0.2, 0.3, 0.45, 0.5, 0.7, 1.0, 5.0),
                     [](double s) { return Step{Kind::Advance, s}; }));
}

class StateMachineProperty : public SystemFixture {
public:
    void TestBody() override {}

    // Runs the steps and checks every one against the model.
    void run(const std::vector<Step>& steps) {
        auto o = defaultOptions();
        o.apps = {{"com.apple.mobilesafari", ""}, {"com.apple.mobilemail", ""}, {"com.apple.MobileSMS", ""},
                  {"com.apple.mobilenotes", ""},  {"com.apple.Maps", ""},       {"com.apple.camera", ""},
                  {"com.apple.weather", ""}};
        boot(o);
        // One full cycle first, so what a panel allocates once per process is already there.
        gesture();
        settle();
        gesture();
        settle();
        RC_ASSERT(panelState() == PanelState::Closed);
        const int64_t baseline = rt::liveObjects();

        Model model = Model::Closed;
        for (const Step& step : steps) {
            std::ostringstream where;
            where << step << " from " << modelName(model);
            RC_LOG() << where.str() << "\n";
            model = apply(step, model);
            PanelState seen = panelState();
            RC_ASSERT(seen != PanelState::Inconsistent);
            RC_ASSERT(seen == looks(model));
            if (model == Model::Closed)
                for (const std::string& name : viewFields()) RC_ASSERT(field(name) == nullptr);
        }

        // Whatever the sequence, the panel settles, closes at once when asked, and leaves nothing.
        settle();
        RC_ASSERT(panelState() == PanelState::Closed || panelState() == PanelState::Open);
        RC_ASSERT(send<BOOL>("dismissWithAnimation:", BOOL{NO}) == YES);
        settle();
        RC_ASSERT(panelState() == PanelState::Closed);
        RC_ASSERT(rt::liveObjects() == baseline);
        shutdown();
    }

private:
    static bool animatingState(Model m) { return m == Model::Opening || m == Model::Closing; }

    // An animated dismissal request as every caller makes it: only an Open panel starts closing.
    static Model afterAnimatedDismissal(Model m) { return m == Model::Open ? Model::Closing : m; }

    Model apply(const Step& step, Model m) {
        switch (step.kind) {
            case Kind::Gesture: {
                rt::Ref<LAEvent> e = gesture();
                RC_ASSERT(e->isHandled() == YES);
                return m == Model::Closed ? Model::Opening : afterAnimatedDismissal(m);
            }
            case Kind::Deactivate: {
                rt::Ref<LAEvent> e = deactivate();
                Model next = afterAnimatedDismissal(m);
                RC_ASSERT((e->isHandled() == YES) == (m != Model::Closed));
                return next;
            }
            case Kind::Abort:
            case Kind::OtherListener: {
                rt::Ref<LAEvent> e = step.kind == Kind::Abort ? abortEvent() : otherListenerHandled();
                RC_ASSERT(e->isHandled() == NO);
                return afterAnimatedDismissal(m);
            }
            case Kind::DoubleTap:
                send("doubleTapBackground");
                return afterAnimatedDismissal(m);
            case Kind::DismissAnimated: {
                BOOL result = send<BOOL>("dismissWithAnimation:", BOOL{YES});
                RC_ASSERT((result == YES) == (m == Model::Open));
                return afterAnimatedDismissal(m);
            }
            case Kind::DismissAtOnce:
                RC_ASSERT(send<BOOL>("dismissWithAnimation:", BOOL{NO}) == YES);
                return Model::Closed;
            case Kind::Lock:
                SBAwayController::sharedAwayController()->pressLockButton();
                return Model::Closed;
            case Kind::Advance: {
                advance(step.seconds);
                if (!animatingState(m)) return m;
                PanelState seen = panelState();
                Model ended = m == Model::Opening ? Model::Open : Model::Closed;
                if (step.seconds >= 5.0) RC_ASSERT(seen == looks(ended));
                // Still running, or ended the way this animation ends; never anything else.
                RC_ASSERT(seen == PanelState::Animating || seen == looks(ended));
                return seen == PanelState::Animating ? m : ended;
            }
        }
        return m;
    }
};

RC_GTEST_PROP(StateMachine, AnySequenceFollowsThePanelModel, ()) {
    const auto steps = *rc::gen::resize(40, rc::gen::container<std::vector<Step>>(genStep()));
    StateMachineProperty fixture;
    fixture.run(steps);
}

}  // namespace
