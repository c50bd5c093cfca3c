// What a matrix run costs: a boot alone (a fresh device root, SpringBoard and Tandro.dylib loaded,
// then the device ended), and the play of a scenario after its boot, with the virtual seconds it
// covers per real second as a counter.

#include "Scenario.h"
#include "Session.h"

#include "device/Device.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void BM_Boot(benchmark::State& state) {
    for (auto _ : state) {
        device::TemporaryRoot root;
        device::BootOptions o;
        o.profile = "iPhone 4S";
        o.systemVersion = "6.0";
        o.root = root.path();
        o.apps = {{"com.apple.mobilesafari", {}}, {"com.apple.mobilemail", {}}};
        device::Device d(o);
        benchmark::DoNotOptimize(d.libraries().size());
    }
    state.counters["private_library_copies"] = device::Device::usesPrivateCopies();
}
BENCHMARK(BM_Boot)->Unit(benchmark::kMillisecond);

// The boot alone, the device root made once: what SpringBoard and the library loader cost.
void BM_BootInExistingRoot(benchmark::State& state) {
    device::TemporaryRoot root;
    for (auto _ : state) {
        device::BootOptions o;
        o.profile = "iPhone 4S";
        o.systemVersion = "6.0";
        o.root = root.path();
        device::Device d(o);
        benchmark::DoNotOptimize(d.libraries().size());
    }
}
BENCHMARK(BM_BootInExistingRoot)->Unit(benchmark::kMillisecond);

// A long scenario without screenshots: 200 openings and dismissals over ten apps, every tenth by
// launching an app from the column, 600 virtual seconds.
sim::Scenario longScenario() {
    std::string text =
        "device \"iPhone 5\" ios 6.0\n"
        "apps com.apple.mobilesafari com.apple.MobileSMS com.apple.mobilemail com.apple.Music com.apple.Maps "
        "com.apple.weather com.apple.mobilenotes com.apple.mobilecal com.apple.camera com.apple.Preferences\n"
        "front none\n";
    for (int i = 0; i < 200; ++i) {
        text += "activate\nwait 1.5\n";
        text += i % 10 == 9 ? "tap icon:1\nwait 1.5\n" : "deactivate\nwait 1.5\n";
    }
    text += "expect controller.open == false\n";
    return sim::parseScenario(text, "long.scn");
}

void BM_Play(benchmark::State& state, const char* name) {
    sim::Scenario scenario =
        std::string(name) == "long" ? longScenario() : sim::loadScenario(std::string(SCENARIO_DIR) + "/" + name);
    double virtualSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            sim::SessionOptions options;
            options.scenarioDir = SCENARIO_DIR;
            sim::Session session(options);
            size_t i = 0;
            for (; i < scenario.commands.size() && sim::isSetupCommand(scenario.commands[i].kind); ++i)
                session.execute(scenario.commands[i]);
            session.boot();
            state.ResumeTiming();
            for (; i < scenario.commands.size(); ++i) session.execute(scenario.commands[i]);
            session.finish();
            state.PauseTiming();
            virtualSeconds += session.now();
            if (session.tally().failedExpectations) state.SkipWithError("an expectation failed");
        }
        state.ResumeTiming();
    }
    // Virtual seconds played per real second of play: the speed-up over real time.
    state.counters["x_real_time"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_Play, open_and_settle, "open-and-settle.scn")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Play, hold_icon_closes_app, "hold-icon-closes-app.scn")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Play, activator_deliveries, "activator-deliveries.scn")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Play, torch_hold, "torch-hold.scn")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Play, long_without_screenshots, "long")->Unit(benchmark::kMillisecond);

}  // namespace
