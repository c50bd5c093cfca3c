#include "Cli.h"

#include "Json.h"
#include "Runner.h"
#include "Scenario.h"

#include "device/DeviceProfile.h"

#include <chrono>
#include <iomanip>
#include <iostream>
#include <optional>

namespace sim {

namespace {

const char* const kMainHelp =
    "springboard-sim: boots a simulated iOS 5/6 device with Tandro.dylib loaded, plays scenarios,\n"
    "checks expectations and renders the screen.\n"
    "\n"
    "usage:\n"
    "  springboard-sim demo [--out DIR]          play the built-in demo, write pictures and a recording\n"
    "  springboard-sim run FILE [options]        play a scenario file\n"
    "  springboard-sim devices [--json]          list the device profiles\n"
    "  springboard-sim COMMAND --help            help for one command\n"
    "\n"
    "examples:\n"
    "  springboard-sim demo --out demo-out\n"
    "  springboard-sim run scenarios/open-and-settle.scn\n"
    "  springboard-sim run my.scn --device ipad-mini --ios 5.1.1 --out shots\n"
    "\n"
    "exit status: 0 success, 1 an expectation failed, 2 an error (bad command line or scenario)\n";

const char* const kDemoHelp =
    "usage: springboard-sim demo [--out DIR] [--quiet]\n"
    "\n"
    "Plays the built-in demo (the text of scenarios/demo.scn): an iPhone 5 on iOS 6.0 with apps\n"
    "running and music playing; the panel opens, its column and pane are paged, the screen is dimmed\n"
    "and brightened, an app is closed by holding its icon and another launched by a tap, and the\n"
    "device is locked. Prints the event log as it goes, then where the files are:\n"
    "screenshots (PNG), demo.gif (an animation a browser plays) and contact-sheet.png (the opening\n"
    "and closing frames).\n"
    "\n"
    "options:\n"
    "  --out DIR    where the files go (default: demo-out)\n"
    "  --quiet      print only errors and the list of files\n"
    "\n"
    "example:\n"
    "  springboard-sim demo --out /tmp/tandro-demo\n";

const char* const kRunHelp =
    "usage: springboard-sim run FILE [--device NAME] [--ios VERSION] [--root DIR] [--out DIR] [--quiet]\n"
    "\n"
    "Plays a scenario: one command a line, '#' comments. Setup commands (device, missing-class, apps,\n"
    "name, front, playing, orientation-lock, brightness, torch, file) come first; the device boots at\n"
    "the first action. See docs/springboard-sim.md for every command and the state dump.\n"
    "\n"
    "options:\n"
    "  --device NAME    device profile, over the scenario's (see `springboard-sim devices`)\n"
    "  --ios VERSION    system version string, over the scenario's (e.g. 5.0.1, 6.0, 6.1)\n"
    "  --root DIR       use this folder as the device root instead of a fresh copy of the package\n"
    "  --out DIR        where screenshots, recordings and dumps go (default: the current folder)\n"
    "  --quiet          print only errors, failed expectations and `dump` output\n"
    "\n"
    "examples:\n"
    "  springboard-sim run scenarios/torch-hold.scn\n"
    "  springboard-sim run scenarios/open-and-settle.scn --device ipad-2 --ios 5.1\n"
    "\n"
    "exit status: 0 success, 1 an expectation failed (the run still goes to the end),\n"
    "2 the scenario stopped: FILE:LINE: message\n";

const char* const kDevicesHelp =
    "usage: springboard-sim devices [--json]\n"
    "\n"
    "Lists the device profiles: name, model, screen in points, scale, icon view size and torch.\n"
    "Names are matched without case, and spaces, hyphens and parentheses are alike: \"iphone-5\".\n"
    "\n"
    "examples:\n"
    "  springboard-sim devices\n"
    "  springboard-sim devices --json\n";

struct Usage {
    std::string message;
    const char* help;
};

// Options of the form --name VALUE; anything else is an error.
struct Parsed {
    std::vector<std::string> positional;
    std::optional<std::string> out, device, ios, root;
    bool json = false, quiet = false, help = false;
};

Parsed parseArgs(const std::vector<std::string>& args, size_t from, const char* help,
                 std::initializer_list<std::string> allowed) {
    Parsed p;
    auto allowedOption = [&](const std::string& o) {
        for (const auto& a : allowed)
            if (a == o) return true;
        return false;
    };
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            p.help = true;
            continue;
        }
        if (a.rfind("--", 0) == 0) {
            if (!allowedOption(a)) throw Usage{"unknown option '" + a + "'", help};
            if (a == "--json") { p.json = true; continue; }
            if (a == "--quiet") { p.quiet = true; continue; }
            if (i + 1 >= args.size()) throw Usage{"'" + a + "' needs a value", help};
            const std::string& v = args[++i];
            if (v.empty()) throw Usage{"'" + a + "' needs a value", help};
            if (a == "--out") p.out = v;
            else if (a == "--device") p.device = v;
            else if (a == "--ios") p.ios = v;
            else if (a == "--root") p.root = v;
            continue;
        }
        p.positional.push_back(a);
    }
    return p;
}

int devicesCommand(const Parsed& p, std::ostream& out) {
    if (p.json) {
        json::Value list = json::Value::array();
        for (const auto& d : device::profiles()) {
            json::Value e = json::Value::object();
            e.set("name", d.name);
            e.set("model", d.model);
            e.set("screen", json::Value::array({d.screenSize.width, d.screenSize.height}));
            e.set("scale", d.scale);
            e.set("iconViewSize", json::Value::array({d.iconViewSize.width, d.iconViewSize.height}));
            e.set("camera", d.hasCamera);
            e.set("torch", d.hasTorch);
            list.push(std::move(e));
        }
        out << json::write(list) << '\n';
        return 0;
    }
    out << std::left << std::setw(30) << "NAME" << std::setw(12) << "MODEL" << std::setw(12) << "SCREEN"
        << std::setw(7) << "SCALE" << std::setw(8) << "ICON" << "TORCH\n";
    for (const auto& d : device::profiles()) {
        std::string screen = json::formatNumber(d.screenSize.width) + "x" + json::formatNumber(d.screenSize.height);
        std::string icon = json::formatNumber(d.iconViewSize.width) + "x" + json::formatNumber(d.iconViewSize.height);
        out << std::left << std::setw(30) << d.name << std::setw(12) << d.model << std::setw(12) << screen
            << std::setw(7) << json::formatNumber(d.scale) << std::setw(8) << icon << (d.hasTorch ? "yes" : "no")
            << '\n';
    }
    return 0;
}

int play(const Scenario& scenario, const Parsed& p, std::filesystem::path outDir, std::filesystem::path scenarioDir,
         bool listFiles, std::ostream& out, std::ostream& err) {
    RunOptions options;
    options.device = p.device;
    options.ios = p.ios;
    if (p.root) options.root = std::filesystem::path(*p.root);
    options.outDir = std::move(outDir);
    options.scenarioDir = std::move(scenarioDir);
    options.out = &out;
    options.err = &err;
    options.printLog = !p.quiet;
    auto started = std::chrono::steady_clock::now();
    RunResult r = runScenario(scenario, options);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (r.status != 2 && !p.quiet) {
        out << std::fixed << std::setprecision(3) << "played " << r.virtualSeconds << " virtual seconds in " << wall
            << " s\n";
        out.unsetf(std::ios::floatfield);
    }
    if (listFiles && r.status != 2) {
        out << "files:\n";
        for (const auto& f : r.written) {
            std::error_code ec;
            auto abs = std::filesystem::absolute(f, ec);
            out << "  " << (ec ? f : abs).string() << '\n';
        }
    }
    return r.status;
}

}  // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        if (args.size() < 2) throw Usage{"no command given", kMainHelp};
        const std::string& cmd = args[1];
        if (cmd == "--help" || cmd == "-h" || cmd == "help") {
            if (cmd == "help" && args.size() > 2) {
                const std::string& what = args[2];
                if (what == "demo") out << kDemoHelp;
                else if (what == "run") out << kRunHelp;
                else if (what == "devices") out << kDevicesHelp;
                else throw Usage{"unknown command '" + what + "'", kMainHelp};
                return 0;
            }
            out << kMainHelp;
            return 0;
        }
        if (cmd == "devices") {
            Parsed p = parseArgs(args, 2, kDevicesHelp, {"--json"});
            if (p.help) { out << kDevicesHelp; return 0; }
            if (!p.positional.empty()) throw Usage{"unexpected argument '" + p.positional[0] + "'", kDevicesHelp};
            return devicesCommand(p, out);
        }
        if (cmd == "demo") {
            Parsed p = parseArgs(args, 2, kDemoHelp, {"--out", "--quiet"});
            if (p.help) { out << kDemoHelp; return 0; }
            if (!p.positional.empty()) throw Usage{"unexpected argument '" + p.positional[0] + "'", kDemoHelp};
            Scenario demo = parseScenario(kDemoScenario, "demo.scn");
            return play(demo, p, p.out.value_or("demo-out"), ".", true, out, err);
        }
        if (cmd == "run") {
            Parsed p = parseArgs(args, 2, kRunHelp, {"--out", "--device", "--ios", "--root", "--quiet"});
            if (p.help) { out << kRunHelp; return 0; }
            if (p.positional.empty()) throw Usage{"no scenario file given", kRunHelp};
            if (p.positional.size() > 1) throw Usage{"unexpected argument '" + p.positional[1] + "'", kRunHelp};
            std::error_code ec;
            if (std::filesystem::is_directory(p.positional[0], ec))
                throw ScenarioError(p.positional[0], 0, "is a folder, not a scenario file");
            Scenario s = loadScenario(p.positional[0]);
            std::filesystem::path dir = std::filesystem::path(p.positional[0]).parent_path();
            return play(s, p, p.out.value_or("."), dir.empty() ? "." : dir, false, out, err);
        }
        throw Usage{"unknown command '" + cmd + "'", kMainHelp};
    } catch (const Usage& u) {
        err << "springboard-sim: " << u.message << "\n\n" << u.help;
        return 2;
    } catch (const ScenarioError& e) {
        err << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        err << "springboard-sim: " << e.what() << '\n';
        return 2;
    }
}

}  // namespace sim
