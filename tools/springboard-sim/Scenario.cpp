/*
 * Turns scenario text into a list of commands. loadScenario reads the file with a size cap, and
 * parseScenario strips a byte order mark and walks it line by line. For each line, parseCommand
 * splits it into tokens and parseLine checks that command's arguments, filling a Command whose
 * shared fields (name, value, number, count, flag) mean different things per kind. parseScenario
 * then checks the rules that span lines: setup only before the first action, and record and stop
 * in turn. Errors inside a line are raised as LineError and rethrown as ScenarioError with the
 * file and line number; parseTarget is also public for target text.
 */
#include "Scenario.h"

#include "platform/ReadFile.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>
#include <utility>

namespace sim {

ScenarioError::ScenarioError(std::string file, int line, const std::string& message)
    : std::runtime_error(line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message),
      file_(std::move(file)), line_(line), message_(message) {}

namespace {
// Declared here because commandName, defined before the table, looks kinds up in it.
const std::map<std::string, CommandKind>& commandNames();
}  // namespace

// A reverse lookup by linear scan of the name table. A kind with no entry gives "?".
std::string commandName(CommandKind kind) {
    for (const auto& [name, k] : commandNames())
        if (k == kind) return name;
    return "?";
}

// parseScenario uses this split to reject any setup command after the first action. Every other
// kind, including expect and capture, counts as an action and is allowed after boot.
bool isSetupCommand(CommandKind k) {
    switch (k) {
    case CommandKind::Device: case CommandKind::MissingClass: case CommandKind::Apps:
    case CommandKind::Name: case CommandKind::Front: case CommandKind::Playing:
    case CommandKind::OrientationLock: case CommandKind::Brightness: case CommandKind::Torch:
    case CommandKind::File:
        return true;
    default:
        return false;
    }
}

namespace {

// One word of a line. start is kept so tokenize can reason about positions.
struct Token {
    std::string text;
    size_t start = 0;  // offset in the line
    bool quoted = false;
    // Set only on the fourth token of an `expect` line, which holds the rest of the line unsplit.
    bool raw = false;  // the unsplit rest of the line
};

// Carries only the message; parseCommand and parseScenario add the file and line when turning it
// into ScenarioError.
class LineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Splits a line into words; "double quotes" group words and allow \" and \\ inside. A '#' that
// starts a word begins a comment. Sets `commentAt` to where the comment begins (or the length).
std::vector<Token> tokenize(const std::string& line, size_t& commentAt) {
    std::vector<Token> out;
    // `expect PATH OP VALUE`: the value is taken whole, whatever its quotes and commas.
    size_t rawAfter = 0;
    {
        // Three tokens (expect, PATH, OP) are split normally, and the fourth takes the rest of the
        // line. For example, `expect a.b == {"x": 1, "y": [2]} # note` gives the raw value `{"x":
        // 1, "y": [2]}`.
        size_t b = line.find_first_not_of(" \t");
        if (b != std::string::npos && line.compare(b, 7, "expect ") == 0) rawAfter = 3;
    }
    size_t i = 0;
    // Stays at the line length when there is no comment, so Command::text keeps the whole line.
    commentAt = line.size();
    while (i < line.size()) {
        char c = line[i];
        // '\r' counts as space, so a file with CRLF endings splits the same as one with LF.
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        // Only a '#' where a word would start begins a comment; inside an unquoted word, as in
        // a#b, the else branch keeps it as text.
        if (c == '#') { commentAt = i; break; }
        Token t;
        t.start = i;
        if (rawAfter && out.size() == rawAfter) {
            // The rest of the line is one value (JSON for `expect`); only a '#' outside a string,
            // after a space, starts a comment.
            bool inString = false;
            size_t j = i;
            // A backslash inside a string skips the next character, so \" does not end the string.
            // At j == i the '#' case cannot occur, because that character would have ended the
            // loop above, so line[j - 1] is always inside the line.
            for (; j < line.size(); ++j) {
                char d = line[j];
                if (inString) {
                    if (d == '\\') ++j;
                    else if (d == '"') inString = false;
                } else if (d == '"') {
                    inString = true;
                } else if (d == '#' && (line[j - 1] == ' ' || line[j - 1] == '\t')) {
                    break;
                }
            }
            // Moved to where the raw value stopped, so Command::text drops the trailing comment.
            commentAt = j;
            size_t end = j;
            while (end > i && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) --end;
            t.text = line.substr(i, end - i);
            t.raw = true;
            out.push_back(std::move(t));
            break;
        }
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') { closed = true; break; }
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) d = line[i++];
                t.text += d;
            }
            if (!closed) throw LineError("unterminated quoted text");
            // A closing quote glued to more text, as in "ab"c, is rejected rather than split into
            // two words.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                throw LineError("quoted text must be followed by a space");
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text += line[i++];
        }
        out.push_back(std::move(t));
    }
    return out;
}

// from_chars takes no leading '+', so one is skipped first. The whole string must be consumed, and
// inf or nan are refused by the finiteness check: "+2.5" gives 2.5, while "2.5s" and "" give
// nothing.
std::optional<double> toNumber(const std::string& s) {
    double d = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (b != e && *b == '+') ++b;
    auto res = std::from_chars(b, e, d);
    if (res.ec != std::errc() || res.ptr != e || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Wraps toNumber. `what` names the expected quantity in the error message.
double number(const std::string& s, const char* what) {
    auto d = toNumber(s);
    if (!d) throw LineError(std::string("expected ") + what + ", found '" + s + "'");
    return *d;
}

// Durations are limited to 0 through 86400 inclusive; 0 passes here, and callers that need a
// positive time check that themselves.
double seconds(const std::string& s) {
    double d = number(s, "a number of seconds");
    if (d < 0) throw LineError("a number of seconds cannot be negative: '" + s + "'");
    if (d > 86400) throw LineError("a number of seconds above a day is not supported: '" + s + "'");
    return d;
}

// A function-local static, so the table is built on first use whatever the order of static
// initialisation. Command words must match exactly, including case.
const std::map<std::string, CommandKind>& commandNames() {
    static const std::map<std::string, CommandKind> names = {
        {"device", CommandKind::Device}, {"missing-class", CommandKind::MissingClass},
        {"apps", CommandKind::Apps}, {"name", CommandKind::Name}, {"front", CommandKind::Front},
        {"playing", CommandKind::Playing}, {"orientation-lock", CommandKind::OrientationLock},
        {"brightness", CommandKind::Brightness}, {"torch", CommandKind::Torch},
        {"file", CommandKind::File}, {"activate", CommandKind::Activate},
        {"deactivate", CommandKind::Deactivate}, {"abort", CommandKind::Abort},
        {"other-listener", CommandKind::OtherListener}, {"wait", CommandKind::Wait},
        {"tap", CommandKind::Tap}, {"hold", CommandKind::Hold}, {"press", CommandKind::Press},
        {"release", CommandKind::Release}, {"drag", CommandKind::Drag}, {"touch", CommandKind::Touch},
        {"lock", CommandKind::Lock}, {"unlock", CommandKind::Unlock}, {"home", CommandKind::Home},
        {"screenshot", CommandKind::Screenshot},
        {"record", CommandKind::Record}, {"stop", CommandKind::Stop}, {"dump", CommandKind::Dump},
        {"expect", CommandKind::Expect}, {"capture", CommandKind::Capture}, {"sheet", CommandKind::Sheet},
        {"media", CommandKind::Media},
    };
    return names;
}

// n leaves out the command word itself. For example, arity(t, 1, 2, ...) accepts lines of two or
// three tokens.
void arity(const std::vector<Token>& t, size_t min, size_t max, const char* usage) {
    size_t n = t.size() - 1;
    if (n < min || n > max) throw LineError(std::string("usage: ") + usage);
}

// A path's components, split at '/' ("a//b/" gives "a", "", "b", "").
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char ch : path) {
        if (ch == '/') parts.push_back(std::exchange(part, {}));
        else part += ch;
    }
    parts.push_back(part);
    return parts;
}

// Only a component that is exactly ".." counts; "..a" or "a.." are ordinary names.
bool climbs(const std::string& path) {
    for (const auto& part : components(path))
        if (part == "..") return true;
    return false;
}

// A scenario is shared like any document, so what it names is kept where the person running it
// expects: output files below --out, whatever the text says.
std::string outputFile(const Token& t) {
    // Returns the name as written once it passes. For example, "shots/a.png" passes, while
    // "/a.png", "../a.png", "shots/" and "shots/." are refused.
    const std::string& name = t.text;
    if (name.empty()) throw LineError("an empty file name");
    if (name[0] == '/')
        throw LineError("'" + name + "' is an absolute path; output files are named relative to --out");
    if (climbs(name)) throw LineError("'" + name + "' climbs out of --out with '..'");
    if (name.back() == '/' || components(name).back() == ".") throw LineError("'" + name + "' names a folder, not a file");
    return name;
}

// Turns parseTarget's error text into a LineError so it gets the line number like the other
// errors.
Target target(const Token& t) {
    std::string error;
    auto parsed = parseTarget(t.text, &error);
    if (!parsed) throw LineError(error);
    return *parsed;
}

// tokenize never hands over an empty list here, because parseCommand returns early on one. A
// quoted first word is never a command, so `"tap" 1,2` is unknown.
Command parseLine(const std::vector<Token>& t) {
    Command c;
    auto it = commandNames().find(t[0].text);
    if (t[0].quoted || it == commandNames().end()) throw LineError("unknown command '" + t[0].text + "'");
    c.kind = it->second;
    switch (c.kind) {
    // Takes either exactly NAME or NAME ios VERSION; the version goes in value, and any other
    // shape or word is a usage error.
    case CommandKind::Device:
        if (t.size() == 2) {
            c.name = t[1].text;
        } else if (t.size() == 4 && t[2].text == "ios") {
            c.name = t[1].text;
            c.value = t[3].text;
        } else {
            throw LineError("usage: device NAME [ios VERSION]");
        }
        if (c.name.empty()) throw LineError("an empty device name");
        break;
    case CommandKind::MissingClass:
        arity(t, 1, 1, "missing-class NAME");
        c.name = t[1].text;
        break;
    case CommandKind::Apps:
        // Zero identifiers are allowed, so a bare `apps` yields an empty word list.
        for (size_t i = 1; i < t.size(); ++i) {
            if (t[i].text.empty()) throw LineError("an empty app identifier");
            c.words.push_back(t[i].text);
        }
        break;
    case CommandKind::Name:
        arity(t, 2, 2, "name ID \"Display Name\"");
        c.name = t[1].text;
        c.value = t[2].text;
        break;
    case CommandKind::Front:
        arity(t, 1, 1, "front ID|none");
        c.name = t[1].text;
        break;
    case CommandKind::Playing:
    case CommandKind::Media: {
        if (t.size() < 2)
            throw LineError(std::string("usage: ") + (c.kind == CommandKind::Media ? "media" : "playing") +
                            " ID|none [title \"...\"] [artwork FILE|builtin]");
        c.name = t[1].text;
        // Options come in word pairs in any order, and a repeated option overwrites the earlier
        // one. For example, `playing com.x title "Song" artwork builtin` sets both.
        for (size_t i = 2; i < t.size(); i += 2) {
            if (i + 1 >= t.size()) throw LineError("'" + t[i].text + "' needs a value");
            if (t[i].text == "title") c.title = t[i + 1].text;
            else if (t[i].text == "artwork") c.artwork = t[i + 1].text;
            else throw LineError("unknown option '" + t[i].text + "' (expected title or artwork)");
        }
        // `none` stops playback, so any title or artwork given with it is refused.
        if (c.name == "none" && (c.title || c.artwork))
            throw LineError("'" + t[0].text + " none' takes no title or artwork");
        break;
    }
    case CommandKind::OrientationLock:
        arity(t, 1, 1, "orientation-lock on|off");
        if (t[1].text != "on" && t[1].text != "off") throw LineError("expected on or off, found '" + t[1].text + "'");
        c.flag = t[1].text == "on";
        break;
    case CommandKind::Brightness:
        arity(t, 1, 1, "brightness LEVEL");
        c.number = number(t[1].text, "a brightness level");
        if (c.number < 0 || c.number > 1) throw LineError("a brightness level runs from 0 to 1, found '" + t[1].text + "'");
        break;
    case CommandKind::Torch:
        arity(t, 1, 1, "torch none|off|on|auto");
        // The torch state is kept as its word in name rather than as a number.
        if (t[1].text != "none" && t[1].text != "off" && t[1].text != "on" && t[1].text != "auto")
            throw LineError("expected none, off, on or auto, found '" + t[1].text + "'");
        c.name = t[1].text;
        break;
    case CommandKind::File:
        arity(t, 2, 2, "file DEVICE-PATH LOCAL-FILE");
        c.name = t[1].text;
        c.value = t[2].text;
        // The device path must be absolute, free of "..", and end in a file name. "/" alone is
        // refused because it ends in '/'.
        if (c.name.empty() || c.name[0] != '/') throw LineError("a device path starts with '/', found '" + c.name + "'");
        if (climbs(c.name)) throw LineError("'" + c.name + "' climbs with '..'; a file stays inside the device root");
        if (c.name.back() == '/' || components(c.name).back() == ".")
            throw LineError("'" + c.name + "' names a folder, not a file");
        if (c.value.empty()) throw LineError("an empty local file name");
        break;
    case CommandKind::Activate: arity(t, 0, 0, "activate"); break;
    case CommandKind::Deactivate: arity(t, 0, 0, "deactivate"); break;
    case CommandKind::Abort: arity(t, 0, 0, "abort"); break;
    case CommandKind::OtherListener: arity(t, 0, 0, "other-listener"); break;
    case CommandKind::Lock: arity(t, 0, 0, "lock"); break;
    case CommandKind::Unlock: arity(t, 0, 0, "unlock"); break;
    case CommandKind::Home:
        arity(t, 0, 1, "home [double]");
        if (t.size() == 2 && t[1].text != "double") throw LineError("expected double, found '" + t[1].text + "'");
        // flag true means a double press of home.
        c.flag = t.size() == 2;
        break;
    case CommandKind::Stop: arity(t, 0, 0, "stop"); break;
    case CommandKind::Wait:
        arity(t, 1, 1, "wait SECONDS");
        c.number = seconds(t[1].text);
        break;
    case CommandKind::Tap:
        // count holds the number of fingers, 1 by default. "fingers 2.0" passes as 2, while "2.5"
        // or "6" are refused.
        if (t.size() == 2) {
            c.count = 1;
        } else if (t.size() == 4 && t[2].text == "fingers") {
            double n = number(t[3].text, "a number of fingers");
            if (n < 1 || n > 5 || n != std::floor(n)) throw LineError("fingers runs from 1 to 5, found '" + t[3].text + "'");
            c.count = int(n);
        } else {
            throw LineError("usage: tap TARGET [fingers N]");
        }
        c.target = target(t[1]);
        break;
    case CommandKind::Hold:
        arity(t, 1, 2, "hold TARGET [SECONDS]");
        c.target = target(t[1]);
        // Defaults to one second; an explicit 0 passes seconds() and is kept.
        c.number = t.size() == 3 ? seconds(t[2].text) : 1.0;
        break;
    case CommandKind::Press:
        arity(t, 1, 1, "press TARGET");
        c.target = target(t[1]);
        break;
    case CommandKind::Release:
        arity(t, 0, 1, "release [inside|outside]");
        if (t.size() == 2 && t[1].text != "inside" && t[1].text != "outside")
            throw LineError("expected inside or outside, found '" + t[1].text + "'");
        // flag true means release inside, which is also the default when no word is given.
        c.flag = t.size() == 1 || t[1].text == "inside";
        break;
    case CommandKind::Drag:
        arity(t, 3, 4, "drag TARGET DX DY [SECONDS]");
        c.target = target(t[1]);
        c.dx = number(t[2].text, "a distance DX");
        c.dy = number(t[3].text, "a distance DY");
        // Defaults to 0.3 seconds; an explicit duration must be above zero, which seconds() alone
        // would not require.
        c.number = t.size() == 5 ? seconds(t[4].text) : 0.3;
        if (t.size() == 5 && c.number <= 0) throw LineError("a drag takes some time, found '" + t[4].text + "'");
        break;
    case CommandKind::Touch: {
        // One event of a touch sequence, each finger at a point; the clock moves only by `wait`,
        // so a recorded finger replays at the very instants it moved. A cancel ends the sequence
        // wherever its fingers are, as when the system takes the touches away.
        if (t.size() >= 2 && t[1].text == "cancel") {
            if (t.size() > 2) throw LineError("'touch cancel' takes no points, found '" + t[2].text + "'");
            c.name = "cancel";
            break;
        }
        if (t.size() < 3 || (t[1].text != "down" && t[1].text != "move" && t[1].text != "up"))
            throw LineError("usage: touch down|move|up X,Y [X,Y ...] or touch cancel");
        // t.size() - 2 is the number of points after the command word and the phase word.
        if (t.size() - 2 > 5) throw LineError("at most 5 fingers touch at once");
        c.name = t[1].text;
        for (size_t i = 2; i < t.size(); ++i) {
            // Points go through parseTarget so they take the same X,Y syntax as targets, and any
            // other target kind is refused.
            Target p = target(t[i]);
            if (p.kind != Target::Kind::Point) throw LineError("a touch is at a point X,Y, found '" + t[i].text + "'");
            c.points.emplace_back(p.x, p.y);
        }
        break;
    }
    case CommandKind::Screenshot:
        arity(t, 1, 1, "screenshot FILE");
        c.name = outputFile(t[1]);
        break;
    case CommandKind::Record:
        arity(t, 1, 3, "record FILE [fps N]");
        c.name = outputFile(t[1]);
        // The default rate is 20 frames per second. Arity admits one to three words, but only FILE
        // or FILE fps N get through; `record a.mp4 fps` falls to the usage error.
        c.number = 20;
        if (t.size() == 4 && t[2].text == "fps") {
            c.number = number(t[3].text, "frames per second");
            if (c.number < 1 || c.number > 60) throw LineError("fps runs from 1 to 60, found '" + t[3].text + "'");
        } else if (t.size() != 2) {
            throw LineError("usage: record FILE [fps N]");
        }
        break;
    case CommandKind::Dump:
        arity(t, 0, 1, "dump [FILE]");
        // Without a file, name stays empty.
        if (t.size() == 2) c.name = outputFile(t[1]);
        break;
    case CommandKind::Capture:
        // capture LABEL [every SECONDS for SECONDS]
        if (t.size() == 2) {
            c.value = t[1].text;
        } else if (t.size() == 6 && t[2].text == "every" && t[4].text == "for") {
            c.value = t[1].text;
            // every holds the interval and number the total span. For example, `every 0.1 for 30`
            // asks for 300 captures and is refused, while `every 0.5 for 100` gives exactly 200
            // and passes.
            c.every = seconds(t[3].text);
            c.number = seconds(t[5].text);
            if (c.every <= 0) throw LineError("'every' needs a positive interval");
            if (c.number / c.every > 200) throw LineError("at most 200 captures at a time");
        } else {
            throw LineError("usage: capture LABEL [every SECONDS for SECONDS]");
        }
        break;
    case CommandKind::Sheet:
        if (t.size() == 2) {
            // count 0 stands for columns not given; an explicit value must be a whole number from
            // 1 to 20.
            c.count = 0;
        } else if (t.size() == 4 && t[2].text == "columns") {
            double n = number(t[3].text, "a number of columns");
            if (n < 1 || n > 20 || n != std::floor(n)) throw LineError("columns runs from 1 to 20, found '" + t[3].text + "'");
            c.count = int(n);
        } else {
            throw LineError("usage: sheet FILE [columns N]");
        }
        // Checked after the shape, so a malformed line reports usage before any problem with the
        // name.
        c.name = outputFile(t[1]);
        break;
    case CommandKind::Expect: {
        if (t.size() < 3) throw LineError("usage: expect PATH OP [VALUE]");
        c.name = t[1].text;
        auto op = parseExpectOp(t[2].text);
        if (!op) throw LineError("unknown operator '" + t[2].text + "' (expected ==, !=, <, <=, >, >=, exists or absent)");
        c.op = *op;
        if (!expectOpTakesValue(c.op)) {
            // Operators without a value (exists, absent) must end the line there.
            if (t.size() != 3) throw LineError(std::string("'") + expectOpName(c.op) + "' takes no value");
            break;
        }
        if (t.size() < 4) throw LineError(std::string("'") + expectOpName(c.op) + "' needs a value");
        // The raw rest of the line is tried as JSON first. For example, `x == 3` gives the number
        // 3 and `x == "a b"` a string. A bare word such as com.example.app then becomes a string,
        // while `a b` is refused with the JSON error.
        const std::string& raw = t[3].text;
        std::string error;
        if (auto v = json::parse(raw, &error)) {
            c.expected = std::move(*v);
        } else if (raw.find_first_of(" \t[]{}\",:") == std::string::npos) {
            // A bare word is a string, so identifiers need no quotes.
            c.expected = Json(raw);
        } else {
            throw LineError("the value is not JSON: " + error);
        }
        break;
    }
    }
    return c;
}

}  // namespace

// The checks run in a fixed order: any text holding a comma is read as a point before the prefixes
// are tried, and then come whole-word names. An error is written only when the caller passes a
// place for it.
std::optional<Target> parseTarget(const std::string& text, std::string* error) {
    auto fail = [&](std::string m) -> std::optional<Target> {
        if (error) *error = std::move(m);
        return std::nullopt;
    };
    Target t;
    t.spelling = text;
    if (auto comma = text.find(','); comma != std::string::npos) {
        auto x = toNumber(text.substr(0, comma));
        auto y = toNumber(text.substr(comma + 1));
        // Each side goes through toNumber, so "+10,-5" gives x 10 and y -5, while "10,y" fails.
        if (!x || !y) return fail("a point is written X,Y in screen points, found '" + text + "'");
        t.kind = Target::Kind::Point;
        t.x = *x;
        t.y = *y;
        return t;
    }
    if (text.rfind("icon:", 0) == 0) {
        std::string n = text.substr(5);
        unsigned index = 0;
        // Parsed as unsigned, so "icon:-1" and "icon:" are refused and "icon:3" gives index 3.
        auto res = std::from_chars(n.data(), n.data() + n.size(), index);
        if (n.empty() || res.ec != std::errc() || res.ptr != n.data() + n.size())
            return fail("icon:N needs an index, found '" + text + "'");
        t.kind = Target::Kind::Icon;
        t.index = index;
        return t;
    }
    static const std::map<std::string, Target::Kind> appTargets = {
        {"switcher:", Target::Kind::SwitcherIcon}, {"closebox:", Target::Kind::CloseBox}, {"home:", Target::Kind::HomeIcon},
    };
    for (const auto& [prefix, kind] : appTargets) {
        if (text.rfind(prefix, 0) != 0) continue;
        t.kind = kind;
        // Everything after the prefix is the identifier, unchecked beyond being non-empty.
        t.app = text.substr(prefix.size());
        if (t.app.empty()) return fail(prefix + "ID needs an app identifier");
        return t;
    }
    if (text.rfind("alert:", 0) == 0) {
        std::string rest = text.substr(6);
        if (rest.empty()) return fail("alert:TITLE needs a title");
        // The text splits at the first colon after "alert:". "alert:Delete:Cancel" gives title
        // Delete and button Cancel, and "alert:A:B:C" gives title A and button "B:C".
        auto colon = rest.find(':');
        t.kind = Target::Kind::Alert;
        t.title = rest.substr(0, colon);
        if (colon != std::string::npos) {
            t.button = rest.substr(colon + 1);
            if (t.button.empty()) return fail("alert:TITLE:BUTTON needs a button title");
        }
        return t;
    }
    static const std::map<std::string, Target::Kind> names = {
        {"date", Target::Kind::Date}, {"album", Target::Kind::Album}, {"torch", Target::Kind::Torch},
        {"rotation", Target::Kind::Rotation}, {"brightness", Target::Kind::Brightness},
        {"volume", Target::Kind::Volume}, {"pane", Target::Kind::Pane}, {"column", Target::Kind::Column},
    };
    // Names match whole and exactly; anything unmatched fails with the list of accepted forms.
    auto it = names.find(text);
    if (it == names.end())
        return fail("unknown target '" + text +
                    "' (expected X,Y, icon:N, date, album, torch, rotation, brightness, volume, pane, column, alert:TITLE, "
                    "switcher:ID, closebox:ID or home:ID)");
    t.kind = it->second;
    return t;
}

std::string withoutByteOrderMark(const std::string& text) {
    // Drops a UTF-8 byte order mark only at the very start of the text.
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
}

Scenario parseScenario(const std::string& text, const std::string& file) {
    Scenario s;
    s.file = file;
    std::istringstream in(withoutByteOrderMark(text));
    std::string line;
    // Line numbers start at 1, so 0 in firstAction and recordOpen means none seen yet.
    int number = 0;
    int firstAction = 0;
    int recordOpen = 0;
    // getline splits on '\n'; a '\r' left at the end is skipped by tokenize.
    while (std::getline(in, line)) {
        ++number;
        // Blank and comment-only lines give nothing and are skipped, but still count toward the
        // line numbers.
        std::optional<Command> parsed = parseCommand(line, file, number);
        if (!parsed) continue;
        Command& c = *parsed;
        try {
            if (isSetupCommand(c.kind)) {
                // The error names the first action's line so the writer sees where setup ended.
                if (firstAction)
                    throw LineError("setup command '" + commandName(c.kind) + "' after the first action (line " +
                                    std::to_string(firstAction) + "); setup comes before the device boots");
            } else if (!firstAction) {
                firstAction = number;
            }
            // Record and stop must alternate: a second record while one is open, or a stop with
            // none open, is refused.
            if (c.kind == CommandKind::Record) {
                if (recordOpen) throw LineError("already recording since line " + std::to_string(recordOpen));
                recordOpen = number;
            } else if (c.kind == CommandKind::Stop) {
                if (!recordOpen) throw LineError("'stop' without a 'record' before it");
                recordOpen = 0;
            }
            s.commands.push_back(std::move(c));
        } catch (const LineError& e) {
            // The order errors get the same file:line form as the errors from inside a line.
            throw ScenarioError(file, number, e.what());
        }
    }
    return s;
}

// Also usable on a single line; number is stored as the command's line and used in any error.
std::optional<Command> parseCommand(const std::string& line, const std::string& file, int number) {
    try {
        size_t commentAt = 0;
        auto tokens = tokenize(line, commentAt);
        if (tokens.empty()) return std::nullopt;
        Command c = parseLine(tokens);
        c.line = number;
        // Command::text is the command as written, without the comment or the surrounding
        // whitespace. For example, "  tap icon:2   # first" gives "tap icon:2".
        c.text = line.substr(0, commentAt);
        while (!c.text.empty() && (c.text.back() == ' ' || c.text.back() == '\t' || c.text.back() == '\r')) c.text.pop_back();
        while (!c.text.empty() && (c.text.front() == ' ' || c.text.front() == '\t')) c.text.erase(0, 1);
        return c;
    } catch (const LineError& e) {
        throw ScenarioError(file, number, e.what());
    }
}

std::string readScenarioText(const std::string& path) {
    // A scenario is text a person wrote; anything larger is not one (and a FIFO is not waited on).
    std::string why;
    // 16u << 20 caps the read at 16 MiB.
    auto bytes = platform::readRegularFile(path, 16u << 20, &why);
    if (!bytes) throw ScenarioError(path, 0, "cannot read the scenario file (" + why + ")");
    return std::string(bytes->begin(), bytes->end());
}

// The path given here is the file name shown in every error from parsing.
Scenario loadScenario(const std::string& path) { return parseScenario(readScenarioText(path), path); }

}  // namespace sim
