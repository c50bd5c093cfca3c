#pragma once
// The launcher panel's fixed geometry: the column's page arithmetic, the resting frames of the
// controls and the distances they travel. Everything here is pure, so the opening, the closing and
// the closing of apps all place an icon with the same numbers.
//
// Page sizes are 32-bit integers truncated toward zero; spacing and slot offsets are single
// precision. Changing a conversion moves icons by a point on some screens, so each one is spelled
// out.

#include "coregraphics/CGGeometry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace panel {

// Truncation toward zero into a signed 32-bit integer. Out-of-range values saturate and NaN reads
// as 0: a converted float outside the range is undefined behaviour, and a corrupt frame must not
// become one.
inline int32_t truncToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Icons that fit on one page of a screen H high: (⌊H⌋ − 10) / (⌊h⌋ + 10).
//
// An icon taller than H − 20 gives 0 here. Callers must never divide by the result; see
// `effectivePerPage`. A divisor of 0 (an icon height of −10) and a negative quotient (a screen less
// than 10 points high) also give 0 instead of a trap or a count near four billion.
inline uint32_t iconsPerPage(CGFloat screenHeight, int32_t iconHeight) {
    int64_t numerator = static_cast<int64_t>(truncToInt32(screenHeight)) - 10;
    int64_t divisor = static_cast<int64_t>(iconHeight) + 10;
    if (divisor == 0) return 0;
    int64_t quotient = numerator / divisor;
    if (quotient < 0) return 0;
    if (quotient > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(quotient);
}

// The page size that slot arithmetic divides by. With no icon fitting a page (perPage 0) every icon
// gets a page of its own, as with one icon per page, so nothing divides by zero and the icons can
// still be reached by paging.
inline uint32_t effectivePerPage(uint32_t perPage) { return perPage == 0 ? 1 : perPage; }

// floor(((H − 20) − h × P) / (P − 1)) in single precision, held as a 32-bit whole number.
//
// With one icon per page the divisor is 0 and every slot is in row 0, where the spacing multiplies
// nothing: it is taken as 0 rather than letting ±infinity reach an integer conversion. With P = 0
// the unsigned P − 1 is huge and the quotient rounds to 0 (or −1 for a screen under 20 points).
inline int32_t rowSpacing(CGFloat screenHeight, CGFloat iconHeight, uint32_t perPage) {
    if (perPage == 1) return 0;
    float numerator = (static_cast<float>(screenHeight) - 20.0f) -
                      static_cast<float>(iconHeight) * static_cast<float>(perPage);
    float divisor = static_cast<float>(static_cast<uint32_t>(perPage - 1u));
    return truncToInt32(std::floor(numerator / divisor));
}

// ceil(n / P) in single precision. With P = 0 each icon has a page of its own (`effectivePerPage`).
inline int32_t pageCount(size_t count, uint32_t perPage) {
    float n = static_cast<float>(count);
    float p = static_cast<float>(effectivePerPage(perPage));
    return truncToInt32(std::ceil(n / p));
}

inline CGFloat columnWidth(CGFloat referenceWidth) {
    return static_cast<CGFloat>(static_cast<float>(referenceWidth) + 20.0f);
}

// The column lies flush with the right edge of the screen, one screen high.
inline CGRect columnFrame(CGFloat screenWidth, CGFloat screenHeight, CGFloat referenceWidth) {
    return CGRectMake(screenWidth - referenceWidth - 20, 0, columnWidth(referenceWidth), screenHeight);
}

inline CGSize columnContentSize(CGFloat referenceWidth, CGFloat screenHeight, int32_t pages) {
    return CGSizeMake(columnWidth(referenceWidth),
                      static_cast<CGFloat>(static_cast<float>(screenHeight) * static_cast<float>(pages)));
}

// The vertical place of slot i: ((hv + spacing) × row + 10) + H × page, in single precision and
// added in that order; hv is the height of the view that occupies the slot.
inline CGFloat slotOffsetY(size_t slot, CGFloat viewHeight, int32_t spacing, uint32_t perPage,
                           CGFloat screenHeight) {
    uint32_t p = effectivePerPage(perPage);
    uint32_t i = static_cast<uint32_t>(slot);
    float row = static_cast<float>(i % p);
    float page = static_cast<float>(i / p);
    float pitch = static_cast<float>(viewHeight) + static_cast<float>(spacing);
    float y = (pitch * row + 10.0f) + static_cast<float>(screenHeight) * page;
    return static_cast<CGFloat>(y);
}

// Whether an icon translated to `ty` lies on the page the column shows: both sides of the lower
// bound truncated to integers, the upper bound in single precision; both strict.
inline bool onShowingPage(CGFloat ty, CGFloat offsetY, CGFloat frameHeight) {
    int32_t t = truncToInt32(ty);
    int32_t o = truncToInt32(offsetY);
    if (!(t > o)) return false;
    return static_cast<float>(t) < static_cast<float>(o) + static_cast<float>(frameHeight);
}

// Stagger between the icons of one page, in seconds.
inline constexpr double kIconStagger = 0.112;
inline constexpr double kMainDuration = 0.5;
inline constexpr double kIconDuration = 0.375;
inline constexpr double kKillDuration = 0.5;
// From this many sliding icons on, the last icon's slide-out ends after the main animation and
// so carries the teardown.
inline constexpr size_t kLateTeardownIcons = 4;

inline double staggerDelay(size_t k) { return static_cast<double>(k) * kIconStagger; }

// The distance each control travels into view; the closing uses the opposite sign.
struct ControlTravel {
    CGPoint volumeSlider, brightnessSlider, volumeImage, brightnessImage, dateView, controlsPane;
};

inline ControlTravel controlTravel(bool pad) {
    // The sliders grow 100 points to the left on a pad, so they and their pictures travel 100 further.
    CGFloat extra = pad ? 100 : 0;
    return ControlTravel{{245 + extra, 0}, {238 + extra, 0}, {240 + extra, 0},
                         {240 + extra, 0}, {0, 100},         {220, 0}};
}

// Resting frames of the controls, off screen, for a screen H high.
inline constexpr CGRect kControlsPaneFrame{{-220, 100}, {220, 380}};
inline constexpr CGSize kControlsPaneContent{440, 380};
inline CGRect volumeSliderFrame(CGFloat h) { return CGRectMake(-245, h - 90, 225, 23); }
inline CGRect brightnessSliderFrame(CGFloat h, bool firstRelease) {
    return firstRelease ? CGRectMake(-231, h - 60, 211, 23) : CGRectMake(-234, h - 60, 217, 23);
}
inline CGRect volumeImageFrame(CGFloat h) { return CGRectMake(-20, h - 88, 20, 20); }
inline CGRect brightnessImageFrame(CGFloat h) { return CGRectMake(-20, h - 58, 20, 20); }
inline constexpr CGRect kDateViewFrame{{20, -100}, {200, 100}};
inline constexpr CGRect kAlbumViewFrame{{20, 0}, {200, 200}};
inline constexpr CGRect kTitleLabelFrame{{20, 205}, {200, 20}};
inline constexpr CGRect kMediaControlsFrame{{-41, 220}, {320, 50}};
inline constexpr CGRect kMediaControlsLaterFrame{{-3, 180}, {250, 50}};
inline constexpr CGRect kFlashButtonFrame{{365, 0}, {75, 75}};
inline constexpr CGRect kLockButtonFrame{{250, 0}, {75, 75}};

inline constexpr double kWindowLevel = 9999.0;
inline constexpr float kDimmingAlpha = 0.7f;
inline constexpr CGFloat kTitleFontSize = 14.0;
inline constexpr int kTextAlignmentCenter = 1;

// Control events.
inline constexpr unsigned kEventTouchDown = 1;
inline constexpr unsigned kEventTouchUpInside = 64;
inline constexpr unsigned kEventTouchUpInsideOrOutside = 192;
inline constexpr unsigned kEventValueChanged = 4096;

inline constexpr const char* kNewsstand = "Newsstand";
inline constexpr const char* kVolumeIconPath = "/System/Library/CoreServices/SpringBoard.app/SwitcherVolumeIcon.png";
inline constexpr const char* kBrightnessIconPath = "/System/Library/CoreServices/SpringBoard.app/brightness.png";
inline constexpr const char* kFlashlightPath = "/Library/Application Support/tandro/flashlight.png";
inline constexpr const char* kRotationOpenPath = "/Library/Application Support/tandro/RotationOpen.png";
inline constexpr const char* kRotationClosedPath = "/Library/Application Support/tandro/RotationClosed.png";

}  // namespace panel
