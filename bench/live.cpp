// The live page's frame path on an iPhone 5 (640 x 1136 pixels) with the panel opening: moving the
// clock a 60th of a second, drawing, the change check and PNG encoding, as the server does per
// frame; and a frame of an idle device, which should cost nothing.

#include "coregraphics/CGPng.h"
#include "serve/LiveDevice.h"

#include <benchmark/benchmark.h>

namespace {

using sim::serve::LiveDevice;

// The opening animation played at a tenth of its speed, so every frame differs from the last.
void framesWhileOpening(benchmark::State& state) {
    LiveDevice live({});
    size_t bytes = 0, frames = 0;
    double opened = -1;
    for (auto _ : state) {
        if (opened < 0 || live.session().now() - opened > 0.9) {
            state.PauseTiming();
            live.handle(R"({"type":"line","text":"deactivate"})");
            live.elapse(2);
            live.frame();
            live.handle(R"({"type":"line","text":"activate"})");
            opened = live.session().now();
            state.ResumeTiming();
        }
        live.elapse(1.0 / 600);
        if (auto f = live.frame()) {
            bytes += f->png.size();
            ++frames;
        }
    }
    state.counters["frames"] = double(frames);
    state.counters["png_kB"] = frames ? double(bytes) / frames / 1024 : 0;
}
BENCHMARK(framesWhileOpening)->Unit(benchmark::kMillisecond);

void idleTick(benchmark::State& state) {
    LiveDevice live({});
    live.elapse(3);
    live.frame();
    size_t frames = 0;
    for (auto _ : state) {
        live.elapse(1.0 / 60000);
        if (live.frame()) ++frames;
    }
    state.counters["frames"] = double(frames);
}
BENCHMARK(idleTick)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// One mid-opening frame, drawn and encoded apart.
cg::Bitmap midOpening() {
    LiveDevice live({});
    live.elapse(1);
    live.handle(R"({"type":"line","text":"activate"})");
    live.elapse(0.15);
    return live.session().screenshot(0);
}

void encodeFrame(benchmark::State& state) {
    cg::Bitmap image = midOpening();
    size_t bytes = 0;
    for (auto _ : state) bytes = cg::encodePng(image).size();
    state.counters["kB"] = double(bytes) / 1024;
}
BENCHMARK(encodeFrame)->Unit(benchmark::kMillisecond);

void drawFrame(benchmark::State& state) {
    LiveDevice live({});
    live.elapse(1);
    live.handle(R"({"type":"line","text":"activate"})");
    live.elapse(0.15);
    for (auto _ : state) benchmark::DoNotOptimize(live.session().screenshot(0));
}
BENCHMARK(drawFrame)->Unit(benchmark::kMillisecond);

}  // namespace
