#include "springboard/WallClock.h"

#include "platform/Clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace sb {

namespace {

// The wall clock's reading at boot: Tuesday 14 May 2013, 10:00, UTC.
constexpr std::time_t kBootWallClock = 1368525600;

std::tm wallClockNow() {
    std::time_t t = kBootWallClock + static_cast<std::time_t>(std::floor(platform::now()));
    std::tm parts{};
    gmtime_r(&t, &parts);
    return parts;
}

}  // namespace

std::string wallClockTimeText() {
    std::tm now = wallClockNow();
    int hour = now.tm_hour % 12;
    if (hour == 0) hour = 12;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d:%02d", hour, now.tm_min);
    return buffer;
}

std::string wallClockDateText() {
    std::tm now = wallClockNow();
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%A, %B %e", &now);
    std::string text = buffer;
    // %e pads single-digit days with a space.
    if (auto pos = text.find("  "); pos != std::string::npos) text.erase(pos, 1);
    return text;
}

}  // namespace sb
