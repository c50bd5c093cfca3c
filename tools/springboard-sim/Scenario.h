#pragma once
// Scenarios: plain text, one command a line, '#' starts a comment. Parsing checks every line (its
// command, its arguments, the names it uses) before anything runs, so a bad file stops before the
// device boots; only what depends on the screen (is the target there?) is checked while playing.

#include "Expect.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// A failure that belongs to a line of a scenario: "FILE:LINE: message".
class ScenarioError : public std::runtime_error {
public:
    ScenarioError(std::string file, int line, const std::string& message);
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& message() const { return message_; }

private:
    std::string file_;
    int line_;
    std::string message_;
};

// A failure of one command that does not know where the command came from; whoever plays the
// command adds the file and line.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a touch goes: a point in screen points, or a named view resolved on screen when it is used.
struct Target {
    enum class Kind {
        Point, Icon, Date, Album, Torch, Rotation, Brightness, Volume, Pane, Column, Alert,
        // SpringBoard's own icons of an app: in the switcher's bar, its close box there, on the
        // home screen.
        SwitcherIcon, CloseBox, HomeIcon,
    };
    Kind kind = Kind::Point;
    double x = 0, y = 0;     // Point
    unsigned index = 0;      // Icon: index into the controller's `_icons`
    std::string app;         // SwitcherIcon, CloseBox, HomeIcon: the app's identifier
    std::string title;       // Alert: its title
    std::string button;      // Alert: optional button title (alert:TITLE:BUTTON)
    std::string spelling;    // as written, for messages
};

enum class CommandKind {
    // setup
    Device, MissingClass, Apps, Name, Front, Playing, OrientationLock, Brightness, Torch, File,
    // actions
    Activate, Deactivate, Abort, OtherListener, Wait, Tap, Hold, Press, Release, Drag, Touch, Lock, Unlock, Home,
    Screenshot, Record, Stop, Dump, Expect, Capture, Sheet, Media,
};

bool isSetupCommand(CommandKind kind);
// The word that starts a line of this command ("missing-class").
std::string commandName(CommandKind kind);

struct Command {
    CommandKind kind{};
    int line = 0;
    std::string text;                // the line as written, without its comment
    std::vector<std::string> words;  // identifiers (apps, class names)
    std::string name;                // device profile, app id, file, path ...
    std::string value;               // ios version, display name, title, local file ...
    std::optional<std::string> artwork;
    std::optional<std::string> title;
    bool flag = false;               // orientation-lock on; release inside; home double
    double number = 0;               // brightness level; seconds
    double dx = 0, dy = 0;
    double every = 0;                // capture: interval
    int count = 1;                   // tap: fingers; sheet: columns
    Target target;
    // touch: the fingers' points, in screen points, for its phase in `name` (down, move, up;
    // none for cancel)
    std::vector<std::pair<double, double>> points;
    ExpectOp op = ExpectOp::Exists;
    Json expected;
};

struct Scenario {
    std::string file;  // the name used in messages
    std::vector<Command> commands;
};

// Parses scenario text. Throws ScenarioError naming the first bad line.
Scenario parseScenario(const std::string& text, const std::string& file);
// Parses one line, numbered `line` in `file` for messages: nothing for a blank or comment line.
// The checks that need the lines around it (setup before actions, `record` before `stop`) are the
// caller's.
std::optional<Command> parseCommand(const std::string& text, const std::string& file, int line);
// The text of a scenario file; one that cannot be read is an error naming it (line 0).
std::string readScenarioText(const std::string& path);
// Reads and parses a file.
Scenario loadScenario(const std::string& path);
// The text past the byte-order mark some editors write, which is not part of the first line.
std::string withoutByteOrderMark(const std::string& text);

// Parses a target as written in a scenario ("120,300", "icon:2", "alert:Tandro",
// "switcher:com.apple.Maps"); nothing when
// the text is not a target, with the reason in `error`.
std::optional<Target> parseTarget(const std::string& text, std::string* error);

}  // namespace sim
