#pragma once
// Property lists: reading every format (XML, binary, and the old text format) into Foundation
// objects, and writing XML. The reader is the one place where bytes from outside the system become
// objects, so it is bounded: input of any size, depth or shape is either converted within the
// limits or refused with a message, never allowed to exhaust memory or the stack.

#include "runtime/Runtime.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace foundation {

struct PlistLimits {
    std::size_t maxBytes = 16u << 20;       // input size
    unsigned maxDepth = 256;                // nesting of containers
    uint64_t maxObjects = 1'000'000;        // objects after shared references are expanded
    // The XML parser underneath checks each new key against all earlier ones, so one huge
    // dictionary takes time quadratic in its keys (400,000 keys: about fifteen seconds).
    uint64_t maxXMLDictionaryKeys = 100'000;
};

enum class PlistFormat { None, XML, Binary, OpenStep };

// The root object, or null with `*error` (when given) saying what was wrong and where.
rt::Ref<rt::Object> readPropertyList(std::span<const uint8_t> bytes, std::string* error = nullptr,
                                     const PlistLimits& limits = {}, PlistFormat* format = nullptr);
rt::Ref<rt::Object> readPropertyList(std::string_view bytes, std::string* error = nullptr,
                                     const PlistLimits& limits = {}, PlistFormat* format = nullptr);
// Reads a host file; refuses a file over the size limit before reading it.
rt::Ref<rt::Object> readPropertyListFile(const std::filesystem::path& hostPath,
                                         std::string* error = nullptr, const PlistLimits& limits = {});

// The XML form of a property list built from NSDictionary, NSArray, NSString, NSNumber, NSData
// and NSDate. Empty with `*error` set when the graph holds anything else, or is too deep.
std::string toXML(const rt::Object* root, std::string* error = nullptr);
// The binary form, for tests and tools that need one.
std::string toBinary(const rt::Object* root, std::string* error = nullptr);

}  // namespace foundation
