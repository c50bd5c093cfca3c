// Feeds arbitrary bytes to one of the property-list readers, chosen when the target is built
// (FUZZ_PLIST_FORMAT). Inputs that another reader would take are refused, so each target's corpus
// stays its own format. Whatever a reader accepts must survive being written back, as XML and as
// binary, and read again.

#include "foundation/Foundation.h"
#include "foundation/PlistInternal.h"
#include "foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    if (size && foundation::detail::detectFormat(bytes) != foundation::PlistFormat::FUZZ_PLIST_FORMAT) return -1;
    // Small caps keep each run fast; the checks are the same at any size.
    foundation::PlistLimits limits;
    limits.maxBytes = 1 << 20;
    limits.maxObjects = 100'000;
    std::string error;
    rt::Ref<rt::Object> root = foundation::readPropertyList(bytes, &error, limits);
    if (!root) {
        if (error.empty()) __builtin_trap();  // every refusal says why
        return 0;
    }
    for (auto write : {&foundation::toXML, &foundation::toBinary}) {
        std::string written = write(root.get(), &error);
        if (written.empty()) continue;  // a graph the writers refuse (too deep) says so in `error`
        rt::Ref<rt::Object> again = foundation::readPropertyList(written, &error);
        if (!again) {  // what the writers produce, the reader takes
            std::fprintf(stderr, "written back, then refused: %s\n", error.c_str());
            __builtin_trap();
        }
    }
    (void)foundation::describe(root.get());
    return 0;
}
