#include "platform/FileSystem.h"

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
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char ch : devicePath) {
        if (ch == '/') flush();
        else part += ch;
    }
    flush();
    std::filesystem::path out = root();
    for (const auto& p : parts) out /= p;
    return out;
}

}  // namespace platform
