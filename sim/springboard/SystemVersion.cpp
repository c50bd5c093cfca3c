/*
 * Maps a system version string to one of three eras, names each era, and lists the class names to
 * register for an era, where only the switcher's volume slider class differs.
 */
#include "springboard/SystemVersion.h"

#include <cctype>

namespace sb {

Era eraForVersion(std::string_view version) {
    // Only the major number decides; the system's own finer classification is its business.
    size_t digits = 0;
    while (digits < version.size() && std::isdigit(static_cast<unsigned char>(version[digits]))) ++digits;
    // No leading digits or more than three fall back to the newest era; three digits at most keeps
    // stoi within int.
    if (digits == 0 || digits > 3) return Era::Six;
    // The major number must end the string or meet a dot: "5.1" is Five, "5b" is Six.
    if (digits < version.size() && version[digits] != '.') return Era::Six;
    int major = std::stoi(std::string(version.substr(0, digits)));
    // "3.0" and "4.3" are both Four; "10.0" is Six.
    if (major <= 4) return Era::Four;
    if (major == 5) return Era::Five;
    return Era::Six;
}

const char* eraName(Era era) {
    switch (era) {
        case Era::Four: return "iOS 4";
        case Era::Five: return "iOS 5";
        case Era::Six: return "iOS 6";
    }
    return "?";
}

std::vector<std::string> classNamesFor(Era era) {
    std::vector<std::string> names = {
        "SpringBoard",           "SBApplication",          "SBIcon",
        "SBApplicationIcon",     "SBIconView",             "SBIconViewMap",
        "SBAppSwitcherBarView",  "SBAppSwitcherController", "SBUIController",  "SBIconController",
        "SBAwayController",      "SBMediaController",      "SBBrightnessController",
        "SBOrientationLockManager", "SBAwayDateView",      "SBAwayMediaControlsView",
    };
    // The Four era gets neither slider name.
    if (era == Era::Six) names.push_back("SBAppSwitcherVolumeSlider");
    if (era == Era::Five) names.push_back("SBSwitcherVolumeSlider");
    return names;
}

}  // namespace sb
