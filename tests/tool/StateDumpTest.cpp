// The state dump's shape: keys in a fixed order, views keyed by id and referring to each other by
// id, and the controller's fields as view ids, so expectations can follow them.

#include "JsonText.h"
#include "ToolSupport.h"

namespace {

using namespace tooltest;
using sim::Json;

// Returns the keys in the order items() gives them. The tests compare that order against exact
// lists.
std::vector<std::string> keys(const Json& v) {
    std::vector<std::string> k;
    for (const auto& m : v.items()) k.push_back(m.key());
    return k;
}

// Appends a "dump state.json" line so the state after the last command is written to a file. A
// failed status or parse is recorded without stopping the test, and a failed parse returns an
// empty Json.
Json dumpOf(const std::string& scenario) {
    Scratch s;
    s.write("s.scn", scenario + "dump state.json\n");
    ToolRun r = runTool({"run", "s.scn", "--quiet"}, s.path);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text = readFile(s.path / "state.json");
    std::string error;
    auto doc = sim::json::parse(text, &error);
    EXPECT_TRUE(doc) << error;
    return doc ? *doc : Json();
}

TEST(StateDump, OpenPanelHasTheDocumentedShape) {
    // An iPhone 4S on iOS 6.0 with the panel opened and 1.5 s elapsed.
    Json d = dumpOf("device \"iPhone 4S\" ios 6.0\napps com.apple.mobilesafari com.apple.mobilemail com.apple.Music\n"
                     "front com.apple.mobilesafari\nplaying com.apple.Music title \"Song\"\nactivate\nwait 1.5\n");
    EXPECT_EQ(keys(d), (std::vector<std::string>{"time", "device", "globals", "controller", "views", "windows",
                                                 "springboard", "torch", "alerts", "log"}));
    // "activate" runs at time 0, so "wait 1.5" leaves the clock at 1.5.
    EXPECT_EQ(d.at("time"), Json(1.5));
    EXPECT_EQ(keys(d.at("device")), (std::vector<std::string>{"profile", "model", "systemVersion", "screen", "scale"}));
    EXPECT_EQ(d.at("device").at("screen"), Json::array({320, 480}));
    EXPECT_EQ(keys(d.at("globals")),
              (std::vector<std::string>{"deviceVersion", "deviceType", "$SBSwitcherVolumeSlider"}));
    EXPECT_EQ(keys(d.at("controller")),
              (std::vector<std::string>{"open", "animating", "_iconsPerPage", "_flashSession", "_window",
                                        "_iconScrollView", "_controlsScrollView", "_volumeSlider", "_brightnessSlider",
                                        "_volumeImage", "_brightnessImage", "_flashButton", "_lockButton", "_dateView",
                                        "_nowPlayingAlbumView", "_mediaControlsView", "_nowPlayingLabel", "_icons"}));
    EXPECT_EQ(keys(d.at("springboard")), (std::vector<std::string>{"front", "running", "topApp", "orientationLocked",
                                                                      "brightness", "locked", "nowPlaying", "switcher", "windows"}));
    EXPECT_EQ(keys(d.at("torch")), (std::vector<std::string>{"present", "mode"}));

    const Json& views = d.at("views");
    const Json& controller = d.at("controller");
    // Every id the document mentions names a view, and links go both ways.
    auto isView = [&](const Json& id) { return id.is_string() && views.contains(id.get<std::string>()); };
    // Every controller field starting with '_' must be null or the id of a view, except the three
    // fields that hold a count, a session or a list.
    for (const auto& [name, field] : controller.items()) {
        if (name[0] == '_' && name != "_iconsPerPage" && name != "_flashSession" && name != "_icons") {
            EXPECT_TRUE(field.is_null() || isView(field)) << name;
        }
    }
    ASSERT_TRUE(controller.at("_icons").is_array());
    // With these three apps, two icons appear, and the first is mail, as checked below.
    EXPECT_EQ(controller.at("_icons").size(), 2u);
    for (const auto& id : controller.at("_icons")) EXPECT_TRUE(isView(id));
    for (const auto& id : d.at("windows")) EXPECT_TRUE(isView(id));
    int n = 0;
    for (const auto& [id, v] : views.items()) {
        // Ids must run v1, v2, v3 and so on without gaps, in the order the views object lists
        // them.
        EXPECT_EQ(id, std::string("v").append(std::to_string(++n))) << "ids in tree order";
        for (const char* key : {"class", "frame", "transform", "hidden", "userInteractionEnabled", "superview", "subviews"})
            EXPECT_TRUE(v.contains(key)) << id << " lacks " << key;
        EXPECT_EQ(v.at("frame").size(), 4u);
        EXPECT_EQ(v.at("transform").size(), 6u);
        // Each subview id must name a view whose superview points back to this view.
        for (const auto& sub : v.at("subviews")) {
            ASSERT_TRUE(isView(sub)) << id;
            EXPECT_EQ(views.at(sub.get<std::string>()).at("superview"), Json(id));
        }
    }
    // Class-specific fields where they apply.
    const Json& window = views.at(controller.at("_window").get<std::string>());
    EXPECT_EQ(window.at("class"), Json("UIWindow"));
    // The panel window has level 9999 and a null superview.
    EXPECT_EQ(window.at("level"), Json(9999));
    EXPECT_EQ(window.at("superview"), Json());
    const Json& label = views.at(controller.at("_nowPlayingLabel").get<std::string>());
    EXPECT_EQ(label.at("text"), Json("Song"));
    const Json& pane = views.at(controller.at("_controlsScrollView").get<std::string>());
    EXPECT_EQ(pane.at("contentSize"), Json::array({440, 380}));
    EXPECT_EQ(pane.at("contentOffset"), Json::array({0, 0}));
    const Json& slider = views.at(controller.at("_brightnessSlider").get<std::string>());
    EXPECT_TRUE(slider.at("value").is_number());
    const Json& icon = views.at(controller.at("_icons")[0].get<std::string>());
    EXPECT_EQ(icon.at("icon"), Json("com.apple.mobilemail"));

    const Json& sb = d.at("springboard");
    EXPECT_EQ(sb.at("front"), Json("com.apple.mobilesafari"));
    EXPECT_EQ(sb.at("topApp"), Json("com.apple.mobilesafari"));
    EXPECT_EQ(sb.at("nowPlaying").at("title"), Json("Song"));
    // No artwork was given to "playing", so artwork is false.
    EXPECT_EQ(sb.at("nowPlaying").at("artwork"), Json(false));
    // The log as it happened, with its times.
    const Json& log = d.at("log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(keys(log[0]), (std::vector<std::string>{"time", "kind", "detail"}));
    // Each matching entry overwrites the flag, so only the last app.resign entry decides the
    // result.
    bool resigned = false;
    for (const auto& e : log)
        if (e.at("kind") == Json("app.resign")) resigned = e.at("detail") == Json("com.apple.mobilesafari reason 2");
    EXPECT_TRUE(resigned);
}

// Two dumps taken at the same instant must have identical text. With the panel never opened, view
// fields are null and _iconsPerPage is 0.
TEST(StateDump, ClosedPanelHasNullFieldsAndTheSameDumpTwice) {
    Scratch s;
    s.write("s.scn", "apps com.apple.mobilesafari\nwait 0.25\ndump a.json\ndump b.json\n");
    ToolRun r = runTool({"run", "s.scn", "--quiet"}, s.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string a = readFile(s.path / "a.json");
    EXPECT_EQ(a, readFile(s.path / "b.json"));
    auto d = sim::json::parse(a);
    ASSERT_TRUE(d);
    const Json& c = d->at("controller");
    EXPECT_EQ(c.at("open"), Json(false));
    EXPECT_EQ(c.at("_window"), Json());
    EXPECT_EQ(c.at("_icons"), Json());
    EXPECT_EQ(c.at("_iconsPerPage"), Json(0));
}

// SpringBoard's own windows are listed apart and numbered after the others, so the panel's ids
// stay what they are whatever SpringBoard shows.
TEST(StateDump, SpringBoardsOwnWindowsFollowThePanels) {
    const std::string setup = "device \"iPhone 5\" ios 6.0\napps com.apple.mobilesafari com.apple.Maps\nfront none\n";
    Json alone = dumpOf(setup + "activate\nwait 1.5\n");
    // "home double" opens the switcher before the panel. The panel's window must still be v1, and
    // the controller must be identical to the run without the switcher.
    Json d = dumpOf(setup + "home double\nactivate\nwait 1.5\n");
    EXPECT_EQ(d.at("windows"), Json::array({"v1"}));
    EXPECT_EQ(d.at("controller"), alone.at("controller"));
    const Json& own = d.at("springboard").at("windows");
    ASSERT_EQ(own.size(), 2u);
    const Json& views = d.at("views");
    const Json& home = views.at(own[0].get<std::string>());
    const Json& switcher = views.at(own[1].get<std::string>());
    EXPECT_EQ(home.at("class"), Json("SBWindow"));
    // Levels order the windows: the home screen is below the switcher, and the switcher is below
    // the panel window v1.
    EXPECT_LT(home.at("level").get<double>(), switcher.at("level").get<double>());
    EXPECT_LT(switcher.at("level").get<double>(), views.at("v1").at("level").get<double>());
    // Every view of the panel's tree keeps its id; SpringBoard's come after them.
    for (const auto& [id, view] : alone.at("views").items()) EXPECT_EQ(views.at(id).at("class"), view.at("class")) << id;
    EXPECT_EQ(d.at("springboard").at("switcher"),
              sim::json::parse(R"({"shown": true, "closeBoxes": false, "apps": ["com.apple.mobilesafari", "com.apple.Maps"]})",
                               nullptr)
                  .value());
    // Icon views say which app they show, on the home screen as in the bar.
    size_t icons = 0;
    for (const auto& [id, view] : views.items())
        if (view.at("class") == Json("SBIconView") && !view.at("icon").is_null()) ++icons;
    EXPECT_GE(icons, 4u);
}

TEST(StateDump, WithoutAFileItIsPrintedAlone) {
    Scratch s;
    s.write("s.scn", "apps com.apple.mobilesafari\nfront com.apple.mobilesafari\ndump\n");
    // With --quiet and no file given, stdout carries only the dump, so the whole output parses as
    // one JSON document.
    ToolRun r = runTool({"run", "s.scn", "--quiet"}, s.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string error;
    auto d = sim::json::parse(r.out, &error);
    ASSERT_TRUE(d) << error << "\n" << r.out;
    EXPECT_EQ(d->at("springboard").at("front"), Json("com.apple.mobilesafari"));
    // The only file in the folder is the scenario, so nothing else was written there.
    EXPECT_TRUE(filesIn(s.path) == std::vector<std::string>{"s.scn"});
}

}  // namespace
