#pragma once
// What `springboard-sim test` shows and writes: progress and a summary for people, JUnit XML and
// TAP for CI systems.

#include "TestRunner.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// "open-and-settle [iPhone 4S, iOS 5.1]".
std::string caseTitle(const TestCase& c);
// What went wrong in a run, one line each, every line starting FILE:LINE and ending with the
// device and version: "x.scn:12: expectation failed: expect a == 1 (found 2) [iPhone 4, iOS 5.1]".
std::vector<std::string> problemLines(const TestCase& c, const TestResult& r);

// The console: on a terminal, a progress bar redrawn in place with each failure printed above it;
// elsewhere, one plain line per finished run. Both end with the summary.
class ProgressReport {
public:
    ProgressReport(std::ostream& out, bool terminal, size_t total);
    void finished(const TestCase& c, const TestResult& r);
    // Runs per device and version, the failures again, and the counts and speed.
    void summary(const std::vector<TestCase>& cases, const std::vector<TestResult>& results, double seconds);

private:
    void drawBar();

    std::ostream& out_;
    bool terminal_;
    size_t total_;
    size_t done_ = 0, passed_ = 0, failed_ = 0, stopped_ = 0;
};

// TAP version 14 as runs finish: the plan first, then one test point each, numbered in the order
// they finish, with a YAML block saying what went wrong.
class TapReport {
public:
    TapReport(std::ostream& out, size_t total);
    void finished(const TestCase& c, const TestResult& r);

private:
    std::ostream& out_;
    size_t number_ = 0;
};

// Text made safe for XML 1.0 character data, or for an attribute value: markup escaped, characters
// XML cannot hold and bytes that are not UTF-8 replaced by U+FFFD. In an attribute, line breaks and
// tabs are written as references, which a reader keeps (it would turn them into spaces).
std::string xmlText(std::string_view text, bool attribute = false);

// The JUnit XML document: one testsuite per scenario, one testcase per device and version.
std::string junitXml(const std::vector<TestCase>& cases, const std::vector<TestResult>& results);

}  // namespace sim
