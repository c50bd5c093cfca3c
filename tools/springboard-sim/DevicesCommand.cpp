// `springboard-sim devices [--json]`: the device profiles, as a table or as JSON, with the system
// versions each one ran.

#include "Commands.h"
#include "JsonText.h"

#include "device/DeviceProfile.h"

#include <iomanip>
#include <iostream>

namespace sim {

int devicesCommand(bool asJson, std::ostream& out) {
    if (asJson) {
        // In JSON mode there is one object per profile, in the order profiles() gives them, with
        // each size written as a two-element array.
        Json list = Json::array();
        for (const auto& d : device::profiles()) {
            Json e = Json::object();
            e["name"] = d.name;
            e["model"] = d.model;
            e["screen"] = Json::array({d.screenSize.width, d.screenSize.height});
            e["scale"] = d.scale;
            e["iconViewSize"] = Json::array({d.iconViewSize.width, d.iconViewSize.height});
            e["camera"] = d.hasCamera;
            e["torch"] = d.hasTorch;
            e["firstVersion"] = d.firstVersion;
            // An empty lastVersion is written as JSON null rather than as an empty string.
            if (d.lastVersion.empty()) e["lastVersion"] = nullptr;
            else e["lastVersion"] = d.lastVersion;
            list.push_back(std::move(e));
        }
        out << json::write(list) << '\n';
        return 0;
    }
    // Sizes print as WIDTHxHEIGHT through formatNumber, so whole numbers carry no decimals, for
    // example 320x480.
    auto size = [](CGSize s) { return json::formatNumber(s.width) + "x" + json::formatNumber(s.height); };
    // setw pads each cell and never truncates it, so a value wider than its column pushes the
    // following columns to the right.
    out << std::left << std::setw(30) << "NAME" << std::setw(12) << "MODEL" << std::setw(12) << "SCREEN"
        << std::setw(7) << "SCALE" << std::setw(8) << "ICON" << std::setw(7) << "TORCH" << "IOS\n";
    for (const auto& d : device::profiles()) {
        out << std::left << std::setw(30) << d.name << std::setw(12) << d.model << std::setw(12) << size(d.screenSize)
            << std::setw(7) << json::formatNumber(d.scale) << std::setw(8) << size(d.iconViewSize)
            << std::setw(7) << (d.hasTorch ? "yes" : "no") << d.versionRange() << '\n';
    }
    return 0;
}

}  // namespace sim
