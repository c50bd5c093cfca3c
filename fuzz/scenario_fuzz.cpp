// Feeds arbitrary text to the scenario parser and plays whatever it accepts in a session, on a
// simulated device booted with the real Tandro.dylib, exactly as `springboard-sim run` does.
// Everything a run touches lives in a private temporary folder: the device root (a fresh copy of
// the package tree per input, made by the session), the output files and the local files a
// scenario reads. Each input is bounded so that none runs long or grows large: a cap on lines, on
// each wait and on the virtual time of the whole run, on recording rates and on captured frames.

#include "Scenario.h"
#include "Session.h"
#include "device/Device.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxLines = 64;
constexpr double kMaxStep = 5.0;        // seconds of virtual time one command may take
constexpr double kMaxVirtualTime = 30.0;  // seconds of virtual time a whole input may take
constexpr double kMaxRecordingRate = 2.0;  // frames per second while recording
constexpr int kMaxCaptures = 8;          // captured frames, each a full screen kept until its sheet

fs::path privateFolder;  // everything the runs write is below it
fs::path outputs;        // the runs' output folder, emptied after each input
fs::path localFiles;     // what `file` and `artwork` read, whatever name the input gives

void removeAtExit() {
    std::error_code ec;
    fs::remove_all(privateFolder, ec);
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) {
        std::cerr << "scenario fuzzer: cannot write " << path << '\n';
        std::abort();
    }
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (!in) {
        std::cerr << "scenario fuzzer: cannot read " << path << " (build the \"package-tree\" target)\n";
        std::abort();
    }
    return s.str();
}

// Clamps the virtual time `seconds` of a command to what remains of the input's budget.
double spend(double seconds, double& spent) {
    double allowed = std::min({seconds, kMaxStep, kMaxVirtualTime - spent});
    if (allowed < 0) allowed = 0;
    spent += allowed;
    return allowed;
}

// Bounds a parsed scenario and points every file it names into the private folder. Returns false
// when the input is not worth running (too many lines).
bool neutralise(sim::Scenario& scenario) {
    if (scenario.commands.size() > kMaxLines) return false;
    double spent = 0;
    int captures = 0;
    int outputNumber = 0;
    std::vector<sim::Command> kept;
    for (sim::Command c : scenario.commands) {
        using K = sim::CommandKind;
        switch (c.kind) {
        case K::File: c.value = (localFiles / "prefs.plist").string(); break;
        case K::Playing:
        case K::Media:
            if (c.artwork && *c.artwork != "builtin") c.artwork = (localFiles / "cover.png").string();
            break;
        case K::Wait:
        case K::Hold: c.number = spend(c.number, spent); break;
        case K::Drag: c.number = std::max(spend(c.number, spent), 0.02); break;
        case K::Record: c.number = std::min(c.number, kMaxRecordingRate); [[fallthrough]];
        case K::Screenshot:
        case K::Sheet:
        case K::Dump:
            // Only the name changes, so a file is still written (or the dump printed, when unnamed).
            if (!c.name.empty()) c.name = "out-" + std::to_string(outputNumber++);
            break;
        case K::Capture:
            if (c.every > 0) {
                c.number = spend(c.number, spent);
                int frames = int(c.number / c.every + 1e-9) + 1;
                if (captures + frames > kMaxCaptures) {
                    c.every = 0;  // one frame now instead of a series
                    frames = 1;
                }
                captures += frames;
            } else {
                ++captures;
            }
            if (captures > kMaxCaptures) continue;
            break;
        default: break;
        }
        kept.push_back(std::move(c));
    }
    scenario.commands = std::move(kept);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (fs::temp_directory_path() / "tandro-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::cerr << "scenario fuzzer: cannot make " << pattern << '\n';
        std::abort();
    }
    privateFolder = pattern;
    std::atexit(removeAtExit);
    outputs = privateFolder / "out";
    localFiles = privateFolder / "local";
    fs::create_directories(outputs);
    fs::create_directories(localFiles);
    // Device roots are made in the temporary folder; keep them in ours too.
    setenv("TMPDIR", privateFolder.c_str(), 1);
    writeFile(localFiles / "prefs.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>showMsg</key><false/></dict></plist>\n");
    writeFile(localFiles / "cover.png",
              readFile(device::packageTree() / "Library/Application Support/tandro/Default-NowPlaying.png"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t lines = 0;
    for (char ch : text) lines += ch == '\n';
    if (lines > 2 * kMaxLines) return -1;

    sim::Scenario scenario;
    try {
        scenario = sim::parseScenario(text, "fuzz.scn");
    } catch (const sim::ScenarioError& e) {
        if (e.line() < 1 || e.message().empty()) __builtin_trap();  // a refusal names its line and why
        return 0;
    }
    if (!neutralise(scenario)) return -1;

    sim::SessionOptions options;
    options.outDir = outputs;
    options.scenarioDir = localFiles;
    try {
        sim::Session session(options);
        session.play(scenario);
    } catch (const sim::ScenarioError& e) {
        if (e.message().empty()) __builtin_trap();  // a stop says why
    } catch (const std::exception&) {
        // Outside the scenario's lines, as `run` reports it: not a fault of the session.
    }

    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(outputs, ec)) fs::remove_all(entry.path(), ec);
    return 0;
}
