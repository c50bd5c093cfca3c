// springboard-sim as people run it: help, devices, exit statuses, messages that name file and line,
// and what is (and is not) left on disk.

#include "JsonText.h"
#include "ToolSupport.h"

#include "uikit/UIImage.h"

#include <gif_lib.h>


namespace {

using namespace tooltest;

// Each help form (a flag after a command, a bare flag, or "help" followed by a command name) must
// exit 0 and print both a usage line and at least one example.
TEST(CommandLine, HelpForEveryCommandWithExamples) {
    Scratch s;
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"demo", "--help"}, {"run", "--help"},
                                          {"devices", "--help"}, {"test", "--help"}, {"help", "run"}, {"help", "test"},
                                          {"help"}, {"-h"}, {"run", "-h"}, {"serve", "--help"}, {"help", "serve"}}) {
        ToolRun r = runTool(args, s.path);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_NE(r.out.find("usage"), std::string::npos) << args[0];
        EXPECT_NE(r.out.find("example"), std::string::npos) << args[0];
    }
}

// Every malformed command line must exit with status 2, and stderr must contain the case's words
// as a substring. A case can therefore pin just the start of a longer message, as the device cases
// do by stopping after the first name that follows "known:".
TEST(CommandLine, BadCommandLinesExitTwoWithTheReason) {
    Scratch s;
    struct Case {
        std::vector<std::string> args;
        const char* words;
    } cases[] = {
        {{}, "no command given"},
        {{"fly"}, "unknown command 'fly'"},
        {{"run"}, "no scenario file given"},
        {{"run", "a.scn", "b.scn"}, "unexpected argument 'b.scn'"},
        {{"run", "a.scn", "--colour", "red"}, "unknown option '--colour'"},
        {{"run", "a.scn", "--out"}, "'--out' needs a value"},
        {{"run", "a.scn", "--out", ""}, "'--out' needs a value"},
        {{"run", "a.scn", "--device"}, "'--device' needs a value"},
        {{"fly", "run", "a.scn"}, "unknown command 'fly'"},
        {{"help", "fly"}, "unknown command 'fly'"},
        {{"devices", "--out"}, "unknown option '--out'"},
        {{"demo", "extra"}, "unexpected argument 'extra'"},
        {{"demo", "--device", "x"}, "unknown option '--device'"},
        {{"run", "missing.scn"}, "missing.scn: cannot read the scenario file"},
        {{"run", "."}, "is a folder"},
        {{"run", "ok.scn", "--root", "/nonexistent-root"}, "--root: '/nonexistent-root' is not a folder"},
        {{"run", "ok.scn", "--device", "Nokia"}, "--device: unknown device 'Nokia' (known: iPhone 3GS,"},
        {{"serve", "--port", "http"}, "'--port' is a number from 0 to 65535, found 'http'"},
        {{"serve", "--port", "65536"}, "'--port' is a number from 0 to 65535"},
        {{"serve", "--host", "my.example"}, "--host: 'my.example' is not an IP address"},
        {{"serve", "--device", "Nokia"}, "--device: unknown device 'Nokia'"},
        {{"serve", "--out", "x"}, "unknown option '--out'"},
    };
    // ok.scn exists so that the --root and --device cases fail on the option and not on an
    // unreadable scenario. a.scn is never written, so each case that names it must be rejected
    // before the file is read.
    s.write("ok.scn", "wait 1\n");
    for (const auto& c : cases) {
        ToolRun r = runTool(c.args, s.path);
        EXPECT_EQ(r.status, 2) << c.words;
        EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    }
}

// The --json output must parse as a JSON array. Other entries may appear in any order and are
// skipped. The found flag makes sure the "iPhone 5" entry is present, and that entry's screen
// size, scale and torch are checked.
TEST(CommandLine, DevicesAsJsonListsEveryProfile) {
    Scratch s;
    ToolRun r = runTool({"devices", "--json"}, s.path);
    ASSERT_EQ(r.status, 0);
    std::string error;
    auto doc = sim::json::parse(r.out, &error);
    ASSERT_TRUE(doc) << error;
    ASSERT_TRUE(doc->is_array());
    bool found = false;
    for (const auto& d : *doc) {
        if (d.at("name") != "iPhone 5") continue;
        found = true;
        EXPECT_EQ(d.at("screen"), sim::Json::array({320, 568}));
        EXPECT_EQ(d.at("scale"), 2);
        EXPECT_EQ(d.at("torch"), true);
    }
    EXPECT_TRUE(found);
    // The plain table form is checked only for exit 0 and for naming another profile.
    ToolRun table = runTool({"devices"}, s.path);
    EXPECT_EQ(table.status, 0);
    EXPECT_NE(table.out.find("iPad mini"), std::string::npos);
}

// rfind with position 0 is a prefix test, so the output must begin with "springboard-sim " and
// hold at least one digit, with nothing on stderr. The exact version number is not pinned.
TEST(CommandLine, VersionIsTheProjectVersion) {
    Scratch s;
    ToolRun r = runTool({"--version"}, s.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("springboard-sim ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find_first_of("0123456789"), std::string::npos) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
}

// A scenario that stops on an error exits 2 with FILE:LINE, and leaves no unfinished output.
TEST(CommandLine, ScenarioErrorsStopWithFileAndLine) {
    struct Case {
        const char* text;
        const char* where;
        const char* words;
    } cases[] = {
        {"apps com.a\nactivate\nfly\n", "s.scn:3: ", "unknown command 'fly'"},
        {"device \"iPhone 9\"\nactivate\n", "s.scn:1: ", "unknown device 'iPhone 9' (known: "},
        {"apps com.a\nfront com.b\n", "s.scn:2: ", "'com.b' is not among the apps"},
        {"apps com.a\nplaying com.a artwork nowhere.png\n", "s.scn:2: ", "artwork: cannot read"},
        {"record r.gif\nwait 0.5\ntap date\nstop\n", "s.scn:3: ", "target 'date' is not on screen (the panel is closed)"},
        {"tap 400,10\n", "s.scn:1: ", "point 400,10 is not on screen (320 x 568 points)"},
        {"touch down 10,10 320,10\n", "s.scn:1: ", "point 320,10 is not on screen (320 x 568 points)"},
        {"touch down 10,10\ntouch up 10,10\ntouch move 10,12\n", "s.scn:3: ", "'touch move' without a 'touch down'"},
        {"touch down 10,10\ntouch cancel\ntouch cancel\n", "s.scn:3: ", "'touch cancel' without a 'touch down'"},
        {"activate\nwait 1.5\ntap icon:5\n", "s.scn:3: ", "target 'icon:5' is not on screen (the column holds 0 icons)"},
        {"tap alert:Nope\n", "s.scn:1: ", "target 'alert:Nope' is not on screen (no alert titled 'Nope')"},
        {"apps com.a\ntap switcher:com.a\n", "s.scn:2: ", "target 'switcher:com.a' is not on screen (the switcher is not showing"},
        {"apps com.a\nhome double\ntap switcher:com.b\n", "s.scn:3: ", "target 'switcher:com.b' is not on screen (the switcher shows no icon of 'com.b')"},
        {"apps com.a\nhome double\ntap closebox:com.a\n", "s.scn:3: ", "target 'closebox:com.a' is not on screen (its close box is not showing;"},
        {"apps com.a\nfront com.a\ntap home:com.a\n", "s.scn:3: ", "target 'home:com.a' is not on screen (the home screen is not showing;"},
        {"release\n", "s.scn:1: ", "'release' without a 'press'"},
        {"sheet x.png\n", "s.scn:1: ", "nothing captured"},
        {"missing-class SBNothing\n", "s.scn:1: ", "'SBNothing' is not one of SpringBoard's classes"},
        // While the panel opens, the second icon still waits right of the screen.
        {"apps com.a com.b\nactivate\ntap icon:1\n", "s.scn:3: ", "target 'icon:1' is not on screen (its centre 350,"},
    };
    for (const auto& c : cases) {
        // A fresh Scratch for each case keeps one case's out folder and scenario from reaching the
        // next.
        Scratch s;
        s.write("s.scn", c.text);
        // The out folder is created empty beforehand so that filesIn can show an aborted run
        // leaves nothing in it, including a run that had already begun a recording with "record
        // r.gif".
        fs::create_directories(s.path / "out");
        ToolRun r = runTool({"run", "s.scn", "--out", "out", "--quiet"}, s.path);
        EXPECT_EQ(r.status, 2) << c.text;
        EXPECT_NE(r.err.find(std::string(c.where) + c.words), std::string::npos) << c.text << "\n" << r.err;
        EXPECT_TRUE(filesIn(s.path / "out").empty()) << c.text;
    }
}

TEST(CommandLine, FailedExpectationReportsAndTheRunGoesOn) {
    Scratch s;
    s.write("s.scn",
            "apps com.apple.mobilesafari\n"
            "expect controller.open == true   # fails: closed\n"
            "expect springboard.running.0 == com.apple.mobilesafari\n"
            "expect springboard.nothing exists\n"
            "screenshot after.png\n");
    ToolRun r = runTool({"run", "s.scn", "--quiet"}, s.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("s.scn:2: expectation failed: expect controller.open == true (found false)"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("s.scn:4: expectation failed: expect springboard.nothing exists (found absent)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("s.scn:3:"), std::string::npos);
    EXPECT_TRUE(fs::exists(s.path / "after.png")) << "the run goes on to the end";
}

// Reads a PNG the tool wrote.
rt::Ref<UIImage> loadPng(const fs::path& p) {
    // The whole file is read into memory and decoded from its bytes. Callers treat a false Ref as
    // a failed load.
    std::string bytes = readFile(p);
    return UIImage::imageWithBytes(bytes.data(), bytes.size());
}

double meanLuminance(const UIImage& img, int x0, int y0, int w, int h) {
    double sum = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            uint32_t p = img.pixels()[size_t(y) * img.pixelWidth() + x];
            sum += 0.3 * ((p >> 16) & 0xFF) + 0.59 * ((p >> 8) & 0xFF) + 0.11 * (p & 0xFF);
        }
    return sum / (w * h);
}

// Screenshots are the device's pixels; the open panel dims what is behind it to 30 %.
TEST(CommandLine, ScreenshotsAreDevicePixelsAndShowTheDimming) {
    Scratch s;
    s.write("s.scn",
            "device iphone-5\n"
            "apps com.apple.mobilesafari\n"
            "front com.apple.mobilesafari\n"
            "screenshot shots/before.png\n"
            "activate\n"
            "wait 1.5\n"
            "screenshot shots/after.png\n");
    ToolRun r = runTool({"run", "s.scn", "--quiet"}, s.path);
    ASSERT_EQ(r.status, 0) << r.err;
    auto before = loadPng(s.path / "shots/before.png");
    auto after = loadPng(s.path / "shots/after.png");
    ASSERT_TRUE(before && after);
    // The iPhone 5 profile is 320 by 568 points at scale 2, as the devices test reads, which gives
    // 640 by 1136 pixels.
    EXPECT_EQ(before->pixelWidth(), 640);
    EXPECT_EQ(before->pixelHeight(), 1136);
    // A strip of the app screen no panel view covers: right of the pane, left of the column.
    double lb = meanLuminance(*before, 460, 700, 20, 100);
    double la = meanLuminance(*after, 460, 700, 20, 100);
    // The strip must be bright beforehand for the 30 % ratio to be measurable. The tolerance of 12
    // is on the 0–255 luminance scale.
    EXPECT_GT(lb, 100);
    EXPECT_NEAR(la, lb * 0.3, 12);
}

TEST(CommandLine, DemoWritesScreenshotsRecordingAndSheet) {
    Scratch s;
    ToolRun r = runTool({"demo", "--out", "demo-out"}, s.path);
    ASSERT_EQ(r.status, 0) << r.err;
    // The log as it goes, and where the files are at the end.
    EXPECT_NE(r.out.find("activator.handled"), std::string::npos);
    EXPECT_NE(r.out.find("app.closed"), std::string::npos);
    EXPECT_NE(r.out.find("device.locked"), std::string::npos);
    EXPECT_NE(r.out.find("files:\n"), std::string::npos);
    EXPECT_NE(r.out.find((s.path / "demo-out" / "demo.gif").string()), std::string::npos);
    auto files = filesIn(s.path / "demo-out");
    // The size check keeps a name that is only ".png" from being counted among the five or more
    // PNGs.
    EXPECT_NE(std::find(files.begin(), files.end(), "contact-sheet.png"), files.end());
    EXPECT_GE(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.size() > 4 && f.substr(f.size() - 4) == ".png"; }), 5);
    // No name may contain ".part", so every file was finished rather than left half-written.
    for (const auto& f : files) EXPECT_EQ(f.find(".part"), std::string::npos) << f;

    int err = 0;
    // DGifSlurp reads every frame into memory, which fills in ImageCount. The recording's logical
    // screen is in points, 320 by 568, not the screenshots' pixels.
    GifFileType* gif = DGifOpenFileName((s.path / "demo-out" / "demo.gif").c_str(), &err);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 320);
    EXPECT_EQ(gif->SHeight, 568);
    EXPECT_GT(gif->ImageCount, 20);
    DGifCloseFile(gif, &err);
}

}  // namespace
