#include "platform/FileSystem.h"

#include <string>
#include <vector>

namespace platform {

namespace {
std::filesystem::path& root() {
    static auto* r = new std::filesystem::path("/");
    return *r;
}
}  // namespace

void setDeviceRoot(std::filesystem::path r) { root() = std::move(r); }

const std::filesystem::path& deviceRoot() { return root(); }

std::filesystem::path hostPath(std::string_view devicePath) {
    // Joined as one string: appending to a path part by part builds a path object for each part,
    // and pictures are resolved by path at every opening of the launcher panel.
    std::vector<std::string_view> parts;
    for (size_t start = 0; start <= devicePath.size();) {
        size_t end = devicePath.find('/', start);
        if (end == std::string_view::npos) end = devicePath.size();
        std::string_view part = devicePath.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    // As the path's own append: a separator unless the root is empty or already ends in one.
    std::string out = root().string();
    for (std::string_view p : parts) {
        if (!out.empty() && out.back() != '/') out += '/';
        out += p;
    }
    return std::filesystem::path(std::move(out));
}

}  // namespace platform
