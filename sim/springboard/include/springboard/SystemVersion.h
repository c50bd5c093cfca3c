#pragma once
// Which SpringBoard a system version string gets. The classes and methods differ between the
// iOS 5 and the iOS 6 SpringBoard; versions the simulator has no SpringBoard of are mapped to the
// nearest one: 4.x gets the iOS 5 SpringBoard (without a switcher volume slider), 6.1 and later
// and anything unparsable (including "") get the iOS 6 SpringBoard. A bare "5" is iOS 5.

#include <string>
#include <string_view>
#include <vector>

namespace sb {

enum class Era { Four, Five, Six };

Era eraForVersion(std::string_view systemVersion);
const char* eraName(Era era);

// The SpringBoard classes registered for an era, in registration order.
std::vector<std::string> classNamesFor(Era era);

}  // namespace sb
