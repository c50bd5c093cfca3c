/*
 * Reads a scenario's `# matrix:` header into a MatrixFilter and decides which device and system
 * version pairs that filter admits. `findMatrixHeader` scans the text for the header, making sure
 * it comes before any command and appears once, and gives its words to `parseMatrixWords`. That
 * sorts each word into a version bound (a word beginning "ios" followed by a non-alphanumeric) or
 * a device word, which `devicesNamed` resolves through the group table or a profile name. Kept
 * devices are collected in the profiles' own order, and `admits` then checks a device against that
 * list and a system version against every bound.
 */
#include "MatrixFilter.h"

#include "Scenario.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <sstream>

namespace sim {

namespace {

// A device group word and the test that picks its profiles out of `device::profiles()`.
struct Group {
    std::string name;
    std::function<bool(const device::DeviceProfile&)> takes;
};

// A function-local static, built on the first call and shared by `deviceGroupNames` and
// `devicesNamed`.
const std::vector<Group>& groups() {
    static const std::vector<Group> all = {
        {"all", [](const device::DeviceProfile&) { return true; }},
        {"phones", [](const device::DeviceProfile& d) { return d.model == "iPhone"; }},
        {"pods", [](const device::DeviceProfile& d) { return d.model == "iPod touch"; }},
        {"pads", [](const device::DeviceProfile& d) { return d.isPad(); }},
        // The 4-inch screen: one more row of icons and a taller panel.
        {"tall", [](const device::DeviceProfile& d) { return !d.isPad() && d.screenSize.height > 480; }},
        {"short", [](const device::DeviceProfile& d) { return !d.isPad() && d.screenSize.height == 480; }},
        {"retina", [](const device::DeviceProfile& d) { return d.scale > 1; }},
        {"torch", [](const device::DeviceProfile& d) { return d.hasTorch; }},
    };
    return all;
}

// Lowercases byte by byte through unsigned char, so bytes above 0x7f never reach `tolower` as
// negative values.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The list of accepted words for an "unknown device or group" message: every group name, then a
// note on device names.
std::string knownWords() {
    std::string known;
    for (const std::string& g : deviceGroupNames()) known += (known.empty() ? "" : ", ") + g;
    return known + ", or a device name with hyphens for spaces (iphone-4s, ipad-mini; see `springboard-sim devices`)";
}

VersionBound parseBound(const std::string& word, const std::string& file, int line) {
    // The longest operator first, so ">=" is not read as ">" before "=6.0".
    static const std::vector<std::pair<std::string, VersionBound::Op>> ops = {
        {">=", VersionBound::Op::GreaterEqual}, {"<=", VersionBound::Op::LessEqual},
        {"!=", VersionBound::Op::NotEqual},     {"==", VersionBound::Op::Equal},
        {">", VersionBound::Op::Greater},       {"<", VersionBound::Op::Less},
        {"=", VersionBound::Op::Equal},
    };
    // The caller has checked the word starts with "ios" in any case, so this keeps the comparison
    // and version: "ios>=6.0" leaves ">=6.0".
    std::string_view rest = std::string_view(word).substr(3);
    // The first spelling that prefixes `rest` wins; with ">=" listed before ">", ">=6.0" takes
    // GreaterEqual and leaves "6.0" as the version.
    for (const auto& [spelling, op] : ops) {
        if (rest.substr(0, spelling.size()) != spelling) continue;
        std::string_view number = rest.substr(spelling.size());
        std::optional<std::vector<int>> v = device::versionNumbers(number);
        if (!v)
            throw ScenarioError(file, line,
                                "matrix: '" + word + "' needs a system version after '" + spelling +
                                    "', like ios" + spelling + "6.0");
        // The bound keeps the whole word, "ios" included, as its spelling.
        return VersionBound{op, *v, word};
    }
    throw ScenarioError(file, line,
                        "matrix: '" + word + "' needs a comparison (=, !=, <, <=, >, >=) and a version, like ios>=6.0");
}

}  // namespace

bool VersionBound::holds(const std::vector<int>& v) const {
    // Equal and NotEqual look at the system version only as far as the bound is written: bound 5.1
    // against system 5.1.1 takes [5,1] and matches; bound 5.1 against system 5 pads to [5,0] and
    // does not.
    if (op == Op::Equal || op == Op::NotEqual) {
        // As far as the bound is written, a missing part of the version counting as 0.
        std::vector<int> head(version.size(), 0);
        std::copy_n(v.begin(), std::min(v.size(), version.size()), head.begin());
        return (op == Op::Equal) == (head == version);
    }
    // The ordering operators use the sign of `compareVersions` against zero.
    int c = device::compareVersions(v, version);
    switch (op) {
    case Op::Less: return c < 0;
    case Op::LessEqual: return c <= 0;
    case Op::Greater: return c > 0;
    // GreaterEqual is the only operator left to reach this branch.
    default: return c >= 0;
    }
}

bool MatrixFilter::admits(const device::DeviceProfile& d, std::string_view systemVersion) const {
    // An empty device list admits every device; otherwise the device must be one of the listed
    // profiles, compared by address.
    if (!devices.empty() && std::find(devices.begin(), devices.end(), &d) == devices.end()) return false;
    std::optional<std::vector<int>> v = device::versionNumbers(systemVersion);
    // A system version that does not parse as numbers passes only when the filter has no version
    // bounds.
    if (!v) return versions.empty();
    for (const VersionBound& b : versions)
        if (!b.holds(*v)) return false;
    return true;
}

const std::vector<std::string>& deviceGroupNames() {
    // Built once from the group table, in its order, on the first call.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Group& g : groups()) n.push_back(g.name);
        return n;
    }();
    return names;
}

std::vector<const device::DeviceProfile*> devicesNamed(std::string_view word) {
    std::vector<const device::DeviceProfile*> found;
    const std::string w = lower(word);
    for (const Group& g : groups()) {
        // Group names are compared against the lowercased word, and a word that names a group
        // never falls through to a profile name.
        if (g.name != w) continue;
        for (const device::DeviceProfile& d : device::profiles())
            if (g.takes(d)) found.push_back(&d);
        return found;
    }
    // The profile lookup gets the word as written, not lowercased.
    if (const device::DeviceProfile* d = device::findProfile(word)) found.push_back(d);
    return found;
}

MatrixFilter parseMatrixWords(std::string_view text, const std::string& file, int line) {
    MatrixFilter filter;
    filter.line = line;
    std::vector<const device::DeviceProfile*> taken, dropped;
    bool named = false;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) {
        // Matches "ios" in any case followed by a non-alphanumeric, so "iOS>=6" is a bound; a word
        // like "iosx" goes on to the device lookup instead.
        if (lower(word).rfind("ios", 0) == 0 && word.size() > 3 && !std::isalnum(static_cast<unsigned char>(word[3]))) {
            filter.versions.push_back(parseBound(word, file, line));
            continue;
        }
        // A leading '!' makes the rest of the word a device or group to remove.
        bool drop = word[0] == '!';
        std::string_view name = std::string_view(word).substr(drop ? 1 : 0);
        std::vector<const device::DeviceProfile*> these = devicesNamed(name);
        if (these.empty())
            throw ScenarioError(file, line, "matrix: unknown device or group '" + std::string(name) + "'; use " + knownWords());
        (drop ? dropped : taken).insert((drop ? dropped : taken).end(), these.begin(), these.end());
        // `named` records whether any word adds devices; words that only remove leave it false.
        named = named || !drop;
    }
    // A header with no device word, no '!' word and no version is an error; one with only '!'
    // words is accepted.
    if (!named && filter.versions.empty() && dropped.empty())
        throw ScenarioError(file, line, "matrix: the header names no device, group or version, like '# matrix: pads ios>=6.0'");
    for (const device::DeviceProfile& d : device::profiles()) {
        // With no adding word every profile starts in; otherwise only those some word named.
        // Dropped profiles are then removed.
        bool in = !named || std::find(taken.begin(), taken.end(), &d) != taken.end();
        if (in && std::find(dropped.begin(), dropped.end(), &d) == dropped.end()) filter.devices.push_back(&d);
    }
    if (filter.devices.empty()) throw ScenarioError(file, line, "matrix: the header leaves no device");
    // A header that keeps every profile is stored as an empty list, which `admits` reads as all
    // devices.
    if (filter.devices.size() == device::profiles().size()) filter.devices.clear();
    return filter;
}

MatrixFilter findMatrixHeader(const std::string& text, const std::string& file) {
    MatrixFilter filter;
    bool commandSeen = false;
    // The byte order mark is removed first, so a header on the first line still starts with '#'.
    std::istringstream in(withoutByteOrderMark(text));
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Blank and whitespace-only lines count neither as commands nor as headers.
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos) continue;
        if (line[start] != '#') {
            commandSeen = true;
            continue;
        }
        size_t word = line.find_first_not_of(" \t", start + 1);
        // Only a comment whose first word is exactly "matrix:" is a header; other comments are
        // skipped, even after commands.
        if (word == std::string::npos || line.compare(word, 7, "matrix:") != 0) continue;
        if (commandSeen)
            throw ScenarioError(file, number, "matrix: the header belongs before the first command");
        // `filter.line` becomes the header's line number, 1 or more, once a header is parsed, so a
        // nonzero value means one was already seen.
        if (filter.line)
            throw ScenarioError(file, number,
                                "matrix: a second header (the first is on line " + std::to_string(filter.line) + ")");
        std::string words = line.substr(word + 7);
        // getline leaves the '\r' of a CRLF line on the words; it is removed before they are
        // parsed.
        if (!words.empty() && words.back() == '\r') words.pop_back();
        filter = parseMatrixWords(words, file, number);
    }
    return filter;
}

}  // namespace sim
