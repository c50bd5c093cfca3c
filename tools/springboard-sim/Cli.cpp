/*
 * Parses the command line with CLI11 into one of the demo, run, test, devices, serve and help
 * commands, checks each option value, and hands the result to the command functions. Options that
 * several commands share, such as --out, --device, --ios and --root, are bound to the same local
 * optionals; this works because at most one command is parsed. Problems with the command line are
 * thrown as Usage, carrying the help text to print. runCli turns Usage, ScenarioError and any
 * other std::exception into a message on err and exit status 2.
 */
#include "Cli.h"

#include "BootPlan.h"
#include "Commands.h"
#include "serve/Serve.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <iostream>

#include <sched.h>
#include <unistd.h>

namespace sim {

namespace {

// Help is written out by hand, with examples and exit statuses; CLI11 parses the arguments.
const char* const kMainHelp =
    "springboard-sim: boots a simulated iOS 5/6 device with Tandro.dylib loaded, plays scenarios,\n"
    "checks expectations and renders the screen.\n"
    "\n"
    "usage:\n"
    "  springboard-sim demo [--out DIR]          play the built-in demo, write pictures and a recording\n"
    "  springboard-sim run FILE [options]        play a scenario file\n"
    "  springboard-sim test PATH... [options]    play scenarios on every device and system version\n"
    "  springboard-sim devices [--json]          list the device profiles\n"
    "  springboard-sim serve [options]           the device live in a browser page, touched with the mouse\n"
    "  springboard-sim COMMAND --help            help for one command\n"
    "  springboard-sim --version                 print the version\n"
    "\n"
    "examples:\n"
    "  springboard-sim demo --out demo-out\n"
    "  springboard-sim run scenarios/open-and-settle.scn\n"
    "  springboard-sim run my.scn --device ipad-mini --ios 5.1.1 --out shots\n"
    "  springboard-sim test scenarios --devices all --junit results.xml\n"
    "  springboard-sim serve --open\n"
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

const char* const kTestHelp =
    "usage: springboard-sim test PATH... [--devices all|LIST] [--ios LIST] [-j N] [--junit FILE] [--tap]\n"
    "                            [--out DIR] [--fail-fast]\n"
    "\n"
    "Plays every .scn file under the paths (folders recursively, in sorted order) once on each device\n"
    "and system version of the matrix that the device really ran; the matrix's device and version\n"
    "replace the scenario's own `device` line. A scenario restricts its matrix with a header comment\n"
    "before its first command, for example:\n"
    "  # matrix: pads ios>=6.0\n"
    "  # matrix: phones pods !iphone-3gs ios<6\n"
    "Device words: all, phones, pods, pads, tall, short, retina, torch, or a device name with hyphens\n"
    "(iphone-4s); a '!' before one leaves it out. Version words: ios=5.1, ios!=6.0, ios<6, ios<=5.1,\n"
    "ios>5.0, ios>=6.0; all must hold. See docs/springboard-sim.md.\n"
    "Each run is a process of its own: a crash stops that run only.\n"
    "\n"
    "options:\n"
    "  --devices LIST   device words, comma-separated (default: all)\n"
    "  --ios LIST       system versions, comma-separated (default: 5.0,5.1,6.0,6.1)\n"
    "  -j N             runs at a time (default: the number of cores)\n"
    "  --junit FILE     write a JUnit XML report: one testcase per scenario, device and version\n"
    "  --tap            write TAP version 14 to standard output; progress goes to standard error\n"
    "  --out DIR        each run's files go to DIR/SCENARIO/DEVICE-VERSION (default: test-out)\n"
    "  --fail-fast      start no more runs after the first failure\n"
    "\n"
    "examples:\n"
    "  springboard-sim test scenarios\n"
    "  springboard-sim test scenarios/torch-hold.scn --devices phones,ipad-mini --ios 6.0,6.1 -j 2\n"
    "  springboard-sim test scenarios --junit results.xml --tap > results.tap\n"
    "\n"
    "exit status: 0 every run passed, 1 an expectation failed, 2 a bad command line, path or\n"
    "scenario, or a run that stopped (FILE:LINE: message)\n";

const char* const kDevicesHelp =
    "usage: springboard-sim devices [--json]\n"
    "\n"
    "Lists the device profiles: name, model, screen in points, scale, icon view size, torch, and the\n"
    "system versions the device ran (\"5.0+\": from 5.0 on; \"4.1-6.1.x\": 4.1 up to every 6.1.x).\n"
    "Names are matched without case, and spaces, hyphens and parentheses are alike: \"iphone-5\".\n"
    "\n"
    "examples:\n"
    "  springboard-sim devices\n"
    "  springboard-sim devices --json\n";

// The cores this process may use, which in a container can be fewer than the machine has.
int availableCores() {
    // sched_getaffinity reports the CPUs this process is allowed to run on. If that call fails,
    // the count of online processors is used, and both paths return at least 1.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

const char* const kServeHelp =
    "usage: springboard-sim serve [--device NAME] [--ios VERSION] [--port N] [--host ADDR] [--root DIR] [--open]\n"
    "\n"
    "Boots the device and serves it live in a web page: the screen at its own pixels, touched with\n"
    "the mouse (a click taps, a press holds, a drag drags, Alt adds a mirrored second finger), the\n"
    "Activator deliveries, lock, now playing, a clock that runs slow, pauses and steps, an inspector,\n"
    "and a recorder that downloads what was done as a scenario for `run`. Prints the page's address\n"
    "and serves until interrupted (Ctrl-C).\n"
    "\n"
    "options:\n"
    "  --device NAME    device profile to boot first (see `springboard-sim devices`)\n"
    "  --ios VERSION    its system version (e.g. 5.1.1, 6.0)\n"
    "  --port N         port to listen on (default 8080; 0 takes any free port)\n"
    "  --host ADDR      address to listen on (default 127.0.0.1, this machine only)\n"
    "  --root DIR       use this folder as the device root instead of a fresh copy of the package\n"
    "  --open           also open the page in the system's browser\n"
    "\n"
    "Exposing the page (--host 0.0.0.0 or another address) lets anyone who can reach the port drive\n"
    "the device and read what it holds, its files included: there is no password. Requests that do\n"
    "not name this server (another site's page, a rebinding DNS name) are refused either way.\n"
    "\n"
    "examples:\n"
    "  springboard-sim serve --open\n"
    "  springboard-sim serve --device ipad-2 --ios 5.1 --port 0\n";

// Thrown for a bad command line and caught only in runCli.
struct Usage {
    // The one-line error, printed after the program's name.
    std::string message;
    // The help text printed after a blank line, chosen for the command involved.
    const char* help;
};

// A command and what its options gather.
struct Subcommand {
    CLI::App* app = nullptr;
    const char* help = nullptr;
    // Set by the command's own -h/--help flag, which is added after all commands exist.
    bool askedForHelp = false;
    // Bare words: the file for run, the paths for test.
    std::vector<std::string> positional;
};

Subcommand addCommand(CLI::App& cli, const char* name, const char* help) {
    Subcommand c;
    c.app = cli.add_subcommand(name);
    c.help = help;
    // Called with no name, this removes CLI11's built-in help flag. Each command later gets a
    // plain -h,--help flag that only records the request, so help text always comes from the
    // strings above.
    c.app->set_help_flag();
    // Unknown options and surplus words are reported in our own words (see `rejectExtras`).
    c.app->allow_extras();
    return c;
}

// An option that takes a value; the last one given wins, and an empty value is no value.
void valueOption(Subcommand& c, const char* name, std::optional<std::string>& into) {
    // The lambda keeps a reference to into, so the optional must live until parsing ends; in
    // parseAndRun they are all locals of the same call.
    c.app->add_option_function<std::string>(name, [&into](const std::string& v) { into = v; })
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void checkValue(const std::optional<std::string>& v, const char* name, const Subcommand& c) {
    // Rejects a value that was given but is empty: --out "" gives "'--out' needs a value" with the
    // command's help.
    if (v && v->empty()) throw Usage{std::string("'") + name + "' needs a value", c.help};
}

// The first word CLI11 could not place: an unknown option, or a word the command does not take.
void rejectExtras(const Subcommand& c, const std::vector<std::string>& later) {
    // Words left inside the command come first, then those left at the top level, and only the
    // first is reported.
    std::vector<std::string> extras = c.app->remaining();
    extras.insert(extras.end(), later.begin(), later.end());
    if (extras.empty()) return;
    const std::string& word = extras.front();
    // A lone - is reported as an argument, because an option needs more than one character.
    if (word.size() > 1 && word[0] == '-') throw Usage{"unknown option '" + word + "'", c.help};
    throw Usage{"unexpected argument '" + word + "'", c.help};
}

int parseAndRun(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App cli("", "springboard-sim");
    // The top level also drops CLI11's help flag and keeps unknown words, which are later sorted
    // into unknown commands or a command's extras.
    cli.set_help_flag();
    cli.allow_extras();
    // At most one command, so in `help run` the word "run" belongs to `help`.
    cli.require_subcommand(0, 1);
    // Asking for the version makes parse throw CLI::CallForVersion, caught below.
    cli.set_version_flag("--version", std::string("springboard-sim ") + TANDRO_VERSION);
    bool mainHelp = false;
    cli.add_flag("-h,--help", mainHelp);

    PlayOptions play;
    // Shared among commands; only the chosen command's options can fill them.
    std::optional<std::string> outDir, device, ios, root;
    bool asJson = false;

    Subcommand demo = addCommand(cli, "demo", kDemoHelp);
    valueOption(demo, "--out", outDir);
    demo.app->add_flag("--quiet", play.quiet);

    Subcommand run = addCommand(cli, "run", kRunHelp);
    run.app->add_option("file", run.positional);
    valueOption(run, "--out", outDir);
    valueOption(run, "--device", device);
    valueOption(run, "--ios", ios);
    valueOption(run, "--root", root);
    run.app->add_flag("--quiet", play.quiet);

    Subcommand devices = addCommand(cli, "devices", kDevicesHelp);
    devices.app->add_flag("--json", asJson);

    Subcommand serve = addCommand(cli, "serve", kServeHelp);
    std::optional<std::string> port, host;
    bool openBrowser = false;
    valueOption(serve, "--device", device);
    valueOption(serve, "--ios", ios);
    valueOption(serve, "--root", root);
    valueOption(serve, "--port", port);
    valueOption(serve, "--host", host);
    serve.app->add_flag("--open", openBrowser);

    TestOptions test;
    std::optional<std::string> testDevices, testIos, jobs, junit;
    Subcommand testing = addCommand(cli, "test", kTestHelp);
    testing.app->add_option("paths", testing.positional);
    valueOption(testing, "--devices", testDevices);
    valueOption(testing, "--ios", testIos);
    valueOption(testing, "-j,--jobs", jobs);
    valueOption(testing, "--junit", junit);
    valueOption(testing, "--out", outDir);
    testing.app->add_flag("--tap", test.tap);
    testing.app->add_flag("--fail-fast", test.failFast);

    Subcommand help = addCommand(cli, "help", kMainHelp);
    // Every word after help lands unparsed in help's remaining(), so help run names a command
    // rather than starting it.
    help.app->prefix_command();

    // These flags only record the request. Each command prints its help after checking its extra
    // words.
    for (Subcommand* c : {&demo, &run, &devices, &testing, &serve}) c->app->add_flag("-h,--help", c->askedForHelp);

    // CLI11 takes the words after the program's name, last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend() - (args.empty() ? 0 : 1));
    try {
        // For {"springboard-sim", "run", "a.scn"} the list is {"a.scn", "run"}: the first entry,
        // the program name, is dropped, and an empty args gives an empty list.
        cli.parse(reversed);
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << '\n';
        return 0;
    } catch (const CLI::ArgumentMismatch& e) {
        // "--out: 1 required TEXT missing"
        std::string what = e.what();
        // Only the option name before the first colon is kept, for a message in the same form as
        // checkValue's.
        std::string option = what.substr(0, what.find(':'));
        const char* text = kMainHelp;
        // The help text is that of the command that was parsed, or the main help when none was.
        for (Subcommand* c : {&demo, &run, &devices, &testing, &serve})
            if (c->app->parsed()) text = c->help;
        throw Usage{"'" + option + "' needs a value", text};
    } catch (const CLI::ParseError& e) {
        // Any other parse error keeps CLI11's own message and shows the main help.
        throw Usage{e.what(), kMainHelp};
    }

    // A top-level --help wins over any command given with it.
    if (mainHelp) {
        out << kMainHelp;
        return 0;
    }
    // Words before the command are an unknown command; words after it belong to it.
    std::vector<std::string> stray = cli.remaining();
    CLI::App* chosen = cli.get_subcommands().empty() ? nullptr : cli.get_subcommands().front();
    // A command is chosen only when its word is present, so args has at least two entries here. If
    // args[1] is not that word, something came before it: springboard-sim foo run gives unknown
    // command 'foo'.
    if (!stray.empty() && (!chosen || args[1] != chosen->get_name()))
        throw Usage{"unknown command '" + stray.front() + "'", kMainHelp};
    if (!chosen) throw Usage{"no command given", kMainHelp};

    if (chosen == help.app) {
        // With no word, help prints the main help; a known command name prints that command's
        // text; anything else is an unknown command.
        std::vector<std::string> words = help.app->remaining();
        if (words.empty()) {
            out << kMainHelp;
            return 0;
        }
        for (Subcommand* c : {&demo, &run, &devices, &testing, &serve}) {
            if (c->app->get_name() == words.front()) {
                out << c->help;
                return 0;
            }
        }
        throw Usage{"unknown command '" + words.front() + "'", kMainHelp};
    }

    if (chosen == devices.app) {
        // Each command rejects extra words before it looks at its help flag, so an unknown option
        // given beside --help is still an error.
        rejectExtras(devices, stray);
        if (devices.askedForHelp) {
            out << kDevicesHelp;
            return 0;
        }
        return devicesCommand(asJson, out);
    }
    if (chosen == serve.app) {
        rejectExtras(serve, stray);
        if (serve.askedForHelp) {
            out << kServeHelp;
            return 0;
        }
        // Every value serve takes must be non-empty when given.
        checkValue(device, "--device", serve);
        checkValue(ios, "--ios", serve);
        checkValue(root, "--root", serve);
        checkValue(port, "--port", serve);
        checkValue(host, "--host", serve);
        if (device) {
            try {
                device = deviceProfileName(*device);
            } catch (const CommandError& e) {
                throw ScenarioError("--device", 0, e.what());
            }
        }
        // --root must name an existing folder.
        if (root && !std::filesystem::is_directory(*root))
            throw ScenarioError("--root", 0, "'" + *root + "' is not a folder");
        serve::ServeOptions options;
        // device and ios stay unset when not given, and are passed on that way.
        options.live.device = device;
        options.live.ios = ios;
        if (root) options.live.root = std::filesystem::path(*root);
        if (host) options.host = *host;
        if (port) {
            unsigned p = 0;
            // The whole string must parse as an unsigned number no greater than 65535: 8080 and 0
            // pass, 80x stops early, and -1 does not parse.
            auto res = std::from_chars(port->data(), port->data() + port->size(), p);
            if (res.ec != std::errc() || res.ptr != port->data() + port->size() || p > 65535)
                throw Usage{"'--port' is a number from 0 to 65535, found '" + *port + "'", kServeHelp};
            options.port = p;
        }
        options.open = openBrowser;
        return serve::serveCommand(options, out, err);
    }
    if (chosen == demo.app) {
        rejectExtras(demo, stray);
        if (demo.askedForHelp) {
            out << kDemoHelp;
            return 0;
        }
        checkValue(outDir, "--out", demo);
        // Without --out, demo writes to demo-out.
        play.outDir = outDir.value_or("demo-out");
        return demoCommand(play, out, err);
    }
    if (chosen == testing.app) {
        rejectExtras(testing, stray);
        if (testing.askedForHelp) {
            out << kTestHelp;
            return 0;
        }
        // Checks every value test takes for emptiness before any of them is used.
        for (auto [v, name] : {std::pair{&outDir, "--out"}, {&testDevices, "--devices"}, {&testIos, "--ios"},
                               {&jobs, "-j"}, {&junit, "--junit"}})
            checkValue(*v, name, testing);
        // At least one path is needed.
        if (testing.positional.empty()) throw Usage{"no scenario file or folder given", kTestHelp};
        test.paths = testing.positional;
        // Options not given keep the defaults that TestOptions holds.
        if (testDevices) test.devices = *testDevices;
        if (testIos) test.ios = *testIos;
        if (outDir) test.outDir = *outDir;
        if (junit) test.junit = std::filesystem::path(*junit);
        // Jobs default to the cores this process may use; a valid -j replaces that.
        test.jobs = availableCores();
        if (jobs) {
            size_t used = 0;
            int n = 0;
            try {
                // stoi's own exceptions are swallowed, so used stays 0 and the check below rejects
                // the value. 4x parses 4 but uses one of its two characters, and 0 or 2000 fall
                // outside 1 to 1024.
                n = std::stoi(*jobs, &used);
            } catch (const std::exception&) {
            }
            if (used != jobs->size() || n < 1 || n > 1024)
                throw Usage{"'-j' needs a number of runs from 1 to 1024, not '" + *jobs + "'", kTestHelp};
            test.jobs = n;
        }
        // Each flag is true only for the real standard stream when it is attached to a terminal,
        // so callers that pass their own streams get false.
        test.outIsTerminal = &out == &std::cout && isatty(STDOUT_FILENO);
        test.errIsTerminal = &err == &std::cerr && isatty(STDERR_FILENO);
        return testCommand(test, out, err);
    }
    // Every other command was handled above, so the chosen command here is run.
    rejectExtras(run, stray);
    if (run.askedForHelp) {
        out << kRunHelp;
        return 0;
    }
    checkValue(outDir, "--out", run);
    checkValue(device, "--device", run);
    checkValue(ios, "--ios", run);
    checkValue(root, "--root", run);
    // run takes exactly one file; a second word is reported like any other unexpected argument.
    if (run.positional.empty()) throw Usage{"no scenario file given", kRunHelp};
    if (run.positional.size() > 1) throw Usage{"unexpected argument '" + run.positional[1] + "'", kRunHelp};
    // Without --out, run writes to the current folder.
    play.outDir = outDir.value_or(".");
    play.device = device;
    play.ios = ios;
    if (root) play.root = std::filesystem::path(*root);
    return runCommand(run.positional[0], play, out, err);
}

}  // namespace

// Every error path ends in exit status 2. Usage prints the message, a blank line and the help
// text; ScenarioError prints its own text alone; any other std::exception prints its message after
// the program's name.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        return parseAndRun(args, out, err);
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
