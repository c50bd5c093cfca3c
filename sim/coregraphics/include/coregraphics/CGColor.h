#pragma once
// Colours as premultiplication-free RGBA components in 0..1.

#include "coregraphics/CGGeometry.h"

struct RGBA {
    CGFloat r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const RGBA&, const RGBA&) = default;
};
