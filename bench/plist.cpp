// Reading and writing property lists: the preferences file in each format, a large list, the
// refusal of hostile input, and the atomic write (dominated by its two fsyncs).

#include "foundation/Foundation.h"
#include "foundation/PropertyList.h"
#include "platform/AtomicFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// The same two entries as the text list in ReadPreferencesText, given as {value, key} pairs: a
// false number under showMsg and a string under other.
rt::Ref<NSDictionary> preferences() {
    return NSDictionary::dictionaryWithObjectsAndKeys({{NSNumber::numberWithBool(NO).get(), "showMsg"},
                                                       {rt::make<NSString>("kept").get(), "other"}});
}

// Builds n dictionaries of two entries each; for i = 3 the entry is index = 3 and bundle =
// com.example.app3, so the list grows linearly with n.
rt::Ref<NSArray> largeArray(int n) {
    auto a = NSMutableArray::array();
    for (int i = 0; i < n; ++i) {
        a->addObject(NSDictionary::dictionaryWithObjectsAndKeys(
                         {{NSNumber::numberWithInt(i).get(), "index"},
                          {rt::make<NSString>("com.example.app" + std::to_string(i)).get(), "bundle"}})
                         .get());
    }
    return a;
}

// Parses the same bytes on every iteration, and a refusal marks the run as an error instead of
// timing a failed parse. Bytes processed is iterations times input size, so the report shows
// throughput.
void readBytes(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        auto root = foundation::readPropertyList(bytes);
        if (!root) state.SkipWithError("refused");
        benchmark::DoNotOptimize(root.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void ReadPreferencesXML(benchmark::State& state) { readBytes(state, foundation::toXML(preferences().get())); }
BENCHMARK(ReadPreferencesXML);

void ReadPreferencesBinary(benchmark::State& state) { readBytes(state, foundation::toBinary(preferences().get())); }
BENCHMARK(ReadPreferencesBinary);

void ReadPreferencesText(benchmark::State& state) { readBytes(state, "{ showMsg = NO; other = kept; }"); }
BENCHMARK(ReadPreferencesText);

void ReadLargeXML(benchmark::State& state) {
    // The array is built and written out as the argument, before readBytes enters its loop, so
    // only the reading is timed.
    readBytes(state, foundation::toXML(largeArray(static_cast<int>(state.range(0))).get()));
}
BENCHMARK(ReadLargeXML)->Arg(10000)->Unit(benchmark::kMillisecond);

void ReadLargeBinary(benchmark::State& state) {
    readBytes(state, foundation::toBinary(largeArray(static_cast<int>(state.range(0))).get()));
}
BENCHMARK(ReadLargeBinary)->Arg(10000)->Unit(benchmark::kMillisecond);

// A binary list of a few hundred bytes whose shared references expand to 2^40 objects.
void RefuseExpansionBomb(benchmark::State& state) {
    std::string b = "bplist00";
    std::vector<uint64_t> offsets;
    const int levels = 40;
    // Each level is a three-byte object whose two references both name the object after it, so
    // every level doubles what a reader that expands them would produce.
    for (int i = 0; i < levels; ++i) {
        offsets.push_back(b.size());
        b += '\xA2';
        b += static_cast<char>(i + 1);
        b += static_cast<char>(i + 1);
    }
    offsets.push_back(b.size());
    b += "\x10\x07";
    uint64_t table = b.size();
    // Offsets are written as single bytes, which holds only while the body is short: 8 header
    // bytes, then 40 × 3, then 2, put the table at byte 130.
    for (uint64_t o : offsets) b += static_cast<char>(o);
    b.append(6, '\0');
    b += '\x01';
    b += '\x01';
    auto be = [&](uint64_t v) {
        for (int i = 7; i >= 0; --i) b += static_cast<char>(v >> (8 * i));
    };
    // Three eight-byte big-endian values: 41 objects, root index 0, and the table's offset.
    be(offsets.size());
    be(0);
    be(table);
    for (auto _ : state) {
        auto root = foundation::readPropertyList(b);
        // An acceptance skips the benchmark, so any time it reports is the time to refuse.
        if (root) state.SkipWithError("accepted");
        benchmark::DoNotOptimize(root.get());
    }
}
BENCHMARK(RefuseExpansionBomb);

void WriteAtomically(benchmark::State& state) {
    char templ[] = "/tmp/tandro-bench-XXXXXX";
    if (!::mkdtemp(templ)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::filesystem::path file = std::filesystem::path(templ) / "prefs.plist";
    std::string xml = foundation::toXML(preferences().get());
    for (auto _ : state) {
        // mkdtemp filled in the template, so every iteration overwrites the same file in a fresh
        // folder, which is removed after the loop.
        if (!platform::writeFileAtomically(file, xml)) state.SkipWithError("write failed");
    }
    std::filesystem::remove_all(templ);
}
BENCHMARK(WriteAtomically)->Unit(benchmark::kMicrosecond);

}  // namespace
