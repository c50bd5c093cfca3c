// Advancing the virtual clock through a busy second of block animations: many views, each with a
// few staggered animations of several properties, as the panel's opening and closing produce them.

#include "uikit/UIKit.h"

#include "platform/Clock.h"
#include "platform/Process.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void startBusySecond(std::vector<rt::Ref<UIView>>& views, int perView, int& completions) {
    for (size_t i = 0; i < views.size(); ++i) {
        UIView* v = views[i].get();
        for (int k = 0; k < perView; ++k) {
            UIView::animateWithDurationDelayOptionsAnimationsCompletion(
                0.375, (k * 0.112) + (i % 16) * 0.01, k % 2 ? UIViewAnimationOptionCurveEaseIn : UIViewAnimationOptionCurveEaseOut,
                [v, k] {
                    v->setTransform(CGAffineTransformTranslate(v->transform(), 80, 0));
                    if (k == 0) v->setAlpha(0.5);
                },
                [&completions](BOOL) { ++completions; });
        }
    }
}

// Starts the animations, then advances the clock in 60 frames over a second, reading every
// view's presentation geometry each frame as the renderer does.
void BM_BusySecond(benchmark::State& state) {
    const int viewCount = int(state.range(0));
    const int perView = int(state.range(1));
    int64_t completions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::resetProcess();
        auto window = rt::make<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
        std::vector<rt::Ref<UIView>> views;
        for (int i = 0; i < viewCount; ++i) {
            views.push_back(rt::make<UIView>(CGRectMake(240, 10 + i % 6 * 79, 60, 62)));
            window->addSubview(views.back().get());
        }
        int done = 0;
        state.ResumeTiming();

        startBusySecond(views, perView, done);
        double sum = 0;
        for (int frame = 0; frame < 60; ++frame) {
            platform::advance(1.0 / 60);
            for (auto& v : views) sum += v->presentationFrameOnScreen().origin.x + v->presentationAlpha();
        }
        platform::advance(1);
        benchmark::DoNotOptimize(sum);
        completions += done;
    }
    state.counters["completions/iter"] = benchmark::Counter(double(completions) / state.iterations());
    state.counters["animations"] = double(viewCount * perView);
}
BENCHMARK(BM_BusySecond)->Args({200, 3})->Args({200, 6})->Args({1000, 3})->Unit(benchmark::kMillisecond);

// Only the clock and the completions, no per-frame reads.
void BM_AdvanceOnly(benchmark::State& state) {
    const int viewCount = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        platform::resetProcess();
        std::vector<rt::Ref<UIView>> views;
        for (int i = 0; i < viewCount; ++i) views.push_back(rt::make<UIView>(CGRectMake(0, 0, 60, 62)));
        int done = 0;
        state.ResumeTiming();
        startBusySecond(views, 3, done);
        platform::advance(2);
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(BM_AdvanceOnly)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
