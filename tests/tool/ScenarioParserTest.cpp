// The scenario language: what parses into which command, and every way a line can be wrong, each
// reported as FILE:LINE with a message that says what was expected.

#include "Scenario.h"

#include <gtest/gtest.h>

namespace {

using sim::CommandKind;
using sim::parseScenario;
using sim::ScenarioError;
using sim::Target;

TEST(ScenarioParser, ParsesSetupAndActionsWithTheirArguments) {
    auto s = parseScenario(R"(# a comment line
device "iPad mini" ios 5.1.1
apps com.a com.b   # trailing comment
name com.a "App A"
playing com.b title "Song # one" artwork cover.png
torch auto
file /var/mobile/x.plist local.plist

activate
tap 12.5,300 fingers 2
hold icon:3 0.75
drag brightness -40 0 0.5
release outside
expect controller._dateView.frame.1 == -100
expect springboard.front == com.a
expect controller._window absent
expect springboard.running == ["a b", "c#d"]  # the value is JSON, whole
)",
                           "s.scn");
    // The 15 commands are six setup commands, activate, four actions and four expects.
    ASSERT_EQ(s.commands.size(), 15u);
    const auto& c = s.commands;
    EXPECT_EQ(c[0].kind, CommandKind::Device);
    EXPECT_EQ(c[0].name, "iPad mini");
    EXPECT_EQ(c[0].value, "5.1.1");
    // Lines are 1-based and include the leading comment line.
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].words, (std::vector<std::string>{"com.a", "com.b"}));
    EXPECT_EQ(c[2].value, "App A");
    ASSERT_TRUE(c[3].title.has_value());
    EXPECT_EQ(*c[3].title, "Song # one");  // '#' inside quotes is text
    EXPECT_EQ(*c[3].artwork, "cover.png");
    EXPECT_EQ(c[4].name, "auto");
    EXPECT_EQ(c[5].name, "/var/mobile/x.plist");
    EXPECT_EQ(c[6].kind, CommandKind::Activate);
    EXPECT_EQ(c[6].line, 9);
    EXPECT_EQ(c[7].target.kind, Target::Kind::Point);
    EXPECT_DOUBLE_EQ(c[7].target.x, 12.5);
    // The value after "fingers" is stored in count.
    EXPECT_EQ(c[7].count, 2);
    EXPECT_EQ(c[8].target.kind, Target::Kind::Icon);
    EXPECT_EQ(c[8].target.index, 3u);
    // The number after a hold target is its duration.
    EXPECT_DOUBLE_EQ(c[8].number, 0.75);
    EXPECT_EQ(c[9].target.kind, Target::Kind::Brightness);
    // Negative offsets are accepted, and the last number of a drag is its duration.
    EXPECT_DOUBLE_EQ(c[9].dx, -40);
    // "outside" is stored as a false flag.
    EXPECT_FALSE(c[10].flag);
    EXPECT_EQ(c[11].op, sim::ExpectOp::Equal);
    // The operand after the operator is read as JSON, so -100 becomes a number.
    EXPECT_EQ(c[11].expected, sim::Json(-100));
    // A bare word is a string, so identifiers need no quotes.
    EXPECT_EQ(c[12].expected, sim::Json("com.a"));
    EXPECT_EQ(c[13].op, sim::ExpectOp::Absent);
    // The trailing comment after the JSON array is removed, but the '#' inside a JSON string is
    // kept. Writing with indent 0 gives the compact form used for the comparison.
    EXPECT_EQ(sim::json::write(c[14].expected, 0), R"(["a b","c#d"])");
}

// A bare "home" leaves flag false, and "home double" sets it.
TEST(ScenarioParser, TheHomeButtonPressedOnceOrTwice) {
    auto s = parseScenario("home\nhome double\n", "h.scn");
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].kind, CommandKind::Home);
    EXPECT_FALSE(s.commands[0].flag);
    EXPECT_EQ(s.commands[1].kind, CommandKind::Home);
    EXPECT_TRUE(s.commands[1].flag);
}

TEST(ScenarioParser, WindowsLineEndingsAndAByteOrderMark) {
    auto s = parseScenario("\xEF\xBB\xBF" "apps com.a\r\nname com.a \"A\"\r\n\r\nwait 1\r\n", "w.scn");
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].words, std::vector<std::string>{"com.a"});
    EXPECT_EQ(s.commands[1].value, "A");
    EXPECT_EQ(s.commands[2].line, 4);
    EXPECT_DOUBLE_EQ(s.commands[2].number, 1);
}

TEST(ScenarioParser, TargetsByName) {
    struct Case {
        const char* text;
        Target::Kind kind;
    } cases[] = {
        {"date", Target::Kind::Date},         {"album", Target::Kind::Album},
        {"torch", Target::Kind::Torch},       {"rotation", Target::Kind::Rotation},
        {"brightness", Target::Kind::Brightness}, {"volume", Target::Kind::Volume},
        {"pane", Target::Kind::Pane},         {"column", Target::Kind::Column},
        {"icon:0", Target::Kind::Icon},       {"alert:Tandro", Target::Kind::Alert},
        {"-3,4", Target::Kind::Point},        {"switcher:com.a", Target::Kind::SwitcherIcon},
        {"closebox:com.a", Target::Kind::CloseBox}, {"home:com.a", Target::Kind::HomeIcon},
    };
    for (const auto& c : cases) {
        std::string error;
        // parseTarget returns an empty result on failure and writes the reason through the error
        // pointer. A nullptr pointer is accepted, as the calls below show.
        auto t = sim::parseTarget(c.text, &error);
        ASSERT_TRUE(t) << c.text << ": " << error;
        EXPECT_EQ(t->kind, c.kind) << c.text;
    }
    // Everything after the first colon is the app identifier, dots included.
    EXPECT_EQ(sim::parseTarget("closebox:com.apple.Maps", nullptr)->app, "com.apple.Maps");
    // A second colon splits an alert target into the alert's title and the button name.
    auto button = sim::parseTarget("alert:Tandro:Dismiss", nullptr);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->title, "Tandro");
    EXPECT_EQ(button->button, "Dismiss");
}

// Each bad scenario fails at the named line with a message containing the given words.
TEST(ScenarioParser, ReportsTheLineAndWhatWasExpected) {
    struct Case {
        const char* text;
        int line;
        const char* words;
    } cases[] = {
        {"activate\nfly 3", 2, "unknown command 'fly'"},
        {"tap", 1, "usage: tap TARGET [fingers N]"},
        {"tap nowhere", 1, "unknown target 'nowhere'"},
        {"tap 10,abc", 1, "a point is written X,Y"},
        {"tap icon:x", 1, "icon:N needs an index"},
        {"tap date fingers 9", 1, "fingers runs from 1 to 5"},
        {"wait -1", 1, "cannot be negative"},
        {"wait soon", 1, "expected a number of seconds, found 'soon'"},
        {"brightness 1.5", 1, "runs from 0 to 1"},
        {"torch bright", 1, "expected none, off, on or auto"},
        {"orientation-lock maybe", 1, "expected on or off"},
        {"name com.a", 1, "usage: name ID"},
        {"name com.a \"unterminated", 1, "unterminated quoted text"},
        {"playing com.a colour red", 1, "unknown option 'colour'"},
        {"playing none title \"x\"", 1, "takes no title or artwork"},
        {"file relative/path x", 1, "a device path starts with '/'"},
        {"activate\n\n# setup too late\napps com.a", 4, "setup command 'apps' after the first action (line 1)"},
        {"release sideways", 1, "expected inside or outside"},
        {"stop", 1, "'stop' without a 'record'"},
        {"record a.gif\nrecord b.gif", 2, "already recording since line 1"},
        {"expect a.b", 1, "usage: expect PATH OP"},
        {"expect a.b ~ 3", 1, "unknown operator '~'"},
        {"expect a.b == ", 1, "needs a value"},
        {"expect a.b == [1, 2", 1, "not JSON"},
        {"expect a.b exists 3", 1, "takes no value"},
        {"drag date 10", 1, "usage: drag TARGET DX DY"},
        {"drag date 10 0 0", 1, "takes some time"},
        {"device", 1, "usage: device NAME [ios VERSION]"},
        {"touch down", 1, "usage: touch down|move|up X,Y"},
        {"touch sideways 1,2", 1, "usage: touch down|move|up X,Y"},
        {"touch down date", 1, "a touch is at a point X,Y, found 'date'"},
        {"touch move 1,2 3,4 5,6 7,8 9,10 11,12", 1, "at most 5 fingers"},
        {"touch cancel 1,2", 1, "'touch cancel' takes no points, found '1,2'"},
        {"home twice", 1, "expected double, found 'twice'"},
        {"home double double", 1, "usage: home [double]"},
        {"tap switcher:", 1, "switcher:ID needs an app identifier"},
    };
    for (const auto& c : cases) {
        try {
            parseScenario(c.text, "bad.scn");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScenarioError& e) {
            EXPECT_EQ(e.file(), "bad.scn");
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_NE(std::string(e.what()).find("bad.scn:" + std::to_string(c.line) + ": "), std::string::npos)
                << e.what();
            EXPECT_NE(e.message().find(c.words), std::string::npos) << "message: " << e.message();
        }
    }
}

// A touch event keeps its fingers' points exactly as written, so a recorded touch replays where it was.
TEST(ScenarioParser, TouchEventsKeepEveryFingerAtItsPoint) {
    // Fractional coordinates such as 10.25 and 290.5 must come back unchanged, and 'cancel' takes
    // no points.
    sim::Scenario s = sim::parseScenario(
        "touch down 10.25,300\ntouch move 12,290.5 308,278\ntouch up 12,290.5 308,278\ntouch cancel\n", "t.scn");
    ASSERT_EQ(s.commands.size(), 4u);
    EXPECT_EQ(s.commands[0].kind, sim::CommandKind::Touch);
    EXPECT_EQ(s.commands[0].name, "down");
    EXPECT_EQ(s.commands[0].points, (std::vector<std::pair<double, double>>{{10.25, 300}}));
    EXPECT_EQ(s.commands[1].name, "move");
    EXPECT_EQ(s.commands[1].points, (std::vector<std::pair<double, double>>{{12, 290.5}, {308, 278}}));
    EXPECT_EQ(s.commands[2].name, "up");
    EXPECT_EQ(s.commands[3].kind, sim::CommandKind::Touch);
    EXPECT_EQ(s.commands[3].name, "cancel");
    EXPECT_TRUE(s.commands[3].points.empty());
    // A touch is not a setup command, so it is allowed after the first action.
    EXPECT_FALSE(sim::isSetupCommand(sim::CommandKind::Touch));
}

TEST(ScenarioParser, UnreadableFileNamesTheFile) {
    try {
        // loadScenario reports a read failure with the path, a fixed message and the system's
        // error text in parentheses.
        sim::loadScenario("/nonexistent/x.scn");
        FAIL() << "no error";
    } catch (const ScenarioError& e) {
        EXPECT_STREQ(e.what(), "/nonexistent/x.scn: cannot read the scenario file (No such file or directory)");
    }
}

}  // namespace
