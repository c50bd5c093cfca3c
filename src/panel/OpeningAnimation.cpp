// The opening animation: the dimming, the controls sliding in, the first page's icons arriving
// one after another, and the end of the opening when the last of them has arrived.

#include "controller/Selectors.h"
#include "controller/Tandro.h"
#include "host/Toolkit.h"
#include "panel/Panel.h"
#include "panel/PanelSteps.h"
#include "startup/Environment.h"


namespace panel {

void translateControls(Tandro& self, CGFloat sign) {
    const panel::ControlTravel travel = panel::controlTravel(deviceType == kDevicePad);
    auto move = [sign](UIView* view, CGPoint d) { panel::translate(view, sign * d.x, sign * d.y); };
    move(host::asView(self._volumeSlider.get()), travel.volumeSlider);
    move(self._brightnessSlider.get(), travel.brightnessSlider);
    move(self._volumeImage.get(), travel.volumeImage);
    move(self._brightnessImage.get(), travel.brightnessImage);
    move(host::asView(self._dateView.get()), travel.dateView);
    move(self._controlsScrollView.get(), travel.controlsPane);
}

}  // namespace panel

namespace {

void finishOpening(Tandro& self) {
    self.animating = NO;
    if (self._controlsScrollView) self._controlsScrollView->setUserInteractionEnabled(YES);
    if (static_cast<uint32_t>(panel::countOf(self._icons.get())) > self._iconsPerPage) {
        static const rt::Message<void()> layoutSubviews(tandro::selector::layoutSubviews);
        layoutSubviews(&self);
    }
    for (NSUInteger i = 0; i < panel::countOf(self._icons.get()) && i < self._iconsPerPage; ++i) {
        if (UIView* icon = panel::viewAt(self._icons.get(), i)) icon->setUserInteractionEnabled(YES);
    }
}

}  // namespace

namespace panel {

void startOpeningAnimation(Tandro& self) {
    const NSUInteger n = countOf(self._icons.get());
    const uint32_t perPage = self._iconsPerPage;
    auto finish = forPanel([&self] { finishOpening(self); });

    // The main animation ends the opening when no icon animation will: with no icons, and with an
    // icon too tall for any page (no first page at all), where the completion would otherwise be
    // attached to nothing and the panel would stay Opening for good.
    const bool endsOnMain = n == 0 || perPage == 0;
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        kMainDuration, 0, UIViewAnimationOptionCurveEaseOut,
        [&self] {
            self.animating = YES;
            if (self._window)
                self._window->setBackgroundColor(UIColor::colorWithWhiteAlpha(0.0, kDimmingAlpha).get());
            translateControls(self, +1);
        },
        endsOnMain ? finish : nullptr);

    for (NSUInteger i = 0; i < countOf(self._icons.get()) && i < perPage; ++i) {
        UIView* icon = viewAt(self._icons.get(), i);
        const bool last = i + 1 == n || i + 1 == perPage;
        UIView::animateWithDurationDelayOptionsAnimationsCompletion(
            kIconDuration, staggerDelay(i), UIViewAnimationOptionCurveEaseOut,
            [icon] {
                if (icon) translate(icon, -(20 + icon->frame().size.width), 0);
            },
            last ? finish : nullptr);
    }
}

}  // namespace panel
