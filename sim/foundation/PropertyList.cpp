#include "foundation/PropertyList.h"

namespace foundation {
rt::Ref<rt::Object> readPropertyList(std::span<const uint8_t>, std::string* error, const PlistLimits&, PlistFormat*) {
    if (error) *error = "property lists are not readable yet";
    return nullptr;
}
rt::Ref<rt::Object> readPropertyList(std::string_view bytes, std::string* error, const PlistLimits& limits, PlistFormat* format) {
    return readPropertyList(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error, limits, format);
}
rt::Ref<rt::Object> readPropertyListFile(const std::filesystem::path&, std::string* error, const PlistLimits&) {
    if (error) *error = "property lists are not readable yet";
    return nullptr;
}
std::string toXML(const rt::Object*, std::string*) { return {}; }
std::string toBinary(const rt::Object*, std::string*) { return {}; }
bool writeFileAtomically(const std::filesystem::path&, std::string_view, std::string*, unsigned) { return false; }
bool writeFileInPlace(const std::filesystem::path&, std::string_view, std::string*, unsigned) { return false; }
}  // namespace foundation
