/*
 * Builds colours and system fonts through small factories. Every colour factory funnels into the
 * RGBA one, which clamps each channel, and the two fonts are Helvetica faces picked by name.
 */
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"

#include <algorithm>

rt::Ref<UIColor> UIColor::colorWithRedGreenBlueAlpha(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    // Each channel is clamped to 0…1, so (1.2, −0.1, 0.5, 2) becomes (1, 0, 0.5, 1).
    auto c = [](CGFloat v) { return std::clamp<CGFloat>(v, 0, 1); };
    return rt::make<UIColor>(RGBA{c(r), c(g), c(b), c(a)});
}
rt::Ref<UIColor> UIColor::colorWithWhiteAlpha(CGFloat white, CGFloat a) {
    return colorWithRedGreenBlueAlpha(white, white, white, a);
}
rt::Ref<UIColor> UIColor::blackColor() { return colorWithWhiteAlpha(0, 1); }
rt::Ref<UIColor> UIColor::whiteColor() { return colorWithWhiteAlpha(1, 1); }
rt::Ref<UIColor> UIColor::clearColor() { return colorWithWhiteAlpha(0, 0); }

rt::Ref<UIFont> UIFont::systemFontOfSize(CGFloat size) { return rt::make<UIFont>("Helvetica", size); }
rt::Ref<UIFont> UIFont::boldSystemFontOfSize(CGFloat size) { return rt::make<UIFont>("Helvetica-Bold", size); }
// Boldness is read from the name alone: any name containing Bold counts.
bool UIFont::isBold() const { return name_.find("Bold") != std::string::npos; }
