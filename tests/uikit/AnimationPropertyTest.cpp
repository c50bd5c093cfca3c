// Any sequence of animations, takeovers, removals, releases and clock advances keeps the
// completion contract: each completion runs exactly once, never early, at its end when nothing
// interrupted it, and nothing is leaked.

#include "Support.h"

#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <map>

using namespace uikit_test;

namespace {

// Weighted in genStep as 6:1:1:4:1 out of 13, so about 46% of steps animate and 31% advance the
// clock.
enum class Kind { Animate, Remove, Release, Advance, RemoveAll };

// One random action. Fields a kind does not use are ignored; for example, Advance reads only
// duration.
struct Step {
    Kind kind;
    int view;         // 0..3
    int property;     // 0 transform, 1 alpha, 2 center, 3 colour
    double duration;  // also the advance
    double delay;
    bool fromCurrent;
    bool captureView;  // the completion holds a reference to the view
};

// Durations and delays come from small fixed sets that include 0, so zero-length and zero-delay
// animations come up often.
rc::Gen<Step> genStep() {
    return rc::gen::build<Step>(
        rc::gen::set(&Step::kind, rc::gen::weightedElement<Kind>({{6, Kind::Animate},
                                                                   {1, Kind::Remove},
                                                                   {1, Kind::Release},
                                                                   {4, Kind::Advance},
                                                                   {1, Kind::RemoveAll}})),
        rc::gen::set(&Step::view, rc::gen::inRange(0, 4)), rc::gen::set(&Step::property, rc::gen::inRange(0, 4)),
        rc::gen::set(&Step::duration, rc::gen::element(0.0, 0.1, 0.112, 0.3, 0.375, 0.5)),
        rc::gen::set(&Step::delay, rc::gen::element(0.0, 0.05, 0.112, 0.224, 0.4)),
        rc::gen::set(&Step::fromCurrent, rc::gen::arbitrary<bool>()),
        rc::gen::set(&Step::captureView, rc::gen::arbitrary<bool>()));
}

// Bookkeeping for one completion: the window [start, end] in which it may run, how often it ran,
// when, and with which flag.
struct Record {
    double start, end;
    int runs = 0;
    // -1 marks a completion that has not run yet.
    double ranAt = -1;
    BOOL finished = NO;
};

// Each case starts from a reset process and, after its scope, compares the live UIView count with
// the count taken at the start.
RC_GTEST_PROP(AnimationProperty, CompletionsRunExactlyOnceAndNothingLeaks, ()) {
    platform::resetProcess();
    const auto baseline = rt::liveInstancesOfKind(UIView::classObject());
    // A size of 40 bounds the length of the step list.
    const auto steps = *rc::gen::resize(40, rc::gen::container<std::vector<Step>>(genStep()));
    {
        auto window = rt::make<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
        std::vector<rt::Ref<UIView>> views(4);
        // Views are created on first use, so after a Release the next step on that slot makes a
        // fresh view in the window.
        auto viewAt = [&](int i) {
            if (!views[i]) {
                views[i] = rt::make<UIView>(CGRectMake(10 * i, 0, 60, 62));
                window->addSubview(views[i].get());
            }
            return views[i].get();
        };
        // unique_ptr keeps each Record at a fixed address while the vector grows, because
        // completions capture the raw pointer.
        std::vector<std::unique_ptr<Record>> records;
        for (const Step& s : steps) {
            switch (s.kind) {
            case Kind::Animate: {
                UIView* v = viewAt(s.view);
                records.push_back(std::make_unique<Record>());
                Record* r = records.back().get();
                r->start = platform::now();
                // For example, an animation started at 0.3 with delay 0.112 and duration 0.375
                // must complete by 0.787.
                r->end = r->start + s.delay + s.duration;
                // Only when captureView is set does the completion keep the view alive, which lets
                // it outlive a Release step.
                rt::Ref<UIView> held = s.captureView ? rt::Ref<UIView>(v) : nullptr;
                unsigned options = s.fromCurrent ? unsigned(UIViewAnimationOptionBeginFromCurrentState) : 0u;
                UIView::animateWithDurationDelayOptionsAnimationsCompletion(
                    s.duration, s.delay, options,
                    [v, &s] {
                        // The animations block captures v as a bare pointer; the model value is in
                        // place right after the call, so the block runs while v is still alive.
                        switch (s.property) {
                        case 0: v->setTransform(CGAffineTransformTranslate(v->transform(), 80, 0)); break;
                        // Alpha flips between 0 and 1, so each animation changes the value.
                        case 1: v->setAlpha(v->alpha() > 0.5 ? 0 : 1); break;
                        case 2: v->setCenter({v->center().x, v->center().y + 10}); break;
                        default: v->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.7).get()); break;
                        }
                    },
                    [r, held](BOOL finished) {
                        // The completion captures r and held by value, so it does not depend on
                        // this loop iteration.
                        r->runs++;
                        r->ranAt = platform::now();
                        r->finished = finished;
                        if (held) held->setHidden(YES);  // the captured view is still usable
                    });
                break;
            }
            case Kind::Remove:
                // Detaching a view interrupts its animations, so their completions run early with
                // finished NO.
                if (views[s.view]) views[s.view]->removeFromSuperview();
                break;
            // Drops only the test's reference; the window or a completion may still hold the view.
            case Kind::Release: views[s.view] = nullptr; break;
            case Kind::RemoveAll:
                if (views[s.view]) views[s.view]->removeAllAnimations();
                break;
            case Kind::Advance: platform::advance(s.duration); break;
            }
            // Checked after every step, so a completion that runs twice is caught at the step that
            // caused it.
            for (const auto& r : records) RC_ASSERT(r->runs <= 1);
        }
        // No single step ends more than 0.9 s after it starts (0.4 s of delay plus 0.5 s of
        // duration), so 10 s settles every completion.
        platform::advance(10);
        for (const auto& r : records) {
            RC_ASSERT(r->runs == 1);
            RC_ASSERT(r->ranAt >= r->start);
            // 1e-9 absorbs rounding in the sums of delay, duration and advances.
            RC_ASSERT(r->ranAt <= r->end + 1e-9);
            // Run to the end: reported at exactly its end instant.
            if (r->finished) RC_ASSERT(std::fabs(r->ranAt - r->end) < 1e-9);
        }
        RC_ASSERT(uikit::pendingTransactions() == 0u);
        for (auto& v : views)
            if (v) RC_ASSERT(!v->isAnimating());
    }
    // Views come back to the baseline only once every completion that held a reference has run and
    // been destroyed.
    RC_ASSERT(rt::liveInstancesOfKind(UIView::classObject()) == baseline);
    // A second reset leaves nothing behind for the next generated case.
    platform::resetProcess();
}

}  // namespace
