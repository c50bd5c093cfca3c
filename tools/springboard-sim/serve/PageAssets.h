#pragma once
// The live page's files, built into the binary: the server answers only these names.

#include <string_view>
#include <vector>

namespace sim::serve {

struct PageAsset {
    std::string_view path;  // "/index.html"
    std::string_view contentType;
    std::string_view bytes;
};

const std::vector<PageAsset>& pageAssets();

}  // namespace sim::serve
