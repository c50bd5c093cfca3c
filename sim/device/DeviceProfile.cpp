#include "device/DeviceProfile.h"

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
    static const std::vector<DeviceProfile> all = {
        {"iPhone 3GS", "iPhone", kPhoneScreen, 1, kPhoneIconView, true, false},
        {"iPhone 4", "iPhone", kPhoneScreen, 2, kPhoneIconView, true, true},
        {"iPhone 4S", "iPhone", kPhoneScreen, 2, kPhoneIconView, true, true},
        {"iPhone 5", "iPhone", kTallPhoneScreen, 2, kPhoneIconView, true, true},
        {"iPod touch (4th generation)", "iPod touch", kPhoneScreen, 2, kPhoneIconView, true, false},
        {"iPod touch (5th generation)", "iPod touch", kTallPhoneScreen, 2, kPhoneIconView, true, true},
        {"iPad 2", "iPad", kPadScreen, 1, kPadIconView, true, false},
        {"iPad (3rd generation)", "iPad", kPadScreen, 2, kPadIconView, true, false},
        {"iPad mini", "iPad", kPadScreen, 1, kPadIconView, true, false},
    };
    return all;
}

const DeviceProfile* findProfile(std::string_view name) {
    const std::string wanted = canonical(name);
    if (wanted.empty()) return nullptr;
    for (const DeviceProfile& p : profiles()) {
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
    throw Error("unknown device profile \"" + std::string(name) + "\"; known profiles: " + known);
}

}  // namespace device
