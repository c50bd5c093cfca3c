#pragma once
// The steps of the panel's life that the opening pass, the column and the animations share, and the
// small idioms they all repeat. Internal to panel/.

#include "controller/Tandro.h"
#include "host/Toolkit.h"

#include <cstdint>
#include <functional>

namespace panel {

// Gathers the switcher's icon views into `_icons`, in the order the column shows them.
void gatherSwitcherIcons(Tandro& self);
// Computes the column's page size, makes the column and builds the icons of its first page, each
// waiting one column width to the right of its slot.
void buildFirstPage(Tandro& self, CGSize screen);
// Starts the opening animations; the last of them ends the opening.
void startOpeningAnimation(Tandro& self);
// Moves the controls into view (sign +1) or back out of it (sign −1) from their current transforms.
void translateControls(Tandro& self, CGFloat sign);

// Each opening starts a new panel. An animation completion belongs to the panel that issued it: one
// that arrives after its panel was torn down and a newer panel opened must leave the newer panel
// alone (it would otherwise end that panel's opening early, build its later pages twice, or tear it
// down in the middle of its life).
uint64_t beginPanel();
uint64_t currentPanel();
// Wraps `step` so it runs only while the panel it was issued for is the latest one opened.
std::function<void(BOOL)> forPanel(std::function<void()> step);

inline UIView* viewAt(NSArray* array, NSUInteger index) {
    return array && index < array->count() ? host::asView(array->objectAtIndex(index)) : nullptr;
}
inline NSUInteger countOf(NSArray* array) { return array ? array->count() : 0; }

// Adds a translation to a possibly-absent view's current transform.
inline void translate(UIView* view, CGFloat dx, CGFloat dy) {
    if (view) view->setTransform(CGAffineTransformTranslate(view->transform(), dx, dy));
}

inline CGSize screenSize() { return UIScreen::mainScreen()->bounds().size; }

}  // namespace panel
