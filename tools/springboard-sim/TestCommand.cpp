// `springboard-sim test PATH...`: every scenario under the paths on every device and system version
// of the matrix that the device really ran and the scenario's header admits.

#include "Commands.h"
#include "MatrixFilter.h"
#include "TestReport.h"
#include "TestRunner.h"

#include "platform/AtomicFile.h"
#include "platform/ReadFile.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

namespace sim {

namespace {

namespace fs = std::filesystem;

// Splits on commas and trims spaces and tabs. Blank items are kept as empty strings, so "a, b,,c"
// gives "a", "b", "", "c". getline yields nothing after a final comma, so "a," gives only "a", and
// empty text gives no items.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        size_t a = item.find_first_not_of(" \t"), b = item.find_last_not_of(" \t");
        items.push_back(a == std::string::npos ? "" : item.substr(a, b - a + 1));
    }
    return items;
}

struct Found {
    fs::path file;
    std::string stem;  // below the path it was found under, without ".scn"
};

// Folders are searched recursively; the files of each are sorted, so runs and reports come in the
// same order on every machine.
std::vector<Found> findScenarios(const std::vector<std::string>& paths) {
    // seen holds canonical paths, so a file reached through two arguments runs once. stems keeps
    // output folders apart: a second "x" becomes "x-2", a third "x-3".
    std::vector<Found> found;
    std::set<std::string> seen, stems;
    auto add = [&](const fs::path& file, fs::path stem) {
        std::string key = fs::weakly_canonical(file).string();
        if (!seen.insert(key).second) return;
        stem.replace_extension();
        std::string name = stem.generic_string();
        // Two paths may hold scenarios of the same name; their outputs must not meet.
        for (int n = 2; !stems.insert(name).second; ++n) name = stem.generic_string() + "-" + std::to_string(n);
        found.push_back({file, name});
    };
    for (const std::string& p : paths) {
        std::error_code ec;
        fs::file_status st = fs::status(p, ec);
        // A missing path throws at once. A file argument is taken whatever its extension, and its
        // stem is just its file name.
        if (ec || !fs::exists(st)) throw ScenarioError(p, 0, "no such file or folder");
        if (!fs::is_directory(st)) {
            add(fs::path(p).lexically_normal(), fs::path(p).filename());
            continue;
        }
        // Only regular ".scn" files are collected, and folders that deny permission are skipped.
        // Each stem is relative to the folder given: "suite/ui/open.scn" under "suite" becomes
        // "ui/open".
        std::vector<fs::path> files;
        for (fs::recursive_directory_iterator it(p, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".scn" && it->is_regular_file()) files.push_back(it->path());
        if (ec) throw ScenarioError(p, 0, "cannot read the folder (" + ec.message() + ")");
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) add(f.lexically_normal(), f.lexically_relative(p));
    }
    return found;
}

// The device group names joined by ", ", used in the error for an unknown device.
std::string groupList() {
    std::string list;
    for (const std::string& g : deviceGroupNames()) list += (list.empty() ? "" : ", ") + g;
    return list;
}

// One device and system version pair of the matrix.
struct Cell {
    const device::DeviceProfile* device;
    std::string version;
};

// Each word is expanded by devicesNamed, and devices are kept once each in first-seen order. A
// word that is not a group name and matches a profile is also recorded in byName, so it alone gets
// a note when left out. Versions must parse as version numbers and are kept once each. Cells are
// ordered by device, then version, and a device that never ran a version drops that cell.
std::vector<Cell> matrixCells(const TestOptions& o, std::ostream& err) {
    std::vector<const device::DeviceProfile*> devices;
    std::set<const device::DeviceProfile*> byName;
    for (const std::string& word : splitList(o.devices)) {
        const std::vector<std::string>& groups = deviceGroupNames();
        if (std::find(groups.begin(), groups.end(), word) == groups.end())
            if (const device::DeviceProfile* d = device::findProfile(word)) byName.insert(d);
        std::vector<const device::DeviceProfile*> these = devicesNamed(word);
        if (these.empty())
            throw ScenarioError("--devices", 0,
                                "unknown device or group '" + word +
                                    "' (a group: " + groupList() + "; or a device: see `springboard-sim devices`)");
        for (const device::DeviceProfile* d : these)
            if (std::find(devices.begin(), devices.end(), d) == devices.end()) devices.push_back(d);
    }
    std::vector<std::string> versions;
    for (const std::string& v : splitList(o.ios)) {
        if (!device::versionNumbers(v)) throw ScenarioError("--ios", 0, "'" + v + "' is not a system version like 6.0");
        if (std::find(versions.begin(), versions.end(), v) == versions.end()) versions.push_back(v);
    }
    std::vector<Cell> cells;
    for (const device::DeviceProfile* d : devices) {
        for (const std::string& v : versions) {
            if (d->ran(v)) cells.push_back({d, v});
            // Asked for by name, not through a group: say why it is left out.
            else if (byName.count(d))
                err << "springboard-sim: note: " << d->name << " never ran iOS " << v << " (it ran "
                    << d->versionRange() << "); not in the matrix\n";
        }
    }
    return cells;
}

}  // namespace

// Returns 2 if any case stopped, otherwise 1 if any failed, otherwise 0. It throws when nothing is
// found, when no cell remains, or when no header admits any cell.
int testCommand(const TestOptions& o, std::ostream& out, std::ostream& err) {
    std::vector<Found> found = findScenarios(o.paths);
    if (found.empty()) throw ScenarioError(o.paths.front(), 0, "no scenario (.scn) found");
    std::vector<Cell> cells = matrixCells(o, err);
    if (cells.empty()) throw ScenarioError("--devices", 0, "no device of the matrix ever ran any of the versions asked for");

    // Every file is read and checked before anything runs: a bad line or header stops the suite
    // before it spends minutes on the rest.
    std::vector<std::unique_ptr<Scenario>> scenarios;
    std::vector<TestCase> cases;
    for (const Found& f : found) {
        // Each scenario sits behind a unique_ptr, so the TestCase pointers to it stay valid as the
        // vector grows.
        std::string text = readScenarioText(f.file.string());
        MatrixFilter filter = findMatrixHeader(text, f.file.string());
        scenarios.push_back(std::make_unique<Scenario>(parseScenario(text, f.file.string())));
        size_t before = cases.size();
        for (const Cell& cell : cells) {
            if (!filter.admits(*cell.device, cell.version)) continue;
            TestCase c;
            c.scenario = scenarios.back().get();
            // A scenario found with no folder part uses "." as its folder.
            c.scenarioDir = f.file.parent_path().empty() ? fs::path(".") : f.file.parent_path();
            c.stem = f.stem;
            c.device = cell.device;
            c.systemVersion = cell.version;
            // Each case writes under outDir/stem/slug-version, so the same scenario on different
            // cells never shares a folder.
            c.outDir = o.outDir / f.stem / (deviceSlug(*cell.device) + "-" + cell.version);
            cases.push_back(std::move(c));
        }
        // A note goes out when this file's header admitted no cell.
        if (cases.size() == before)
            err << "springboard-sim: note: " << f.file.string() << ":" << filter.line
                << ": the matrix header leaves nothing of this matrix to run\n";
    }
    if (cases.empty()) throw ScenarioError(o.paths.front(), 0, "no scenario admits any device and version of the matrix");

    // In TAP mode the TAP stream has stdout to itself and the human progress moves to stderr. The
    // terminal flag follows whichever stream progress uses.
    std::ostream& people = o.tap ? err : out;
    ProgressReport progress(people, o.tap ? o.errIsTerminal : o.outIsTerminal, cases.size());
    std::unique_ptr<TapReport> tap;
    if (o.tap) tap = std::make_unique<TapReport>(out, cases.size());

    RunnerOptions runner;
    runner.jobs = o.jobs;
    runner.failFast = o.failFast;
    auto started = std::chrono::steady_clock::now();
    // Called once for each case that finishes, with its index in cases.
    std::vector<TestResult> results = runCases(cases, runner, [&](size_t i, const TestResult& r) {
        progress.finished(cases[i], r);
        if (tap) tap->finished(cases[i], r);
    });
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Cases still NotRun after the run get their TAP entries here, so the stream holds an entry
    // for every case counted at its start.
    if (tap)
        for (size_t i = 0; i < cases.size(); ++i)
            if (results[i].outcome == TestResult::Outcome::NotRun) tap->finished(cases[i], results[i]);
    progress.summary(cases, results, seconds);

    if (o.junit) {
        std::string error;
        std::error_code ec;
        // An error from creating the folder is ignored here. Only a failed write is reported.
        if (o.junit->has_parent_path()) fs::create_directories(o.junit->parent_path(), ec);
        if (!platform::writeFileAtomically(*o.junit, junitXml(cases, results), &error))
            throw ScenarioError(o.junit->string(), 0, "cannot write the JUnit report: " + error);
    }
    bool stopped = false, failed = false;
    for (const TestResult& r : results) {
        stopped = stopped || r.outcome == TestResult::Outcome::Stopped;
        failed = failed || r.outcome == TestResult::Outcome::Failed;
    }
    return stopped ? 2 : failed ? 1 : 0;
}

}  // namespace sim
