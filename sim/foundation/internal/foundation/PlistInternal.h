#pragma once
// Pieces of the property-list reader shared between its files.

#include "foundation/PropertyList.h"
#include "foundation/ValidUTF8.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace foundation::detail {

// Which reader takes these bytes: binary by its magic, XML by its first markup (after a byte-order
// mark and blank space), the old text format otherwise. Never None.
PlistFormat detectFormat(std::span<const uint8_t> bytes);

// Checks a binary property list's structure before anyone parses it: trailer, offset table, every
// reachable object's extent and references, dictionary keys being strings, and the size and depth
// of the object graph once shared references are expanded. Empty on success, else the reason.
std::string checkBinaryPlist(std::span<const uint8_t> bytes, const PlistLimits& limits);

// Checks an XML property list's nesting depth and element count by a scan that does not build
// anything. Empty on success, else the reason.
std::string checkXMLPlist(std::span<const uint8_t> bytes, const PlistLimits& limits);

// Parses the old text format into Foundation objects: dictionaries, arrays, strings and data.
rt::Ref<rt::Object> parseOpenStep(std::span<const uint8_t> bytes, const PlistLimits& limits,
                                  std::string* error);

}  // namespace foundation::detail
