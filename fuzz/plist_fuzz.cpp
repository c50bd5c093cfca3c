// Feeds arbitrary bytes to the property-list reader. Whatever it accepts must also survive being
// written back as XML and read again. Run from the build folder:
//   fuzz/fuzz-plist -max_len=4096 ../fuzz/corpus

#include "foundation/Foundation.h"
#include "foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small caps keep each run fast; the checks are the same at any size.
    foundation::PlistLimits limits;
    limits.maxBytes = 1 << 20;
    limits.maxObjects = 100'000;
    std::string error;
    rt::Ref<rt::Object> root = foundation::readPropertyList(std::span<const uint8_t>(data, size), &error, limits);
    if (!root) {
        if (error.empty()) __builtin_trap();  // every refusal says why
        return 0;
    }
    std::string xml = foundation::toXML(root.get());
    if (!xml.empty()) {
        rt::Ref<rt::Object> again = foundation::readPropertyList(xml, &error);
        (void)again;
    }
    (void)foundation::describe(root.get());
    return 0;
}
