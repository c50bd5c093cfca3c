#pragma once
// SpringBoard's wall clock: a fixed date at boot plus the virtual clock, so a screenshot is the
// same on every run.

#include <string>

namespace sb {

// "10:00" (12-hour, no leading zero).
std::string wallClockTimeText();
// "Tuesday, May 14".
std::string wallClockDateText();

}  // namespace sb
