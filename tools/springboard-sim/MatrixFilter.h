#pragma once
// Which devices and system versions a scenario is played on by `springboard-sim test`.
//
// A scenario restricts the matrix with one header comment before its first command:
//
//     # matrix: pads ios>=6.0
//     # matrix: phones pods !iphone-3gs ios<6
//
// Device words are groups (`all`, `phones`, `pods`, `pads`, `tall`, `short`, `retina`, `torch`) or
// profile names written with hyphens for spaces (`iphone-4s`, `ipad-mini`); the devices kept are
// those any word names, minus those a `!word` names, and every device when only `!` words or none
// are given. Version words compare the system version: `ios>=6.0`, `ios<6`, `ios=5.1` (`=` and
// `!=` compare as far as the written version goes, so `ios=5` is every 5.x and `ios=5.1` takes
// 5.1.1; the others compare numerically, a missing part counting as 0); every one must hold.
// `--devices` takes the same device words, without `!`, joined by commas.

#include "device/DeviceProfile.h"

#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct VersionBound {
    enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
    Op op = Op::Equal;
    std::vector<int> version;
    std::string spelling;  // as written

    bool holds(const std::vector<int>& systemVersion) const;
};

struct MatrixFilter {
    int line = 0;  // of the header; 0: the scenario has none and runs on the whole matrix
    std::vector<const device::DeviceProfile*> devices;  // empty: all
    std::vector<VersionBound> versions;

    bool admits(const device::DeviceProfile& device, std::string_view systemVersion) const;
};

// The profiles a device word names (`phones`, `iphone-4s`, ...), in the profiles' own order;
// empty when the word names nothing known.
std::vector<const device::DeviceProfile*> devicesNamed(std::string_view word);
// The device words that are groups, for messages and help.
const std::vector<std::string>& deviceGroupNames();

// The words of a header after "matrix:", numbered `line` of `file` for messages. Throws
// ScenarioError "FILE:LINE: message" for an unknown word, a bad comparison or an empty header.
MatrixFilter parseMatrixWords(std::string_view words, const std::string& file, int line);
// Finds the header in a scenario's text. A second header, or one after the first command, is an
// error: it would otherwise be silently ignored.
MatrixFilter findMatrixHeader(const std::string& text, const std::string& file);

}  // namespace sim
