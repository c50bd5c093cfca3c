/*
 * Turns finished test runs into reports: console progress with a summary table, a TAP stream, and
 * a JUnit XML document. Every report builds its text from caseTitle and problemLines, so a failure
 * reads the same in each. ProgressReport and TapReport get one finished run at a time through
 * finished(), in the order runs end. summary() and junitXml() take the whole matrix afterwards and
 * expect results indexed like cases. xmlText escapes every string placed in the XML, and the local
 * attr helper uses it for attribute values.
 */
#include "TestReport.h"

#include "JsonText.h"
#include "foundation/ValidUTF8.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>

namespace sim {

namespace {

using Outcome = TestResult::Outcome;

// Suffix naming the device profile and system version, e.g. " [iPhone 4S, iOS 5.1]"; its leading
// space lets it be appended directly to a title or message.
std::string where(const TestCase& c) { return " [" + c.device->name + ", iOS " + c.systemVersion + "]"; }

// Formats v with exactly `digits` decimals, e.g. fixed(2.5, 3) gives "2.500"; the stream flags
// stay inside the temporary stream.
std::string fixed(double v, int digits) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(digits) << v;
    return s.str();
}

// The runs' log, trimmed to the lines a reader of a CI page can use when it is very long.
constexpr size_t kLogLimit = 1 << 20;

// Builds ` name="value"` with the value escaped in attribute mode, so line breaks and tabs survive
// as character references.
std::string attr(std::string_view name, std::string_view value) {
    std::string out = " ";
    out.append(name).append("=\"").append(xmlText(value, true)).append("\"");
    return out;
}

}  // namespace

// The scenario stem followed by the bracketed device and version.
std::string caseTitle(const TestCase& c) { return c.stem + where(c); }

// Each recorded failed expectation gives one line, in recorded order; a stopped run then adds its
// error last, so for a stopped run the final line is always the error, which junitXml relies on.
std::vector<std::string> problemLines(const TestCase& c, const TestResult& r) {
    std::vector<std::string> lines;
    for (const TestFailure& f : r.failures)
        lines.push_back(f.file + ":" + std::to_string(f.line) + ": expectation failed: " + f.text + " (found " +
                        f.found + ")" + where(c));
    if (r.outcome == Outcome::Stopped) {
        // An error of the run as a whole has no line; it still names the scenario.
        std::string e = r.error.rfind(c.scenario->file, 0) == 0 ? r.error : c.scenario->file + ": " + r.error;
        lines.push_back(e + where(c));
    }
    return lines;
}

// ---- Console ----

ProgressReport::ProgressReport(std::ostream& out, bool terminal, size_t total)
    : out_(out), terminal_(terminal), total_(total) {
    // On a terminal the empty bar shows before any run ends.
    if (terminal_) drawBar();
}

void ProgressReport::drawBar() {
    constexpr size_t width = 30;
    // Integer share of 30 columns: 7 of 20 done gives 7*30/20 = 10 '#'; with no cases at all the
    // bar is drawn full rather than dividing by zero.
    size_t filled = total_ ? done_ * width / total_ : width;
    // "\r" returns to the line start and ESC[K clears the line, so each draw replaces the previous
    // bar in place.
    out_ << "\r\033[K[" << std::string(filled, '#') << std::string(width - filled, '.') << "] " << done_ << "/"
         << total_ << "  passed " << passed_ << "  failed " << failed_;
    if (stopped_) out_ << "  stopped " << stopped_;
    out_ << std::flush;
}

void ProgressReport::finished(const TestCase& c, const TestResult& r) {
    // A NotRun result counts toward done only.
    ++done_;
    if (r.outcome == Outcome::Passed) ++passed_;
    if (r.outcome == Outcome::Failed) ++failed_;
    if (r.outcome == Outcome::Stopped) ++stopped_;
    std::vector<std::string> problems = problemLines(c, r);
    if (terminal_) {
        if (!problems.empty()) {
            // Clears the bar so failure lines print on a clean line; the bar is then redrawn
            // beneath them.
            out_ << "\r\033[K";
            for (const std::string& p : problems) out_ << p << '\n';
        }
        drawBar();
        return;
    }
    // Anything neither passed nor failed, NotRun included, is labelled STOP.
    const char* word = r.outcome == Outcome::Passed ? "PASS" : r.outcome == Outcome::Failed ? "FAIL" : "STOP";
    out_ << word << "  " << caseTitle(c) << "  " << fixed(r.seconds, 3) << " s\n";
    for (const std::string& p : problems) out_ << "  " << p << '\n';
    out_ << std::flush;
}

void ProgressReport::summary(const std::vector<TestCase>& cases, const std::vector<TestResult>& results,
                             double seconds) {
    // Erases the last progress bar so the table starts on a clean line.
    if (terminal_) out_ << "\r\033[K";
    // Rows in the profiles' order, columns in the versions' order.
    std::vector<const device::DeviceProfile*> devices;
    std::vector<std::string> versions;
    struct Cell {
        int passed = 0, runs = 0;
    };
    // Keyed by profile pointer and version; a combination with no case has no cell and is printed
    // as "-".
    std::map<std::pair<const device::DeviceProfile*, std::string>, Cell> cells;
    size_t passed = 0, failed = 0, stopped = 0, notRun = 0;
    double virtualSeconds = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const TestCase& c = cases[i];
        if (std::find(devices.begin(), devices.end(), c.device) == devices.end()) devices.push_back(c.device);
        if (std::find(versions.begin(), versions.end(), c.systemVersion) == versions.end())
            versions.push_back(c.systemVersion);
        Cell& cell = cells[{c.device, c.systemVersion}];
        // Every case counts as a run of its cell, NotRun ones included, so a skipped case makes
        // the cell show fewer passes than runs.
        ++cell.runs;
        switch (results[i].outcome) {
        case Outcome::Passed: ++passed, ++cell.passed; break;
        case Outcome::Failed: ++failed; break;
        case Outcome::Stopped: ++stopped; break;
        case Outcome::NotRun: ++notRun; break;
        }
        virtualSeconds += results[i].virtualSeconds;
    }
    const auto& all = device::profiles();
    // Orders devices by their position in the profiles() array, which requires every case's device
    // pointer to point into that array.
    std::sort(devices.begin(), devices.end(), [&](auto* a, auto* b) { return a - all.data() < b - all.data(); });
    std::sort(versions.begin(), versions.end(), [](const std::string& a, const std::string& b) {
        auto x = device::versionNumbers(a), y = device::versionNumbers(b);
        // Numeric comparison when both parse, so "5.1" precedes "10.0"; otherwise plain string
        // order, in which "10.0" would come first.
        return x && y ? device::compareVersions(*x, *y) < 0 : a < b;
    });

    // std::left stays set on out_ for the whole table; headers and cells are padded to 30 or 10
    // columns.
    out_ << "\npassed/runs per device and version:\n" << std::left << std::setw(30) << "";
    for (const std::string& v : versions) out_ << std::setw(10) << ("iOS " + v);
    out_ << '\n';
    for (const device::DeviceProfile* d : devices) {
        out_ << std::setw(30) << d->name;
        for (const std::string& v : versions) {
            auto it = cells.find({d, v});
            std::string cell = it == cells.end() ? "-" : std::to_string(it->second.passed) + "/" + std::to_string(it->second.runs);
            // A trailing " !" marks a cell where some run did not pass, e.g. "3/4 !".
            if (it != cells.end() && it->second.passed < it->second.runs) cell += " !";
            out_ << std::setw(10) << cell;
        }
        out_ << '\n';
    }

    bool anyProblem = false;
    // Repeats every problem line after the table, in case order rather than finish order, under
    // one heading printed only if any problem exists.
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::string> problems = problemLines(cases[i], results[i]);
        if (problems.empty()) continue;
        if (!anyProblem) out_ << "\nfailures:\n";
        anyProblem = true;
        for (const std::string& p : problems) out_ << p << '\n';
    }

    out_ << '\n' << cases.size() << " run" << (cases.size() == 1 ? "" : "s") << ": " << passed << " passed, " << failed
         << " failed, " << stopped << " stopped";
    if (notRun) out_ << ", " << notRun << " not run";
    out_ << '\n';
    // Runs per second count only cases that actually ran.
    size_t ran = cases.size() - notRun;
    // Rates are skipped when no time elapsed, avoiding a division by zero; e.g. 40 runs playing
    // 2000 virtual seconds in 8 s give 5.0 runs/s and 250x real time.
    if (seconds > 0)
        out_ << "played " << fixed(virtualSeconds, 1) << " virtual seconds in " << fixed(seconds, 3) << " s: "
             << fixed(double(ran) / seconds, 1) << " runs/s, " << fixed(virtualSeconds / seconds, 0)
             << "x real time\n";
    out_ << std::flush;
}

// ---- TAP ----

TapReport::TapReport(std::ostream& out, size_t total) : out_(out) {
    // The plan is written first, so total must equal the number of finished() calls that will
    // follow.
    out_ << "TAP version 14\n1.." << total << '\n' << std::flush;
}

void TapReport::finished(const TestCase& c, const TestResult& r) {
    // '#' starts a directive in a description, so it is escaped.
    std::string title;
    // A newline would end the test point line, so it becomes a space; '#' and '\' get a backslash
    // so a title cannot start a directive.
    for (char ch : caseTitle(c)) {
        if (ch == '#' || ch == '\\') title += '\\';
        title += ch == '\n' ? ' ' : ch;
    }
    // Test points are numbered in finish order, not case order.
    ++number_;
    if (r.outcome == Outcome::NotRun) {
        // TAP counts a SKIP directive as ok, so a case left unstarted by fail-fast does not fail
        // the stream.
        out_ << "ok " << number_ << " - " << title << " # SKIP not run after an earlier failure (--fail-fast)\n";
    } else if (r.outcome == Outcome::Passed) {
        out_ << "ok " << number_ << " - " << title << '\n';
    } else {
        std::vector<std::string> problems = problemLines(c, r);
        // The YAML diagnostic block opens with an indented "---" under the test point and closes
        // with "...".
        out_ << "not ok " << number_ << " - " << title << "\n  ---\n";
        // JSON strings are YAML's double-quoted strings.
        out_ << "  message: " << json::quote(problems.empty() ? r.error : problems.front()) << '\n';
        // Failed expectations are "fail"; the other outcome reaching here, a stopped run, is
        // "error".
        out_ << "  severity: " << (r.outcome == Outcome::Failed ? "fail" : "error") << '\n';
        out_ << "  device: " << json::quote(c.device->name) << "\n  ios: " << json::quote(c.systemVersion) << '\n';
        out_ << "  problems:\n";
        for (const std::string& p : problems) out_ << "    - " << json::quote(p) << '\n';
        out_ << "  ...\n";
    }
    out_ << std::flush;
}

// ---- JUnit XML ----

std::string xmlText(std::string_view raw, bool attribute) {
    // Malformed bytes become U+FFFD first, so what is left to check goes byte by byte.
    std::string text = foundation::detail::validUTF8(raw);
    std::string out;
    out.reserve(text.size());
    // Goes byte by byte; multi-byte UTF-8 sequences pass through unchanged except the two
    // non-characters, because their bytes are all 0x80 or above and match no case below.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        case '\'': out += "&apos;"; continue;
        // A reader turns a carriage return into a line feed even in text, so it is always a reference.
        case '\r': out += "&#13;"; continue;
        // Line feeds and tabs are legal raw in text content; in an attribute a reader would
        // normalise them to spaces, so there they become references.
        case '\n':
        case '\t':
            if (attribute)
                out += c == '\n' ? "&#10;" : "&#9;";
            else
                out += c;
            continue;
        default: break;
        }
        // XML 1.0 has no place for the other control characters, nor for U+FFFE and U+FFFF
        // (EF BF BE, EF BF BF), even as references.
        bool control = static_cast<unsigned char>(c) < 0x20;
        // Checking i + 2 < size keeps text[i + 2] in range when EF BF ends the string.
        bool nonCharacter = text.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < text.size() &&
                            (text[i + 2] == '\xBE' || text[i + 2] == '\xBF');
        if (control || nonCharacter) {
            // EF BF BD is U+FFFD, the replacement character.
            out += "\xEF\xBF\xBD";
            // Skips the remaining two bytes of the replaced three-byte sequence.
            if (nonCharacter) i += 2;
            continue;
        }
        out += c;
    }
    return out;
}

// Builds the whole document as one string; results must be indexed like cases.
std::string junitXml(const std::vector<TestCase>& cases, const std::vector<TestResult>& results) {
    struct Suite {
        std::string name;
        std::vector<size_t> members;
        int failures = 0, errors = 0, skipped = 0;
        double seconds = 0;
    };
    std::vector<Suite> suites;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string& file = cases[i].scenario->file;
        // Suites group consecutive cases from the same scenario file; cases of one file that are
        // not adjacent produce several testsuite elements with the same name.
        if (suites.empty() || suites.back().name != file) {
            suites.emplace_back();
            suites.back().name = file;
        }
        Suite& s = suites.back();
        s.members.push_back(i);
        // Each comparison adds 0 or 1, so a result lands in at most one of failures, errors and
        // skipped.
        s.failures += results[i].outcome == Outcome::Failed;
        s.errors += results[i].outcome == Outcome::Stopped;
        s.skipped += results[i].outcome == Outcome::NotRun;
        s.seconds += results[i].seconds;
    }
    int failures = 0, errors = 0, skipped = 0;
    double seconds = 0;
    // Top-level totals are sums over the suites; the tests count is cases.size(), which includes
    // passes.
    for (const Suite& s : suites) failures += s.failures, errors += s.errors, skipped += s.skipped, seconds += s.seconds;

    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x += "<testsuites" + attr("name", "springboard-sim") + attr("tests", std::to_string(cases.size())) +
         attr("failures", std::to_string(failures)) + attr("errors", std::to_string(errors)) +
         attr("skipped", std::to_string(skipped)) + attr("time", fixed(seconds, 3)) + ">\n";
    for (const Suite& s : suites) {
        x += "  <testsuite" + attr("name", s.name) + attr("tests", std::to_string(s.members.size())) +
             attr("failures", std::to_string(s.failures)) + attr("errors", std::to_string(s.errors)) +
             attr("skipped", std::to_string(s.skipped)) + attr("time", fixed(s.seconds, 3)) + ">\n";
        for (size_t i : s.members) {
            const TestCase& c = cases[i];
            const TestResult& r = results[i];
            std::string classname = c.stem;
            // E.g. stem "sub/open-and-settle" gives classname "sub.open-and-settle".
            std::replace(classname.begin(), classname.end(), '/', '.');
            x += "    <testcase" + attr("classname", classname) +
                 attr("name", c.device->name + " iOS " + c.systemVersion) + attr("file", c.scenario->file) +
                 attr("time", fixed(r.seconds, 3)) + ">\n";
            std::vector<std::string> problems = problemLines(c, r);
            std::string body;
            for (const std::string& p : problems) body += p + "\n";
            // A failure's message attribute is its first problem line; the element body holds
            // every line.
            if (r.outcome == Outcome::Failed)
                x += "      <failure" + attr("message", problems.front()) + attr("type", "expectation") + ">" +
                     xmlText(body) + "</failure>\n";
            // For a stopped run the last problem line is the run's error, so that becomes the
            // message.
            if (r.outcome == Outcome::Stopped)
                x += "      <error" + attr("message", problems.back()) + attr("type", "stopped") + ">" + xmlText(body) +
                     "</error>\n";
            if (r.outcome == Outcome::NotRun)
                x += "      <skipped" + attr("message", "not run after an earlier failure (--fail-fast)") + "/>\n";
            if (!r.log.empty()) {
                std::string_view log = r.log;
                std::string cut;
                // Keeps only the first kLogLimit bytes (1<<20 = 1,048,576) plus a note of the
                // rest: a 1,500,000-byte log notes 451,424 more bytes; a multi-byte character
                // split by the cut becomes U+FFFD in xmlText.
                if (log.size() > kLogLimit) {
                    cut = "\n[log cut: " + std::to_string(log.size() - kLogLimit) + " more bytes]\n";
                    log = log.substr(0, kLogLimit);
                }
                // The note is escaped separately because it is built outside the log.
                x += "      <system-out>" + xmlText(log) + xmlText(cut) + "</system-out>\n";
            }
            x += "    </testcase>\n";
        }
        x += "  </testsuite>\n";
    }
    x += "</testsuites>\n";
    return x;
}

}  // namespace sim
