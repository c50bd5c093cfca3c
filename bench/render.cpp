// Rendering the open panel at an iPhone 5's 640 x 1136 pixels, the way a screenshot is drawn (the
// same call, minus the file), and a frame in the middle of the opening animation (translations
// and the fading dim). The screen is at full brightness; the backlight's dimming of a darker
// screen, one more pass over every pixel, is measured apart.

#include "OpenPanel.h"

#include "render/Renderer.h"

#include <benchmark/benchmark.h>

namespace {

void renderAt(benchmark::State& state, double settle, float brightness = 1) {
    bench::OpenPanel booted(settle, brightness);
    render::Renderer renderer;
    int width = 0, height = 0;
    for (auto _ : state) {
        const cg::Bitmap& frame = renderer.draw();
        benchmark::DoNotOptimize(frame.pixels.data());
        width = frame.width;
        height = frame.height;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}

void BM_DrawOpenPanel(benchmark::State& state) { renderAt(state, 1.5); }
BENCHMARK(BM_DrawOpenPanel)->Unit(benchmark::kMicrosecond);

void BM_DrawOpeningMidway(benchmark::State& state) { renderAt(state, 0.3); }
BENCHMARK(BM_DrawOpeningMidway)->Unit(benchmark::kMicrosecond);

void BM_DrawOpenPanelDimmed(benchmark::State& state) { renderAt(state, 1.5, 0.5); }
BENCHMARK(BM_DrawOpenPanelDimmed)->Unit(benchmark::kMicrosecond);

}  // namespace
