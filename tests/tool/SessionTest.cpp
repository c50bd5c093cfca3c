// The session every front end stands on, driven in-process the way a live page or a matrix runner
// would: one line at a time, the dump as a JSON value, the screen as a bitmap, a reboot into another
// device, and what it reports (log lines, expectation results, files written) through its observer.

#include "Session.h"
#include "ToolSupport.h"

namespace {

using namespace tooltest;
using sim::Json;

// Stores every observer callback in order so the tests can inspect them afterwards. logged() is
// true when any log line contains the given words as a substring.
struct Recorder : sim::SessionObserver {
    std::vector<std::string> lines;
    std::vector<sim::ExpectationRecord> expectations;
    std::vector<fs::path> files;
    std::string dumps;

    void log(const std::string& line) override { lines.push_back(line); }
    void printed(const std::string& text) override { dumps += text; }
    void expectation(const sim::ExpectationRecord& r) override { expectations.push_back(r); }
    void wrote(const fs::path& file) override { files.push_back(file); }

    bool logged(const std::string& words) const {
        for (const auto& l : lines)
            if (l.find(words) != std::string::npos) return true;
        return false;
    }
};

// Members are built in declaration order. scratch and recorder come before session, so options()
// can use scratch.path and &recorder while session is being constructed. Moving session above them
// would hand it members that are not built yet.
class SessionTest : public ::testing::Test {
protected:
    Scratch scratch;
    Recorder recorder;
    sim::Session session{options()};

    // Output goes to "out" inside the scratch folder, and relative scenario paths resolve against
    // the scratch folder itself. The source name "live.scn" is what errors and expectation records
    // report.
    sim::SessionOptions options() {
        sim::SessionOptions o;
        o.source = "live.scn";
        o.outDir = scratch.path / "out";
        o.scenarioDir = scratch.path;
        o.observer = &recorder;
        return o;
    }
};

TEST_F(SessionTest, ExecutesOneLineAtATimeAndShowsItsStateAndScreen) {
    session.execute("device ipad-2 ios 5.0", 1);
    // A second device line replaces the first, as the boot log below shows. A tab separates words
    // just as a space does.
    session.execute("device iphone-5\tios 6.0", 1);
    session.execute("apps com.apple.mobilesafari com.apple.MobileSMS", 1);
    session.execute("front com.apple.mobilesafari   # setup only changes the plan", 2);
    // Setup lines only change the plan, and the device boots at the first action.
    EXPECT_FALSE(session.booted());
    // An empty line is accepted and leaves nothing in the transcript.
    session.execute("", 3);
    session.execute("activate", 4);
    ASSERT_TRUE(session.booted());
    EXPECT_TRUE(recorder.logged("booted iPhone 5 (iPhone), iOS 6.0, 1 library loaded"));
    EXPECT_TRUE(recorder.logged("[   0.000] > activate"));
    EXPECT_TRUE(recorder.logged("activator.handled"));
    EXPECT_TRUE(recorder.logged("event handled"));

    // A live view moves the clock a frame at a time; the transcript keeps that as one wait.
    for (int frame = 0; frame < 100; ++frame) session.advance(0.016);
    // 100 frames of 0.016 s move the clock 1.6 s without logging a wait. The transcript later
    // records them as a single "wait 1.6".
    EXPECT_FALSE(recorder.logged("wait"));
    session.execute("wait 0.1", 5);
    // The clock reads 1.6 + 0.1 = 1.7 seconds.
    EXPECT_NEAR(session.now(), 1.7, 1e-9);
    // The clock cannot be moved backwards.
    EXPECT_THROW(session.advance(-1), sim::ScenarioError);
    Json dump = session.dump();
    EXPECT_EQ(dump.at("controller").at("open"), true);
    EXPECT_EQ(dump.at("springboard").at("running"), Json::array({"com.apple.mobilesafari", "com.apple.MobileSMS"}));

    // With no scale given, the screenshot is in device pixels: 640x1136 on an iPhone 5. A scale of
    // 1.0 gives points instead, 320x568.
    cg::Bitmap device = session.screenshot();
    EXPECT_EQ(device.width, 640);
    EXPECT_EQ(device.height, 1136);
    cg::Bitmap points = session.screenshot(1.0);
    EXPECT_EQ(points.width, 320);
    EXPECT_EQ(points.pixels.size(), size_t(320 * 568));
    EXPECT_TRUE(recorder.files.empty()) << "pictures in memory write nothing";

    // What was done, as a scenario that plays it again.
    EXPECT_EQ(session.transcript(),
              "device \"iPhone 5\" ios \"6.0\"\napps com.apple.mobilesafari com.apple.MobileSMS\n"
              "front com.apple.mobilesafari\nactivate\nwait 1.6\nwait 0.1\n");
    // Time advanced after the last transcript call is not in the text yet. Calling transcript()
    // again appends it as "wait 0.25", the seventh command after device, apps, front, activate and
    // the two waits.
    session.advance(0.25);
    sim::Scenario again = sim::parseScenario(session.transcript(), "again.scn");
    ASSERT_EQ(again.commands.size(), 7u);
    EXPECT_EQ(again.commands.back().text, "wait 0.25");
}

TEST_F(SessionTest, ReportsExpectationsWithTheirLineAndTheValueFound) {
    session.execute("apps com.apple.mobilesafari", 1);
    // No action has run, so the panel is closed and this expectation fails with found "false". It
    // is still recorded and counted in the tally.
    session.execute("expect controller.open == true", 7);
    session.execute("expect springboard.running.0 == com.apple.mobilesafari", 8);
    ASSERT_EQ(recorder.expectations.size(), 2u);
    const sim::ExpectationRecord& failed = recorder.expectations[0];
    EXPECT_EQ(failed.file, "live.scn");
    EXPECT_EQ(failed.line, 7);
    EXPECT_EQ(failed.text, "expect controller.open == true");
    EXPECT_FALSE(failed.passed);
    // found holds the value the session saw, written as JSON text.
    EXPECT_EQ(failed.found, "false");
    EXPECT_TRUE(recorder.expectations[1].passed);
    EXPECT_EQ(session.tally().expectations, 2);
    EXPECT_EQ(session.tally().failedExpectations, 1);
    EXPECT_TRUE(recorder.logged("FAILED (found false)"));
}

// A bad line stops that line alone: the error names the file and line, and the session goes on.
TEST_F(SessionTest, ABadLineIsAnErrorWithFileAndLineAndTheSessionGoesOn) {
    // "wait 1" boots the device and moves the clock to 1. That is why "apps" below is rejected as
    // coming after boot.
    session.execute("wait 1", 1);
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"fly", "live.scn:9: unknown command 'fly'"},
        {"apps com.a", "live.scn:9: setup command 'apps' after the device booted"},
        {"stop", "live.scn:9: 'stop' without a 'record' before it"},
        {"tap date", "live.scn:9: target 'date' is not on screen (the panel is closed)"},
        {"release", "live.scn:9: 'release' without a 'press' before it"},
        {"sheet s.png", "live.scn:9: nothing captured for the sheet"},
    };
    for (const auto& c : cases) {
        try {
            session.execute(c.line, 9);
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const sim::ScenarioError& e) {
            // rfind with position 0 checks that what() starts with the expected text, prefix
            // included.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
            EXPECT_EQ(e.line(), 9);
        }
    }
    session.execute("record r.gif fps 5", 10);
    try {
        session.execute("record again.gif", 11);
        ADD_FAILURE() << "a second recording was started";
    } catch (const sim::ScenarioError& e) {
        // message() has no file and line prefix, unlike what().
        EXPECT_EQ(e.message(), "already recording since line 10");
    }
    session.execute("wait 1", 12);
    // 1 + 1 = 2: none of the rejected lines moved the clock, including the rejected second record.
    EXPECT_NEAR(session.now(), 2, 1e-9);
    session.finish();
    EXPECT_EQ(recorder.files, std::vector<fs::path>{scratch.path / "out" / "r.gif"});
    EXPECT_EQ(filesIn(scratch.path / "out"), std::vector<std::string>{"r.gif"});
}

// A cancelled touch is taken away, not lifted: what the same fingers would do on lifting does not
// happen, the touch is over, and the transcript with the cancel replays to the same state.
TEST_F(SessionTest, ACancelledTouchDoesNothingAndEndsTheTouch) {
    struct Case {
        const char* what;
        const char* down;
        const char* up;
        const char* path;
        Json lifted;
        Json cancelled;
    } cases[] = {
        {"a two-finger tap on the background", "touch down 40,550 120,550", "touch up 40,550 120,550",
         "/controller/open", false, true},
        {"a tap on the first icon", "touch down 270,41", "touch up 270,41", "/springboard/front",
         "com.apple.mobilesafari", nullptr},
    };
    auto play = [&](const Case& c, const char* end) {
        session.reboot();
        for (const char* line : {"activate", "wait 1.5", c.down, "wait 0.05", end, "wait 2"}) session.execute(line, 1);
        return session.dump().at(Json::json_pointer(c.path));
    };
    // These setup lines change the plan that each reboot in play starts from.
    session.execute("apps com.apple.mobilesafari com.apple.MobileSMS com.apple.mobilemail com.apple.Music", 1);
    session.execute("front none", 1);
    for (const Case& c : cases) {
        EXPECT_EQ(play(c, c.up), c.lifted) << c.what;
        EXPECT_EQ(play(c, "touch cancel"), c.cancelled) << c.what;
        // After either ending the touch is finished, so a further "touch up" is rejected.
        EXPECT_THROW(session.execute("touch up 1,1", 1), sim::ScenarioError) << c.what << ": the touch is over";
    }

    // The transcript begins again at each reboot, so it holds the plan and only the last play,
    // which ended with "touch cancel".
    std::string text = session.transcript();
    EXPECT_NE(text.find("\ntouch cancel\nwait 2\n"), std::string::npos) << text;
    Json state = session.dump();
    session.shutdown();  // one device at a time in a process
    sim::SessionOptions o;
    o.outDir = scratch.path / "replay";
    // The replay session is given no observer or source, only its own output folder.
    sim::Session replay(o);
    replay.play(sim::parseScenario(text, "replay.scn"));
    EXPECT_EQ(replay.dump(), state);
}

TEST_F(SessionTest, RebootsTheSamePlanIntoAnotherDevice) {
    session.execute("apps com.apple.mobilesafari com.apple.Music", 1);
    session.execute("activate", 2);
    session.execute("wait 2", 3);
    session.execute("record lost.gif", 4);
    // Imposing a device and version changes the plan only. The running device keeps its profile
    // until the next reboot.
    session.plan().imposeDevice("ipad-2");
    session.plan().imposeVersion("5.1");
    EXPECT_EQ(session.dump().at("device").at("profile"), "iPhone 5") << "a booted device keeps its plan";

    // The reboot boots the imposed device at time 0. It drops the actions from the transcript,
    // keeping just the plan, and discards the unfinished recording without writing it.
    session.reboot();
    EXPECT_EQ(session.now(), 0);
    Json dump = session.dump();
    EXPECT_EQ(dump.at("device").at("profile"), "iPad 2");
    EXPECT_EQ(dump.at("device").at("systemVersion"), "5.1");
    EXPECT_EQ(dump.at("controller").at("open"), false);
    EXPECT_EQ(dump.at("springboard").at("running"), Json::array({"com.apple.mobilesafari", "com.apple.Music"}));
    EXPECT_EQ(session.transcript(), "device \"iPad 2\" ios \"5.1\"\napps com.apple.mobilesafari com.apple.Music\n");
    EXPECT_FALSE(fs::exists(scratch.path / "out" / "lost.gif")) << "a recording ends with its device";
    // An unknown device throws CommandError rather than ScenarioError.
    EXPECT_THROW(session.plan().imposeDevice("Nokia"), sim::CommandError);
}

TEST_F(SessionTest, WritesFilesBelowItsFolderAndPrintsADumpWithoutOne) {
    // Paths are taken relative to outDir, with any missing subfolders created. A "dump" with no
    // file and a "capture" write nothing, so three files are expected, in the order they were
    // written.
    session.execute("screenshot shots/a.png", 1);
    session.execute("dump state/d.json", 2);
    session.execute("dump", 3);
    session.execute("capture first", 4);
    session.execute("sheet sheet.png columns 1", 5);
    fs::path out = scratch.path / "out";
    EXPECT_EQ(recorder.files, (std::vector<fs::path>{out / "shots/a.png", out / "state/d.json", out / "sheet.png"}));
    EXPECT_EQ(session.tally().written, recorder.files);
    // The dump file and the printed dump come from the same instant, so their text must match.
    EXPECT_EQ(readFile(out / "state/d.json"), recorder.dumps) << "the same instant, the same document";
    // The printed dump is json::write with its default formatting followed by one newline.
    EXPECT_EQ(recorder.dumps, sim::json::write(session.dump()) + "\n");
}

}  // namespace
