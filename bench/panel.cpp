// The launcher panel with many running apps: the opening pass alone (gathering, controls, first
// page, animations issued) and a whole open/close cycle (the later pages built after the opening,
// the closing animation, the teardown). One boot per number of apps.
//
// Loads the real Tandro.dylib from the build's package tree: build the "package" target first.

#include "activator/LAActivator.h"
#include "device/Device.h"
#include "platform/Clock.h"
#include "platform/EventLog.h"
#include "runtime/Runtime.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* kListener = "rv.tandro";

struct Booted {
    int apps = -1;
    std::optional<device::TemporaryRoot> root;
    std::unique_ptr<device::Device> device;
};

Booted& booted() {
    static Booted b;
    return b;
}

// Boots a device with `apps` running apps on the home screen, unless one is already up.
void bootWith(int apps) {
    Booted& b = booted();
    if (b.apps == apps && b.device) return;
    b.device.reset();
    if (!b.root) b.root.emplace();
    device::BootOptions o;
    o.profile = "iPhone 4S";
    o.systemVersion = "6.0";
    o.root = b.root->path();
    for (int i = 0; i < apps; ++i) o.apps.push_back({"com.example.app" + std::to_string(i), "App " + std::to_string(i)});
    b.device = std::make_unique<device::Device>(std::move(o));
    b.apps = apps;
}

rt::Object* controller() {
    return rt::sendClass<rt::Object*>(rt::getClass("Tandro"), rt::sel("sharedInstance"));
}

BOOL dismiss(BOOL animated) { return rt::send<BOOL>(controller(), rt::sel("dismissWithAnimation:"), animated); }

void BM_OpeningPass(benchmark::State& state) {
    bootWith(int(state.range(0)));
    LAActivator* activator = LAActivator::sharedInstance();
    for (auto _ : state) {
        activator->sendEvent(kListener);
        state.PauseTiming();
        dismiss(NO);
        platform::advance(2.0);
        platform::clearEvents();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_OpenCloseCycle(benchmark::State& state) {
    bootWith(int(state.range(0)));
    LAActivator* activator = LAActivator::sharedInstance();
    for (auto _ : state) {
        activator->sendEvent(kListener);
        platform::advance(1.0);
        dismiss(YES);
        platform::advance(1.0);
        state.PauseTiming();
        platform::clearEvents();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_OpeningPass)->Arg(5)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_OpenCloseCycle)->Arg(5)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace

// The device ends before the platform's own singletons are destroyed at exit.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    booted().device.reset();
    booted().root.reset();
    benchmark::Shutdown();
    return 0;
}
