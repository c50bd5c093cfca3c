// The device behind the live page, without the network: what the page's messages do, what they may
// not do, how the clock follows real time, when frames are made, and that a session recorded
// through it replays with `run`'s session to the same state.

#include "ToolSupport.h"

#include "Session.h"
#include "serve/LiveDevice.h"
#include "serve/Serve.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using sim::Json;
using sim::serve::LiveDevice;

Json reply(LiveDevice& live, const std::string& message) {
    auto replies = live.handle(message);
    EXPECT_EQ(replies.size(), 1u);
    return Json::parse(replies.front());
}

Json line(LiveDevice& live, const std::string& text) {
    return reply(live, Json{{"type", "line"}, {"text", text}}.dump());
}

Json touch(LiveDevice& live, const std::string& phase, const Json& points) {
    return reply(live, Json{{"type", "touch"}, {"phase", phase}, {"points", points}}.dump());
}

Json dump(LiveDevice& live) { return reply(live, R"({"type":"dump"})")["dump"]; }

std::vector<Json> broadcasts(LiveDevice& live) {
    std::vector<Json> out;
    for (const auto& b : live.takeBroadcasts()) out.push_back(Json::parse(b));
    return out;
}

// The state dump `run` comes to on a scenario, as the page gets dumps: the dump's text, numbers
// rounded as written.
Json dumpOfRun(const std::string& scenario) {
    tooltest::Scratch scratch;
    sim::SessionOptions o;
    o.outDir = scratch.path;
    sim::Session run(o);
    run.play(sim::parseScenario(scenario, "played.scn"));
    return Json::parse(sim::json::write(run.dump(), 0));
}

const char* const kApps = "apps com.apple.mobilesafari com.apple.MobileSMS com.apple.mobilemail com.apple.Music";

Json boot(LiveDevice& live, std::vector<std::string> setup) {
    return reply(live, Json{{"type", "boot"}, {"device", "iPhone 5"}, {"ios", "6.0"}, {"setup", setup}}.dump());
}

// Every kind of bad message gets an error naming what was wrong, and the device goes on.
TEST(LiveDevice, RefusesBadMessagesWithAReasonAndKeepsRunning) {
    LiveDevice live({});
    struct Case {
        std::string message;
        const char* words;
    } cases[] = {
        {"{not json", "not JSON"},
        {"[1]", "a JSON object"},
        {R"({"kind":"line"})", "needs a 'type'"},
        {R"({"type":7})", "needs a 'type'"},
        {R"({"type":"format-disk"})", "unknown message type 'format-disk'"},
        {R"({"type":"status","id":"x"})", "'id' must be an integer"},
        {R"({"type":"line"})", "'text' must be a string"},
        {R"({"type":"line","text":"fly"})", "unknown command 'fly'"},
        {R"({"type":"line","text":"activate\nlock"})", "one line at a time"},
        {R"({"type":"line","text":"apps com.apple.Maps"})", "setup line"},
        {R"({"type":"line","text":"screenshot a.png"})", "writes files on the server"},
        {R"({"type":"line","text":"record a.gif"})", "writes files on the server"},
        {R"({"type":"line","text":"dump d.json"})", "writes a file on the server"},
        {R"({"type":"line","text":"media com.apple.Music artwork /etc/passwd"})", "'builtin' only"},
        {R"({"type":"line","text":"touch up 10,10"})", "without a 'touch down'"},
        {R"({"type":"line","text":"touch cancel"})", "'touch cancel' without a 'touch down'"},
        {R"({"type":"touch","phase":"down","points":[]})", "1 to 5 points"},
        {R"({"type":"touch","phase":"down","points":[[1,1],[1,1],[1,1],[1,1],[1,1],[1,1]]})", "1 to 5 points"},
        {R"({"type":"touch","phase":"down","points":[[1]]})", "a point is [x, y]"},
        {R"({"type":"touch","phase":"down","points":[["1",2]]})", "x must be a number"},
        {R"({"type":"touch","phase":"down","points":[[320,10]]})", "lies on the screen, from 0,0 to below 320,568"},
        {R"({"type":"touch","phase":"down","points":[[10,-1]]})", "lies on the screen"},
        {R"({"type":"touch","phase":"hover","points":[[10,10]]})", "down, move or up"},
        {R"({"type":"clock","speed":2})", "'speed' is 1, 0.5, 0.25 or 0.1"},
        {R"({"type":"clock","speed":"fast"})", "'speed' must be a number"},
        {R"({"type":"clock","paused":1})", "'paused' must be true or false"},
        {R"({"type":"boot","device":"Toaster","ios":"6.0","setup":[]})", "Toaster"},
        {R"({"type":"boot","device":"iPhone 5","ios":"6.0","setup":"apps"})", "list of setup lines"},
        {R"({"type":"boot","device":"iPhone 5","ios":"6.0","setup":["activate"]})", "not a setup line"},
        {R"({"type":"boot","device":"iPhone 5","ios":"6.0","setup":["file /a /etc/passwd"]})", "reads the server's files"},
        {R"({"type":"boot","device":"iPhone 5","ios":"6.0","setup":["device \"iPad 2\""]})", "chosen above"},
        {R"({"type":"line","text":")" + std::string(70000, 'x') + R"("})", "at most 65536 bytes"},
    };
    for (const auto& c : cases) {
        Json r = reply(live, c.message);
        EXPECT_EQ(r["type"], "error") << c.message.substr(0, 80);
        EXPECT_NE(r.value("message", "").find(c.words), std::string::npos)
            << c.message.substr(0, 80) << " -> " << r.value("message", "");
    }
    // An id comes back on the reply, error or not, so a page can match them.
    EXPECT_EQ(reply(live, R"({"type":"nope","id":7})")["id"], 7);
    EXPECT_EQ(reply(live, R"({"type":"status","id":8})")["id"], 8);

    Json status = reply(live, R"({"type":"status"})");
    EXPECT_EQ(status["device"], "iPhone 5");
    EXPECT_EQ(line(live, "activate")["type"], "done");
    live.elapse(1);
    EXPECT_EQ(dump(live)["controller"]["open"], true);
}

// The page's touches become `touch` lines at their virtual instants, so `run` on the transcript
// comes to the state the page saw — a press held across clock advances included.
TEST(LiveDevice, ATranscriptOfTouchesReplaysToTheSameState) {
    Json after;
    std::string text;
    {
    LiveDevice live({});
    ASSERT_EQ(boot(live, {kApps, "front none"})["type"], "status");
    live.elapse(0.3);
    line(live, "activate");
    for (int i = 0; i < 90; ++i) live.elapse(1.0 / 60);
    Json open = dump(live);
    ASSERT_EQ(open["controller"]["open"], true);
    ASSERT_EQ(open["springboard"]["running"].size(), 4u);
    // The date view, held by a finger that wanders a little, closes the apps.
    Json date = open["views"][open["controller"]["_dateView"].get<std::string>()];
    double x = date["frame"][0].get<double>() + date["transform"][4].get<double>() + 20.123;
    double y = date["frame"][1].get<double>() + date["transform"][5].get<double>() + 10.5;
    EXPECT_EQ(touch(live, "down", {{x, y}})["type"], "done");
    for (int i = 0; i < 70; ++i) {
        live.elapse(0.0171);
        if (i % 10 == 0) touch(live, "move", {{x + i / 100.0, y}});
    }
    touch(live, "up", {{x + 0.69, y}});
    live.elapse(0.25);
    after = dump(live);
    EXPECT_EQ(after["springboard"]["running"], Json::array());

    text = reply(live, R"({"type":"transcript"})")["text"];
    EXPECT_NE(text.find("touch down " + sim::json::formatNumber(std::round(x * 100) / 100)), std::string::npos)
        << text;
    }  // one device at a time in a process
    EXPECT_EQ(dumpOfRun(text), after);
}

// The clock follows real time at the chosen speed in whole microseconds; pause holds it and a step
// moves one frame; a played `wait` runs on the live clock and says when it is over.
TEST(LiveDevice, TheClockFollowsRealTimeAtItsSpeed) {
    LiveDevice live({});
    auto at = [&] { return live.session().now(); };
    double t0 = at();
    live.elapse(1);
    EXPECT_NEAR(at() - t0, 1, 1e-9);

    reply(live, R"({"type":"clock","speed":0.1})");
    t0 = at();
    live.elapse(0.5);
    EXPECT_NEAR(at() - t0, 0.05, 1e-9);

    Json paused = reply(live, R"({"type":"clock","paused":true})");
    EXPECT_EQ(paused["paused"], true);
    EXPECT_EQ(paused["speed"], 0.1);
    t0 = at();
    live.elapse(3);
    EXPECT_EQ(at(), t0);
    reply(live, R"({"type":"step"})");
    EXPECT_NEAR(at() - t0, 1.0 / 60, 1e-6);

    reply(live, R"({"type":"clock","paused":false,"speed":1})");
    broadcasts(live);
    Json waiting = reply(live, R"({"type":"line","text":"wait 0.5","line":12})");
    EXPECT_EQ(waiting["waiting"], true);
    t0 = at();
    live.elapse(0.3);
    for (const Json& b : broadcasts(live)) EXPECT_NE(b["type"], "waited");
    live.elapse(0.3);
    std::vector<Json> after = broadcasts(live);
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const Json& b) { return b["type"] == "waited" && b["line"] == 12; }));
    EXPECT_NEAR(at() - t0, 0.5, 1e-9) << "a wait stops the clock where it ends";
}

// Frames are made while the picture changes and not otherwise: an idle device sends nothing.
TEST(LiveDevice, FramesOnlyWhileThePictureChanges) {
    LiveDevice live({});
    auto first = live.frame(true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 640);
    EXPECT_EQ(first->height, 1136);
    ASSERT_GT(first->png.size(), 8u);
    EXPECT_EQ(std::string(first->png.begin() + 1, first->png.begin() + 4), "PNG");

    live.elapse(1.0 / 60);
    EXPECT_FALSE(live.frame()) << "nothing moved";
    EXPECT_FALSE(live.frame()) << "nor did the clock";

    line(live, "activate");
    int frames = 0;
    for (int i = 0; i < 30; ++i) {
        live.elapse(1.0 / 60);
        if (auto f = live.frame()) {
            ++frames;
            EXPECT_NEAR(f->time, live.session().now(), 1e-9);
        }
    }
    EXPECT_GE(frames, 15) << "the opening animation is shown as it runs";
    for (int i = 0; i < 120; ++i) {
        live.elapse(1.0 / 60);
        live.frame();
    }
    int idle = 0;
    for (int i = 0; i < 30; ++i) {
        live.elapse(1.0 / 60);
        if (live.frame()) ++idle;
    }
    EXPECT_EQ(idle, 0) << "the settled panel sends nothing";
    EXPECT_TRUE(live.frame(true)) << "a page that joins gets the picture anyway";
}

// A reboot takes the page's device, version and setup; one that cannot be made leaves the device
// that ran as it was.
TEST(LiveDevice, RebootsIntoTheChosenDeviceOrKeepsTheOneItHad) {
    LiveDevice live({});
    Json s = boot(live, {kApps, "front com.apple.Music", "torch none", "brightness 0.4"});
    ASSERT_EQ(s["type"], "status") << s;
    EXPECT_EQ(s["setup"], (Json{kApps, "front com.apple.Music", "torch none", "brightness 0.4"}));
    EXPECT_EQ(dump(live)["springboard"]["front"], "com.apple.Music");
    EXPECT_EQ(dump(live)["torch"]["present"], false);

    Json ipad = reply(live, R"({"type":"boot","device":"ipad-2","ios":"5.1","setup":[]})");
    ASSERT_EQ(ipad["type"], "status") << ipad;
    EXPECT_EQ(ipad["device"], "iPad 2");
    EXPECT_EQ(ipad["ios"], "5.1");
    EXPECT_EQ(ipad["screen"]["width"], 768);

    // Refused before anything is touched: the device goes on where it was, its clock and its
    // transcript included.
    EXPECT_EQ(line(live, "activate")["type"], "done");
    live.elapse(0.3);
    Json before = dump(live);
    std::string transcript = reply(live, R"({"type":"transcript"})")["text"];
    for (const char* refused : {
             R"({"type":"boot","device":"iPhone 5","ios":"6.0","setup":["front com.apple.Nowhere"]})",
             R"({"type":"boot","device":"Toaster","ios":"6.0","setup":[]})",
             R"({"type":"boot","device":"iPhone 5","ios":"6.0\nactivate","setup":[]})",
             R"({"type":"boot","device":"iPhone 5","ios":"6.0","setup":["name com.apple.Maps \"Map\nscreenshot x.png\""]})",
             R"({"type":"boot","device":"iPhone 5","ios":"6.0","setup":["device \"iPad 2\""]})",
         }) {
        EXPECT_EQ(reply(live, refused)["type"], "error") << refused;
        EXPECT_EQ(dump(live), before) << refused;
        EXPECT_EQ(reply(live, R"({"type":"transcript"})")["text"], transcript) << refused;
    }
    EXPECT_EQ(reply(live, R"({"type":"status"})")["device"], "iPad 2");
}

// A played `expect` reports whether it held and what was found.
TEST(LiveDevice, PlayedExpectationsReportTheirOutcome) {
    LiveDevice live({});
    Json pass = line(live, "expect springboard.locked == false");
    EXPECT_EQ(pass["expect"]["passed"], true);
    Json fail = line(live, "expect device.profile == \"iPad 2\"");
    EXPECT_EQ(fail["expect"]["passed"], false);
    EXPECT_EQ(fail["expect"]["found"], "\"iPhone 5\"");
    EXPECT_EQ(line(live, "# a comment")["type"], "done");
}

// A scenario played in the page comes out as `run` plays it: the clock is held between its lines,
// however long the page takes to send the next, and each `wait` ends on `run`'s instant, however
// the live clock stepped through it. The expectations are made to hold only at exact instants.
TEST(LiveDevice, APlayedScenarioRunsOnTheInstantsOfRun) {
    const char* const scenarios[] = {
        // Names its device; a launch while the panel closes leaves the closing's end where it was.
        "device \"iPhone 5\" ios 6.0\n"
        "apps com.apple.mobilesafari com.apple.MobileSMS com.apple.mobilemail com.apple.Maps\n"
        "front com.apple.mobilesafari\n"
        "\n"
        "activate\n"
        "wait 0.2\n"
        "expect time == 0.2\n"
        "expect controller.animating == true\n"
        "wait 1.3\n"
        "expect controller.open == true\n"
        "activate\n"
        "wait 0.1\n"
        "tap icon:2\n"
        "expect springboard.front == com.apple.Maps\n"
        "expect controller.animating == true\n"
        "wait 0.35\n"
        "expect time == 2\n",
        // Names none, so it boots `run`'s default device whatever the page ran before.
        "apps com.apple.mobilesafari com.apple.MobileSMS com.apple.Music\n"
        "front none\n"
        "activate\n"
        "wait 1.5\n"
        "hold date 1.0\n"
        "wait 0.2\n"
        "expect springboard.running == []\n"
        "expect time == 2.7\n",
    };
    for (const char* text : scenarios) {
        SCOPED_TRACE(text);
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) lines.push_back(l);

        Json played;
        std::vector<bool> outcomes;
        {
            LiveDevice live({.device = "iPad 2", .ios = "5.1", .root = std::nullopt});
            live.elapse(0.4);
            size_t i = 0;
            std::vector<std::string> setup;
            for (; i < lines.size() && !lines[i].empty() && lines[i] != "activate"; ++i) setup.push_back(lines[i]);
            Json booted = reply(live, Json{{"type", "boot"}, {"setup", setup}, {"playback", true}}.dump());
            ASSERT_EQ(booted["type"], "status") << booted;
            EXPECT_EQ(booted["playback"], true);
            for (; i < lines.size(); ++i) {
                live.elapse(0.037);  // the page's round trip: the held clock does not see it
                Json r = reply(live, Json{{"type", "line"}, {"text", lines[i]}, {"line", i + 1}}.dump());
                ASSERT_EQ(r["type"], "done") << r;
                if (r.contains("expect")) outcomes.push_back(r["expect"]["passed"].get<bool>());
                if (!r.value("waiting", false)) continue;
                bool waited = false;
                for (int step = 0; step < 1000 && !waited; ++step) {
                    if (step % 7 == 3) reply(live, R"({"type":"step"})");
                    else live.elapse(0.0171);
                    for (const Json& b : broadcasts(live)) waited = waited || (b["type"] == "waited" && b["line"] == i + 1);
                }
                ASSERT_TRUE(waited);
            }
            played = dump(live);
        }
        EXPECT_EQ(outcomes, std::vector<bool>(outcomes.size(), true));
        EXPECT_EQ(dumpOfRun(text), played);
    }
}

// A person taking over (a touch, a button) ends the playback, and the clock runs freely again.
TEST(LiveDevice, TouchingThePlayedDeviceEndsThePlayback) {
    LiveDevice live({});
    ASSERT_EQ(reply(live, R"({"type":"boot","setup":["front none"],"playback":true})")["playback"], true);
    double t0 = live.session().now();
    live.elapse(0.5);
    EXPECT_EQ(live.session().now(), t0) << "held between played lines";
    EXPECT_EQ(reply(live, R"({"type":"line","text":"wait 5","line":2})")["waiting"], true);
    EXPECT_EQ(reply(live, R"({"type":"line","text":"lock","line":3})")["type"], "error") << "the wait runs first";
    broadcasts(live);
    EXPECT_EQ(line(live, "lock")["type"], "done");
    std::vector<Json> said = broadcasts(live);
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const Json& b) {
        return b["type"] == "waited" && b["line"] == 2 && b["dropped"] == true;
    })) << "the page's playback hears that its wait is over";
    EXPECT_EQ(reply(live, R"({"type":"status"})")["playback"], false);
    t0 = live.session().now();
    live.elapse(0.5);
    EXPECT_NEAR(live.session().now() - t0, 0.5, 1e-6);
}

// Something in the device throws while the live clock runs it (a fault in the library under test,
// say): the page hears of it, the clock stops there to be looked at, and the device still answers.
TEST(LiveDevice, AFaultInTheDeviceStopsTheClockNotTheServer) {
    LiveDevice live({});
    broadcasts(live);
    platform::schedule(0.1, [] { throw std::out_of_range("index 7 beyond bounds [0 .. 2]"); });
    live.elapse(0.5);
    std::vector<Json> said = broadcasts(live);
    auto error = std::find_if(said.begin(), said.end(), [](const Json& b) { return b["type"] == "error"; });
    ASSERT_NE(error, said.end());
    EXPECT_NE((*error)["message"].get<std::string>().find("index 7 beyond bounds"), std::string::npos) << *error;
    Json status = reply(live, R"({"type":"status"})");
    EXPECT_EQ(status["paused"], true);
    EXPECT_NEAR(status["time"].get<double>(), 0.1, 1e-6) << "stopped where it failed";
    EXPECT_EQ(line(live, "activate")["type"], "done");
    reply(live, R"({"type":"clock","paused":false})");
    live.elapse(1.5);
    EXPECT_EQ(dump(live)["controller"]["open"], true);
}

// DNS rebinding: only the server's own names reach it.
TEST(LiveServer, AcceptsOnlyItsOwnHostAndOrigin) {
    using sim::serve::hostAllowed;
    using sim::serve::originAllowed;
    struct Case {
        const char* host;
        const char* listen;
        bool allowed;
        unsigned port = 8080;
    } cases[] = {
        {"127.0.0.1:8080", "127.0.0.1", true},
        {"localhost:8080", "127.0.0.1", true},
        {"LOCALHOST:8080", "127.0.0.1", true},
        {"[::1]:8080", "127.0.0.1", true},
        {"127.0.0.1:8081", "127.0.0.1", false},
        {"127.0.0.1", "127.0.0.1", false},
        {"rebound.example:8080", "127.0.0.1", false},
        {"10.0.0.5:8080", "127.0.0.1", false},
        {"10.0.0.5:8080", "0.0.0.0", true},
        {"[fe80::1]:8080", "::", true},
        {"rebound.example:8080", "0.0.0.0", false},
        {"10.0.0.5:8080", "10.0.0.5", true},
        {"10.0.0.6:8080", "10.0.0.5", false},
        {"", "127.0.0.1", false},
        {"127.0.0.1:80x", "127.0.0.1", false},
        {"127.0.0.1:", "127.0.0.1", false},
        // Browsers leave port 80 out of Host.
        {"localhost", "127.0.0.1", true, 80},
        {"127.0.0.1:80", "127.0.0.1", true, 80},
        {"[::1]", "127.0.0.1", true, 80},
        {"[::1]", "::1", true, 80},
        {"rebound.example", "127.0.0.1", false, 80},
        {"rebound.example", "0.0.0.0", false, 80},
        {"10.0.0.5", "0.0.0.0", true, 80},
        {"10.0.0.6", "10.0.0.5", false, 80},
        {"", "127.0.0.1", false, 80},
        {":80", "127.0.0.1", false, 80},
        {"localhost:8080", "127.0.0.1", false, 80},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hostAllowed(c.host, c.listen, c.port), c.allowed) << c.host << " on " << c.listen << ":" << c.port;
    EXPECT_TRUE(originAllowed("http://127.0.0.1:8080", "127.0.0.1:8080"));
    EXPECT_FALSE(originAllowed("http://evil.example", "127.0.0.1:8080"));
    EXPECT_FALSE(originAllowed("null", "127.0.0.1:8080"));
    EXPECT_FALSE(originAllowed("https://127.0.0.1:8080", "127.0.0.1:8080"));
    EXPECT_TRUE(originAllowed("http://localhost", "localhost"));
    EXPECT_TRUE(originAllowed("http://localhost", "localhost:80"));
    EXPECT_TRUE(originAllowed("http://[::1]", "[::1]:80"));
    EXPECT_FALSE(originAllowed("http://evil.example", "localhost"));
    EXPECT_FALSE(originAllowed("http://localhost", "localhost:8080"));
}

}  // namespace
