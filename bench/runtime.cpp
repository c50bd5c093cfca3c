// The cost of reaching a method through the runtime, each beside a plain C++ virtual call doing
// the same work, so the ratios say what dynamic dispatch costs the system's hot paths.

#include "runtime/Runtime.h"

#include <benchmark/benchmark.h>

namespace {

struct Plain {
    virtual ~Plain() = default;
    virtual int add(int a) = 0;
};
// Two implementations and an out-of-line body, so the compiler can neither devirtualise the call
// nor guess the target and inline it behind a type check.
struct PlainImpl : Plain {
    int value = 0;
    [[gnu::noinline]] int add(int a) override;
};
struct OtherImpl : Plain {
    int value = 0;
    [[gnu::noinline]] int add(int a) override;
};
int PlainImpl::add(int a) { return value += a; }
int OtherImpl::add(int a) { return value -= a; }

// Registered with the runtime in benchClass; _count starts at 7 and _child empty, and add is
// reached both natively and through sends.
class Counter : public rt::Object {
    RT_OBJECT(Counter, rt::Object)
public:
    int value = 0;
    int _count = 7;
    rt::Ref<rt::Object> _child;
    [[gnu::noinline]] int add(int a) { return value += a; }
};

// Registers methods and ivars once, on the first call. The same C++ method sits under two
// selectors so that hooking hookedAdd: leaves add: untouched for the unhooked benchmarks.
rt::Class* benchClass() {
    static rt::Class* cls = [] {
        rt::Class* c = Counter::classObject();
        rt::addMethod<&Counter::add>(c, "add:");
        rt::addMethod<&Counter::add>(c, "hookedAdd:");
        rt::addIvar<&Counter::_count>(c, "_count");
        rt::addIvar<&Counter::_child>(c, "_child");
        return c;
    }();
    return cls;
}

// The implementation hookedAdd: had before the hook; the hook forwards to it, adding one indirect
// call per send.
rt::InstanceImp<int, int> hookedOriginal;

// Guarded to run once: a second replacement would store the hook itself as the original, and the
// hook would then call itself without end.
void installHook() {
    static bool done = [] {
        // The unary plus turns the capture-free lambda into a plain function pointer.
        rt::Method previous = rt::replaceMethod(
            benchClass(), rt::sel("hookedAdd:"),
            rt::methodOf(+[](rt::Object* self, rt::SEL s, int a) { return hookedOriginal(self, s, a); }));
        hookedOriginal = reinterpret_cast<rt::InstanceImp<int, int>>(previous.imp);
        return true;
    }();
    (void)done;
}

void VirtualCall(benchmark::State& state) {
    PlainImpl impl;
    OtherImpl other;
    // The target is chosen from a run-time value, so both implementations stay possible call
    // targets.
    Plain* p = state.max_iterations > 0 ? static_cast<Plain*>(&impl) : &other;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);  // the compiler may no longer know the dynamic type
        benchmark::DoNotOptimize(p->add(1));
    }
}
BENCHMARK(VirtualCall);

void CachedSend(benchmark::State& state) {
    benchClass();
    auto obj = rt::make<Counter>();
    rt::Object* o = obj.get();
    // The message object is built once, outside the timed loop, and reused by every send.
    static const rt::Message<int(int)> add("add:");
    for (auto _ : state) {
        benchmark::DoNotOptimize(o);
        benchmark::DoNotOptimize(add(o, 1));
    }
}
BENCHMARK(CachedSend);

void UncachedSend(benchmark::State& state) {
    benchClass();
    auto obj = rt::make<Counter>();
    rt::Object* o = obj.get();
    // The selector is looked up once before the loop, so only the send itself is timed.
    const rt::SEL add = rt::sel("add:");
    for (auto _ : state) {
        benchmark::DoNotOptimize(o);
        benchmark::DoNotOptimize(rt::send<int>(o, add, 1));
    }
}
BENCHMARK(UncachedSend);

void UncachedSendByName(benchmark::State& state) {
    benchClass();
    auto obj = rt::make<Counter>();
    rt::Object* o = obj.get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(o);
        // The lookup by string sits inside the loop, so its cost adds to each send.
        benchmark::DoNotOptimize(rt::send<int>(o, rt::sel("add:"), 1));
    }
}
BENCHMARK(UncachedSendByName);

void HookedCachedSend(benchmark::State& state) {
    // installHook calls benchClass first, so Counter's methods exist before the hook replaces one.
    installHook();
    auto obj = rt::make<Counter>();
    rt::Object* o = obj.get();
    static const rt::Message<int(int)> add("hookedAdd:");
    for (auto _ : state) {
        benchmark::DoNotOptimize(o);
        benchmark::DoNotOptimize(add(o, 1));
    }
}
BENCHMARK(HookedCachedSend);

void IvarReadByName(benchmark::State& state) {
    benchClass();
    auto obj = rt::make<Counter>();
    rt::Object* o = obj.get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(o);
        // The ivar is named on every read, so the lookup by name is timed with the load; the value
        // read is 7.
        benchmark::DoNotOptimize(rt::readIvar<int>(o, "_count"));
    }
}
BENCHMARK(IvarReadByName);

void ObjectIvarByName(benchmark::State& state) {
    benchClass();
    auto obj = rt::make<Counter>();
    // A second Counter is stored so the read returns a real object instead of an empty reference.
    obj->_child = rt::make<Counter>();
    rt::Object* o = obj.get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(o);
        benchmark::DoNotOptimize(rt::objectIvar(o, "_child"));
    }
}
BENCHMARK(ObjectIvarByName);

}  // namespace
