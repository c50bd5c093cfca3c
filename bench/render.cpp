// Rendering the open panel at an iPhone 5's 640 x 1136 pixels, drawing and PNG encoding measured
// apart, and a frame in the middle of the opening animation (translations and the fading dim).

#include "activator/LAActivator.h"
#include "device/Device.h"
#include "platform/Clock.h"
#include "render/Renderer.h"
#include "springboard/SBApplication.h"
#include "springboard/SpringBoard.h"
#include "uikit/UIImage.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Booted {
    std::unique_ptr<device::TemporaryRoot> root;
    std::unique_ptr<device::Device> device;
    render::Backdrop backdrop;

    explicit Booted(double settle) {
        root = std::make_unique<device::TemporaryRoot>();
        device::BootOptions o;
        o.profile = "iPhone 5";
        o.systemVersion = "6.0";
        o.root = root->path();
        for (const char* id : {"com.apple.mobilesafari", "com.apple.MobileSMS", "com.apple.mobilemail", "com.apple.Music",
                               "com.apple.Maps", "com.apple.weather", "com.apple.mobilenotes", "com.apple.mobilecal",
                               "com.apple.camera"})
            o.apps.push_back({id, {}});
        o.frontApp = "com.apple.mobilesafari";
        o.nowPlaying = device::NowPlayingSpec{"com.apple.Music", std::string("Benchmark"), true, {}, true};
        device = std::make_unique<device::Device>(o);
        LAActivator::sharedInstance()->sendEvent("rv.tandro");
        platform::advance(settle);
        SpringBoard* board = SpringBoard::shared();
        for (SBApplication* a : board->installedApplications())
            backdrop.homeApps.push_back({a->name(), rt::cast<UIImage>(a->iconImage()), a->identifier()});
        SBApplication* front = board->frontApplication();
        backdrop.hasFrontApp = front != nullptr;
        if (front) backdrop.frontApp = {front->name(), rt::cast<UIImage>(front->iconImage()), front->identifier()};
    }
};

void renderAt(benchmark::State& state, double settle) {
    Booted booted(settle);
    render::Renderer renderer;
    for (auto _ : state) {
        renderer.draw(booted.backdrop, 2.0);
        benchmark::DoNotOptimize(renderer.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(renderer.width()) + "x" + std::to_string(renderer.height()));
}

void BM_DrawOpenPanel(benchmark::State& state) { renderAt(state, 1.5); }
BENCHMARK(BM_DrawOpenPanel)->Unit(benchmark::kMicrosecond);

void BM_DrawOpeningMidway(benchmark::State& state) { renderAt(state, 0.3); }
BENCHMARK(BM_DrawOpeningMidway)->Unit(benchmark::kMicrosecond);

void BM_EncodePng(benchmark::State& state) {
    Booted booted(1.5);
    render::Renderer renderer;
    renderer.draw(booted.backdrop, 2.0);
    render::Image image = renderer.snapshot();
    size_t bytes = 0;
    for (auto _ : state) {
        auto png = render::encodePng(image);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

}  // namespace
