/*
 * Plays one scenario through a Session and reports on the given streams, returning 0 when every
 * expectation held, 1 when any failed and 2 when the run stopped with an error. `Console` is the
 * session's observer: log lines go to `out` unless quiet, text the scenario prints always goes to
 * `out`, and failed expectations and warnings go to `err`. A device or system version from the
 * command line is imposed on the session's plan before the scenario plays. The tally and the
 * virtual clock are read once play returns, then used for the summary and the file list.
 */
#include "Commands.h"

#include "Session.h"

#include <chrono>
#include <iomanip>
#include <iostream>

namespace sim {

namespace {

class Console : public SessionObserver {
public:
    Console(std::ostream& out, std::ostream& err, bool quiet) : out_(out), err_(err), quiet_(quiet) {}

    void log(const std::string& line) override {
        if (!quiet_) out_ << line << '\n';
    }
    void printed(const std::string& text) override { out_ << text; }
    void expectation(const ExpectationRecord& r) override {
        // Only failed expectations are reported; passing ones produce no output.
        if (!r.passed)
            err_ << r.file << ':' << r.line << ": expectation failed: " << r.text << " (found " << r.found << ")\n";
    }
    void warning(const std::string& message) override { err_ << "springboard-sim: warning: " << message << '\n'; }

private:
    std::ostream& out_;
    std::ostream& err_;
    bool quiet_;
};

}  // namespace

int playScenario(const Scenario& scenario, const PlayOptions& p, std::ostream& out, std::ostream& err) {
    Console console(out, err, p.quiet);
    SessionOptions options;
    options.source = scenario.file;
    options.outDir = p.outDir;
    options.scenarioDir = p.scenarioDir;
    options.root = p.root;
    options.observer = &console;
    auto started = std::chrono::steady_clock::now();
    SessionTally tally;
    double virtualSeconds = 0;
    try {
        Session session(options);
        if (p.device) {
            try {
                session.plan().imposeDevice(*p.device);
            } catch (const CommandError& e) {
                throw ScenarioError("--device", 0, e.what());
            }
        }
        std::error_code ec;
        // The error_code overload keeps a missing or unreadable path from throwing; it is simply
        // not a folder.
        if (p.root && !std::filesystem::is_directory(*p.root, ec))
            throw ScenarioError("--root", 0, "'" + p.root->string() + "' is not a folder");
        if (p.ios) session.plan().imposeVersion(*p.ios);
        session.play(scenario);
        tally = session.tally();
        virtualSeconds = session.now();
    } catch (const ScenarioError& e) {
        err << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        // Anything outside the scenario's lines.
        err << scenario.file << ": " << e.what() << '\n';
        return 2;
    }
    if (!p.quiet) {
        if (tally.expectations)
            out << tally.expectations << " expectation" << (tally.expectations == 1 ? "" : "s") << ", "
                << tally.failedExpectations << " failed\n";
        // Wall time is measured from before the session was built, so it includes setup as well as
        // play.
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        out << std::fixed << std::setprecision(3) << "played " << virtualSeconds << " virtual seconds in " << wall
            << " s\n";
        // Clears fixed notation so numbers written to `out` afterwards are no longer held to fixed
        // three-decimal form.
        out.unsetf(std::ios::floatfield);
    }
    if (p.listFiles) {
        out << "files:\n";
        for (const auto& f : tally.written) {
            std::error_code ec;
            auto abs = std::filesystem::absolute(f, ec);
            // A path `absolute` cannot resolve is listed as the session recorded it.
            out << "  " << (ec ? f : abs).string() << '\n';
        }
    }
    // Reached only when play finished without an error; failed expectations alone decide between 1
    // and 0.
    return tally.failedExpectations ? 1 : 0;
}

}  // namespace sim
