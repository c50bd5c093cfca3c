// The launcher panel with many running apps: the opening pass alone (gathering, controls, first
// page, animations issued) and a whole open/close cycle (the later pages built after the opening,
// the closing animation, the teardown). Twenty apps is a busy everyday switcher, and the opening
// pass must stay within 60 µs of CPU time there. One boot per number of apps and SpringBoard: 6.0
// gathers by identifier through the switcher's bottom bar, 5.1 takes the switcher's views and
// sorts them.
//
// Loads the real Tandro.dylib from the build's package tree: build the "package" target first.

#include "activator/LAActivator.h"
#include "device/Device.h"
#include "platform/Clock.h"
#include "platform/EventLog.h"
#include "runtime/Runtime.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <exception>
#include <optional>
#include <string>

namespace {

constexpr const char* kListener = "rv.tandro";

struct Booted {
    int apps = -1;
    std::string version;
    std::optional<device::TemporaryRoot> root;
    std::unique_ptr<device::Device> device;
};

Booted& booted() {
    static Booted b;
    return b;
}

const char* versionFor(int64_t era) { return era == 5 ? "5.1" : "6.0"; }

// Boots a device with `apps` running apps on the home screen, unless one is already up.
void bootWith(int apps, const std::string& version) {
    Booted& b = booted();
    if (b.apps == apps && b.version == version && b.device) return;
    b.device.reset();
    if (!b.root) b.root.emplace();
    device::BootOptions o;
    o.profile = "iPhone 4S";
    o.systemVersion = version;
    o.root = b.root->path();
    for (int i = 0; i < apps; ++i) o.apps.push_back({"com.example.app" + std::to_string(i), "App " + std::to_string(i)});
    b.device = std::make_unique<device::Device>(std::move(o));
    b.apps = apps;
    b.version = version;
}

rt::Object* controller() {
    return rt::sendClass<rt::Object*>(rt::getClass("Tandro"), rt::sel("sharedInstance"));
}

// Boots for the benchmark's arguments; a missing package tree or library skips it with the reason.
bool bootFor(benchmark::State& state) {
    try {
        bootWith(int(state.range(0)), versionFor(state.range(1)));
        return true;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
}

BOOL dismiss(BOOL animated) { return rt::send<BOOL>(controller(), rt::sel("dismissWithAnimation:"), animated); }

void BM_OpeningPass(benchmark::State& state) {
    if (!bootFor(state)) return;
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
    if (!bootFor(state)) return;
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

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"apps", "ios"})->Unit(benchmark::kMicrosecond);
    for (int64_t era : {6, 5})
        for (int64_t apps : {5, 20, 50, 500, 5000}) b->Args({apps, era});
}

BENCHMARK(BM_OpeningPass)->Apply(sizes);
BENCHMARK(BM_OpenCloseCycle)->Apply(sizes);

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
