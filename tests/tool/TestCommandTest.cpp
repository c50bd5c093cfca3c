// `springboard-sim test` as CI runs it: exit statuses, failures in the summary, the JUnit report and
// TAP, --fail-fast, and each run's own output folder.

#include "ToolSupport.h"

namespace {

using namespace tooltest;

// Each file runs on the iPhone 4S only, on 6.0 and 6.1, so a suite stays a few runs long.
constexpr const char* kPasses =
    "# matrix: iphone-4s ios>=6.0\napps com.apple.mobilesafari\nactivate\nwait 1.5\nexpect controller.open == true\n";
constexpr const char* kFails =
    "# matrix: iphone-4s ios>=6.0\nactivate\nwait 1.5\nexpect controller.open == false\nscreenshot shot.png\n";
// Pinned to 6.0 alone, so this file adds a single run, and the summaries below count that run as
// stopped rather than failed.
constexpr const char* kStops = "# matrix: iphone-4s ios=6.0\nactivate\nwait 1.5\ntap icon:40\n";

// Restarts the search one character past each hit, so overlapping matches count too: "aa" in "aaa"
// gives 2.
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The totals are runs per file times the versions its header admits; for example kPasses plus
// kStops is 2 + 1 = 3 runs. Status is 0 when all runs pass, 1 when some failed, and 2 once any run
// stopped.
TEST(TestCommand, ExitStatusSaysWhetherEveryRunPassedFailedOrStopped) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> files;
        int status;
        const char* summary;
    } cases[] = {
        {{{"a.scn", kPasses}}, 0, "2 runs: 2 passed, 0 failed, 0 stopped"},
        {{{"a.scn", kPasses}, {"b.scn", kFails}}, 1, "4 runs: 2 passed, 2 failed, 0 stopped"},
        {{{"a.scn", kPasses}, {"c.scn", kStops}}, 2, "3 runs: 2 passed, 0 failed, 1 stopped"},
        // A stopped run outweighs a failed expectation.
        {{{"b.scn", kFails}, {"c.scn", kStops}}, 2, "3 runs: 0 passed, 2 failed, 1 stopped"},
    };
    for (const Case& c : cases) {
        // A fresh scratch folder per case keeps the files of one case out of the next case's
        // suite.
        Scratch s;
        fs::create_directories(s.path / "suite");
        for (auto [name, text] : c.files) s.write(std::string("suite/") + name, text);
        // "-j 2" runs two at a time, so these checks look only at totals, never at order.
        ToolRun r = runTool({"test", "suite", "-j", "2"}, s.path);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE(r.out.find(c.summary), std::string::npos) << r.out;
    }
}

TEST(TestCommand, AFailedExpectationShowsInTheSummaryTheReportAndTap) {
    Scratch s;
    fs::create_directories(s.path / "suite");
    s.write("suite/fails.scn", kFails);
    s.write("suite/passes.scn", kPasses);
    // The report and output paths are relative because runTool changes into the scratch folder
    // first.
    ToolRun r = runTool({"test", "suite", "--junit", "report.xml", "--out", "runs"}, s.path);
    // ASSERT rather than EXPECT: the later checks read files that are only worth reading after a
    // completed, failing run.
    ASSERT_EQ(r.status, 1) << r.err;
    // "found true" is the value kPasses asserts, so the file:line prefix and the value found are
    // both part of the text checked.
    const std::string line = "suite/fails.scn:4: expectation failed: expect controller.open == false (found true)";
    // Once as the run ends, once more in the summary's list, with the device and version.
    EXPECT_EQ(count(r.out, line + " [iPhone 4S, iOS 6.0]"), 2u) << r.out;
    EXPECT_EQ(count(r.out, line + " [iPhone 4S, iOS 6.1]"), 2u) << r.out;
    // The summary table row: the device name padded to a fixed width, then one cell per version,
    // each with one of that version's two runs passing and carrying the "!" mark.
    EXPECT_NE(r.out.find("iPhone 4S                     1/2 !     1/2 !"), std::string::npos) << r.out;

    std::string xml = readFile(s.path / "report.xml");
    // The totals in the report match the console: four test cases, two of which are failures.
    EXPECT_NE(xml.find("<testsuites name=\"springboard-sim\" tests=\"4\" failures=\"2\" errors=\"0\" skipped=\"0\""),
              std::string::npos)
        << xml;
    // The test case's classname is the file's stem, its name is the device and version, and its
    // file is the path as given on the command line.
    EXPECT_NE(xml.find("<testcase classname=\"fails\" name=\"iPhone 4S iOS 6.1\" file=\"suite/fails.scn\""),
              std::string::npos);
    // The failure message is the console line plus its device tag, so the same text shows in both
    // places.
    EXPECT_NE(xml.find("<failure message=\"" + line + " [iPhone 4S, iOS 6.0]\" type=\"expectation\">"),
              std::string::npos)
        << xml;
    // The run's log, markup escaped.
    EXPECT_NE(xml.find("<system-out>"), std::string::npos);
    // The echoed step starts with '>', which has to appear as &gt; inside the XML, and FAILED
    // follows on the next line with its padding.
    EXPECT_NE(xml.find("&gt; expect controller.open == false\n           FAILED (found true)"), std::string::npos);

    // Each run writes to its own folder.
    EXPECT_EQ(filesIn(s.path / "runs"),
              (std::vector<std::string>{"fails/iphone-4s-6.0/shot.png", "fails/iphone-4s-6.1/shot.png"}));

    // One run at a time; the checks below expect fails.scn on iOS 6.0 as test point 1.
    ToolRun tap = runTool({"test", "suite", "--tap", "-j", "1"}, s.path);
    EXPECT_EQ(tap.status, 1);
    // rfind at position 0 is a starts-with test: the output must open with the version line and
    // the plan for four points.
    EXPECT_EQ(tap.out.rfind("TAP version 14\n1..4\n", 0), 0u) << tap.out;
    // The leading newline keeps "ok " inside "not ok " from being counted as a pass.
    EXPECT_EQ(count(tap.out, "\nnot ok "), 2u);
    EXPECT_EQ(count(tap.out, "\nok "), 2u);
    // A failing point is followed by an indented YAML block whose message is the same failure
    // line.
    EXPECT_NE(tap.out.find("not ok 1 - fails [iPhone 4S, iOS 6.0]\n  ---\n  message: \"" + line), std::string::npos)
        << tap.out;
    // Standard output is TAP alone; people read the summary on standard error.
    EXPECT_EQ(tap.out.find("runs:"), std::string::npos);
    EXPECT_NE(tap.err.find("4 runs: 2 passed, 2 failed"), std::string::npos) << tap.err;
}

// With fail-fast and one run at a time, nothing starts after the first failure, but the unstarted
// runs are still reported as skipped in both TAP and JUnit.
TEST(TestCommand, FailFastStartsNothingAfterTheFirstFailure) {
    Scratch s;
    fs::create_directories(s.path / "suite");
    s.write("suite/a-fails.scn", kFails);
    s.write("suite/b-passes.scn", kPasses);
    // The a-/b- prefixes put the failing file first, which the counts depend on: "0 passed" means
    // no run had finished before the failure.
    ToolRun r = runTool({"test", "suite", "--fail-fast", "-j", "1", "--junit", "r.xml", "--tap"}, s.path);
    EXPECT_EQ(r.status, 1);
    // The summary is looked for on standard error because --tap takes standard output.
    EXPECT_NE(r.err.find("4 runs: 0 passed, 1 failed, 0 stopped, 3 not run"), std::string::npos) << r.err;
    EXPECT_EQ(count(r.out, "# SKIP not run after an earlier failure"), 3u) << r.out;
    std::string xml = readFile(s.path / "r.xml");
    EXPECT_EQ(count(xml, "<skipped message="), 3u) << xml;
    // Three skipped entries yet four test cases: runs that never ran still appear in the report.
    EXPECT_EQ(count(xml, "<testcase "), 4u);
}

// Each bad argument or file ends with status 2 and a message on standard error before any run
// starts, so there is no summary and no test-out folder.
TEST(TestCommand, BadPathsListsAndHeadersStopBeforeAnythingRuns) {
    Scratch s;
    fs::create_directories(s.path / "suite");
    fs::create_directories(s.path / "empty");
    s.write("suite/ok.scn", kPasses);
    s.write("bad-header.scn", "# about\n# matrix: phones tablets\nwait 1\n");
    // The header is valid, but "wait soon" has no number; giving it alongside a good suite still
    // stops everything, and only its file:line prefix is checked.
    s.write("bad-line.scn", "# matrix: pads\nwait soon\n");
    struct Case {
        std::vector<std::string> args;
        const char* words;
    } cases[] = {
        {{"test"}, "no scenario file or folder given"},
        {{"test", "nowhere"}, "nowhere: no such file or folder"},
        {{"test", "empty"}, "empty: no scenario (.scn) found"},
        {{"test", "bad-header.scn"}, "bad-header.scn:2: matrix: unknown device or group 'tablets'"},
        {{"test", "suite", "bad-line.scn"}, "bad-line.scn:2:"},
        {{"test", "suite", "--devices", "nokia"}, "--devices: unknown device or group 'nokia'"},
        {{"test", "suite", "--ios", "6.0,six"}, "--ios: 'six' is not a system version like 6.0"},
        {{"test", "suite", "--devices", "iphone-5", "--ios", "5.1"}, "no device of the matrix ever ran"},
        {{"test", "suite", "--devices", "pads"}, "no scenario admits any device and version of the matrix"},
        {{"test", "suite", "-j", "0"}, "'-j' needs a number of runs from 1 to 1024, not '0'"},
        {{"test", "suite", "-j", "2x"}, "'-j' needs a number of runs from 1 to 1024, not '2x'"},
        {{"test", "suite", "--junit"}, "'--junit' needs a value"},
        {{"test", "suite", "--shuffle"}, "unknown option '--shuffle'"},
    };
    for (const Case& c : cases) {
        ToolRun r = runTool(c.args, s.path);
        // Status 2 is shared with a stopped run; the missing summary below is what shows that
        // nothing ran.
        EXPECT_EQ(r.status, 2) << c.words;
        EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("runs:"), std::string::npos) << c.words;
    }
    // No test-out folder appears in the scratch folder after any of these attempts.
    EXPECT_FALSE(fs::exists(s.path / "test-out"));
}

TEST(TestCommand, OnlyRealCombinationsRunAndAskingForAnImpossibleOneSaysSo) {
    Scratch s;
    // With no matrix header, only --devices and --ios choose what runs.
    s.write("a.scn", "activate\nwait 1\n");
    // A group name ("pods") can be mixed with device names; only pairs a device really ran are
    // started.
    ToolRun r = runTool({"test", "a.scn", "--devices", "iphone-5,ipad-mini,pods", "--ios", "5.1,6.1"}, s.path);
    EXPECT_EQ(r.status, 0) << r.err;
    // iPod touch (4th generation) ran both, the 5th only 6.1; the iPhone 5 and the iPad mini never
    // ran 5.1, and being named they get a note.
    EXPECT_NE(r.out.find("5 runs: 5 passed"), std::string::npos) << r.out;
    // Devices named one by one get a note for each version they never ran.
    EXPECT_NE(r.err.find("note: iPhone 5 never ran iOS 5.1 (it ran 6.0+)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("note: iPad mini never ran iOS 5.1"), std::string::npos) << r.err;
    // A device that only came in through a group gets no note.
    EXPECT_EQ(r.err.find("iPod touch (5th generation) never ran"), std::string::npos) << r.err;
    // The impossible pair never shows up as a run tag.
    EXPECT_EQ(r.out.find("[iPhone 5, iOS 5.1]"), std::string::npos);

    // `run` boots an impossible one all the same, and says so.
    ToolRun run = runTool({"run", "a.scn", "--device", "iphone-5", "--ios", "5.1", "--quiet"}, s.path);
    // `run` only warns and still boots, so its status stays 0.
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("warning: iPhone 5 never ran iOS 5.1 (it ran 6.0+); booting it anyway"), std::string::npos)
        << run.err;
}

}  // namespace
