/*
 * Holds the fixed table of device profiles, parses and orders dotted system versions, and finds a
 * profile by a loosely matched name. ran() parses the asked version with versionNumbers and checks
 * it against the profile's first version, then against its last version cut to as many parts as
 * that last version has. findProfile canonicalises the query and each table name and scans the
 * table in order. profileNamed wraps findProfile and, on a miss, throws an error listing every
 * table name.
 */
#include "device/DeviceProfile.h"

#include <algorithm>
#include <cctype>

namespace device {

namespace {

constexpr CGSize kPhoneScreen{320, 480};
constexpr CGSize kTallPhoneScreen{320, 568};
constexpr CGSize kPadScreen{768, 1024};
constexpr CGSize kPhoneIconView{60, 62};
constexpr CGSize kPadIconView{74, 76};

// Lower case, with every run of separators (space, hyphen, underscore, parentheses) reduced to one
// space and none at either end.
std::string canonical(std::string_view name) {
    std::string out;
    bool pendingSpace = false;
    for (char ch : name) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (std::isspace(c) || c == '-' || c == '_' || c == '(' || c == ')') {
            // A separator only arms a space once something has been written, so leading separators
            // vanish, and trailing ones leave the flag set with nothing after it to emit it:
            // "(iPod)-touch_" gives "ipod touch".
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out.push_back(' ');
        pendingSpace = false;
        out.push_back(static_cast<char>(std::tolower(c)));
    }
    return out;
}

}  // namespace

const std::vector<DeviceProfile>& profiles() {
    // Built once, on the first call, and never changed afterwards, so the pointers and references
    // findProfile and profileNamed hand out stay valid for the rest of the program.
    static const std::vector<DeviceProfile> all = {
        {"iPhone 3GS", "iPhone", kPhoneScreen, 1, kPhoneIconView, true, false, "3.0", "6.1"},
        {"iPhone 4", "iPhone", kPhoneScreen, 2, kPhoneIconView, true, true, "4.0", "7"},
        {"iPhone 4S", "iPhone", kPhoneScreen, 2, kPhoneIconView, true, true, "5.0", ""},
        {"iPhone 5", "iPhone", kTallPhoneScreen, 2, kPhoneIconView, true, true, "6.0", ""},
        {"iPod touch (4th generation)", "iPod touch", kPhoneScreen, 2, kPhoneIconView, true, false, "4.1", "6.1"},
        {"iPod touch (5th generation)", "iPod touch", kTallPhoneScreen, 2, kPhoneIconView, true, true, "6.0", ""},
        {"iPad 2", "iPad", kPadScreen, 1, kPadIconView, true, false, "4.3", ""},
        {"iPad (3rd generation)", "iPad", kPadScreen, 2, kPadIconView, true, false, "5.1", ""},
        {"iPad mini", "iPad", kPadScreen, 1, kPadIconView, true, false, "6.0", ""},
    };
    return all;
}

std::optional<std::vector<int>> versionNumbers(std::string_view text) {
    std::vector<int> parts;
    size_t i = 0;
    while (true) {
        size_t start = i;
        long value = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            value = value * 10 + (text[i] - '0');
            // Checked after every digit, so a long run of digits cannot overflow `long`; a part
            // such as "10000" rejects the whole text.
            if (value > 9999) return std::nullopt;
            ++i;
        }
        // An empty part rejects everything: empty text, a leading dot, "6..1" and "6." all give
        // nothing.
        if (i == start) return std::nullopt;
        parts.push_back(static_cast<int>(value));
        if (i == text.size()) return parts;
        if (text[i] != '.') return std::nullopt;
        ++i;
    }
}

int compareVersions(const std::vector<int>& a, const std::vector<int>& b) {
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Missing parts read as 0. For {6} against {6,0,1}, i=0 and i=1 match, and at i=2 0 < 1
        // gives -1.
        int x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool DeviceProfile::ran(std::string_view systemVersion) const {
    std::optional<std::vector<int>> v = versionNumbers(systemVersion);
    if (!v || compareVersions(*v, *versionNumbers(firstVersion)) < 0) return false;
    if (lastVersion.empty()) return true;
    // The last version names a line of releases: only as many parts as it has are compared.
    std::vector<int> last = *versionNumbers(lastVersion);
    // With last "6.1" ({6,1}): "6.1.3" is cut to {6,1}, which is equal, so true; "6.2" gives
    // {6,2}, which is greater, so false; "6" stays {6}, which is less, so true.
    std::vector<int> head(v->begin(), v->begin() + std::min(v->size(), last.size()));
    return compareVersions(head, last) <= 0;
}

std::string DeviceProfile::versionRange() const {
    // Example: first "4.0", last "7" gives "4.0-7.x"; an empty last gives "5.0+".
    return lastVersion.empty() ? firstVersion + "+" : firstVersion + "-" + lastVersion + ".x";
}

const DeviceProfile* findProfile(std::string_view name) {
    const std::string wanted = canonical(name);
    // A name made only of separators canonicalises to empty and is refused before the scan.
    if (wanted.empty()) return nullptr;
    for (const DeviceProfile& p : profiles()) {
        // The first table entry whose canonical name matches is returned, as a pointer into the
        // static table.
        if (canonical(p.name) == wanted) return &p;
    }
    return nullptr;
}

const DeviceProfile& profileNamed(std::string_view name) {
    if (const DeviceProfile* p = findProfile(name)) return *p;
    std::string known;
    for (const DeviceProfile& p : profiles()) {
        if (!known.empty()) known += ", ";
        known += "\"" + p.name + "\"";
    }
    // Known names are listed quoted, comma-separated, in table order.
    throw Error("unknown device profile \"" + std::string(name) + "\"; known profiles: " + known);
}

}  // namespace device
