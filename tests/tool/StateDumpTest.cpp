// The state dump's shape: keys in a fixed order, views keyed by id and referring to each other by
// id, and the controller's fields as view ids, so expectations can follow them.

#include "Json.h"
#include "ToolSupport.h"

namespace {

using namespace tooltest;
using sim::json::Value;

std::vector<std::string> keys(const Value& v) {
    std::vector<std::string> k;
    for (const auto& m : v.members()) k.push_back(m.first);
    return k;
}

Value dumpOf(const std::string& scenario) {
    Scratch s;
    s.write("s.scn", scenario + "dump state.json\n");
    ToolRun r = runTool({"run", "s.scn", "--quiet"}, s.path);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text = readFile(s.path / "state.json");
    std::string error;
    auto doc = sim::json::parse(text, &error);
    EXPECT_TRUE(doc) << error;
    return doc ? *doc : Value();
}

TEST(StateDump, OpenPanelHasTheDocumentedShape) {
    Value d = dumpOf("device \"iPhone 4S\" ios 6.0\napps com.apple.mobilesafari com.apple.mobilemail com.apple.Music\n"
                     "front com.apple.mobilesafari\nplaying com.apple.Music title \"Song\"\nactivate\nwait 1.5\n");
    EXPECT_EQ(keys(d), (std::vector<std::string>{"time", "device", "globals", "controller", "views", "windows",
                                                 "springboard", "torch", "alerts", "log"}));
    EXPECT_EQ(*d.find("time"), Value(1.5));
    EXPECT_EQ(keys(*d.find("device")), (std::vector<std::string>{"profile", "model", "systemVersion", "screen", "scale"}));
    EXPECT_EQ(*d.find("device")->find("screen"), Value::array({320, 480}));
    EXPECT_EQ(keys(*d.find("globals")),
              (std::vector<std::string>{"deviceVersion", "deviceType", "$SBSwitcherVolumeSlider"}));
    EXPECT_EQ(keys(*d.find("controller")),
              (std::vector<std::string>{"open", "animating", "_iconsPerPage", "_flashSession", "_window",
                                        "_iconScrollView", "_controlsScrollView", "_volumeSlider", "_brightnessSlider",
                                        "_volumeImage", "_brightnessImage", "_flashButton", "_lockButton", "_dateView",
                                        "_nowPlayingAlbumView", "_mediaControlsView", "_nowPlayingLabel", "_icons"}));
    EXPECT_EQ(keys(*d.find("springboard")), (std::vector<std::string>{"front", "running", "topApp", "orientationLocked",
                                                                      "brightness", "locked", "nowPlaying"}));
    EXPECT_EQ(keys(*d.find("torch")), (std::vector<std::string>{"present", "mode"}));

    const Value& views = *d.find("views");
    const Value& controller = *d.find("controller");
    // Every id the document mentions names a view, and links go both ways.
    auto isView = [&](const Value& id) { return id.isString() && views.find(id.asString()); };
    for (const auto& [name, field] : controller.members()) {
        if (name[0] == '_' && name != "_iconsPerPage" && name != "_flashSession" && name != "_icons") {
            EXPECT_TRUE(field.isNull() || isView(field)) << name;
        }
    }
    ASSERT_TRUE(controller.find("_icons")->isArray());
    EXPECT_EQ(controller.find("_icons")->items().size(), 2u);
    for (const auto& id : controller.find("_icons")->items()) EXPECT_TRUE(isView(id));
    for (const auto& id : d.find("windows")->items()) EXPECT_TRUE(isView(id));
    int n = 0;
    for (const auto& [id, v] : views.members()) {
        EXPECT_EQ(id, std::string("v").append(std::to_string(++n))) << "ids in tree order";
        for (const char* key : {"class", "frame", "transform", "hidden", "userInteractionEnabled", "superview", "subviews"})
            EXPECT_TRUE(v.find(key)) << id << " lacks " << key;
        EXPECT_EQ(v.find("frame")->items().size(), 4u);
        EXPECT_EQ(v.find("transform")->items().size(), 6u);
        for (const auto& sub : v.find("subviews")->items()) {
            ASSERT_TRUE(isView(sub)) << id;
            EXPECT_EQ(*views.find(sub.asString())->find("superview"), Value(id));
        }
    }
    // Class-specific fields where they apply.
    const Value& window = *views.find(controller.find("_window")->asString());
    EXPECT_EQ(*window.find("class"), Value("UIWindow"));
    EXPECT_EQ(*window.find("level"), Value(9999));
    EXPECT_EQ(*window.find("superview"), Value());
    const Value& label = *views.find(controller.find("_nowPlayingLabel")->asString());
    EXPECT_EQ(*label.find("text"), Value("Song"));
    const Value& pane = *views.find(controller.find("_controlsScrollView")->asString());
    EXPECT_EQ(*pane.find("contentSize"), Value::array({440, 380}));
    EXPECT_EQ(*pane.find("contentOffset"), Value::array({0, 0}));
    const Value& slider = *views.find(controller.find("_brightnessSlider")->asString());
    EXPECT_TRUE(slider.find("value")->isNumber());
    const Value& icon = *views.find(controller.find("_icons")->items()[0].asString());
    EXPECT_EQ(*icon.find("icon"), Value("com.apple.mobilemail"));

    const Value& sb = *d.find("springboard");
    EXPECT_EQ(*sb.find("front"), Value("com.apple.mobilesafari"));
    EXPECT_EQ(*sb.find("topApp"), Value("com.apple.mobilesafari"));
    EXPECT_EQ(*sb.find("nowPlaying")->find("title"), Value("Song"));
    EXPECT_EQ(*sb.find("nowPlaying")->find("artwork"), Value(false));
    // The log as it happened, with its times.
    const Value& log = *d.find("log");
    ASSERT_FALSE(log.items().empty());
    EXPECT_EQ(keys(log.items()[0]), (std::vector<std::string>{"time", "kind", "detail"}));
    bool resigned = false;
    for (const auto& e : log.items())
        if (*e.find("kind") == Value("app.resign")) resigned = *e.find("detail") == Value("com.apple.mobilesafari reason 2");
    EXPECT_TRUE(resigned);
}

TEST(StateDump, ClosedPanelHasNullFieldsAndTheSameDumpTwice) {
    Scratch s;
    s.write("s.scn", "apps com.apple.mobilesafari\nwait 0.25\ndump a.json\ndump b.json\n");
    ToolRun r = runTool({"run", "s.scn", "--quiet"}, s.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string a = readFile(s.path / "a.json");
    EXPECT_EQ(a, readFile(s.path / "b.json"));
    auto d = sim::json::parse(a);
    ASSERT_TRUE(d);
    const Value& c = *d->find("controller");
    EXPECT_EQ(*c.find("open"), Value(false));
    EXPECT_EQ(*c.find("_window"), Value());
    EXPECT_EQ(*c.find("_icons"), Value());
    EXPECT_EQ(*c.find("_iconsPerPage"), Value(0));
}

TEST(StateDump, WithoutAFileItIsPrintedAlone) {
    Scratch s;
    s.write("s.scn", "apps com.apple.mobilesafari\nfront com.apple.mobilesafari\ndump\n");
    ToolRun r = runTool({"run", "s.scn", "--quiet"}, s.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string error;
    auto d = sim::json::parse(r.out, &error);
    ASSERT_TRUE(d) << error << "\n" << r.out;
    EXPECT_EQ(*d->find("springboard")->find("front"), Value("com.apple.mobilesafari"));
    EXPECT_TRUE(filesIn(s.path) == std::vector<std::string>{"s.scn"});
}

}  // namespace
