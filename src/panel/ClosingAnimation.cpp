// The closing animation: the opening played backwards for the page of the column that is showing,
// ending in the teardown.

#include "controller/Tandro.h"
#include "host/Toolkit.h"
#include "panel/Panel.h"
#include "panel/PanelSteps.h"

void Tandro::startClosingAnimation() {
    // Only the icons of the showing page slide out; the others stay where they are, out of sight,
    // until the window goes.
    if (_icons) {
        const CGFloat offsetY = _iconScrollView ? _iconScrollView->contentOffset().y : 0;
        const CGFloat pageHeight = _iconScrollView ? _iconScrollView->frame().size.height : 0;
        auto showing = NSPredicate::predicateWithBlock([offsetY, pageHeight](rt::Object* icon, rt::Object*) -> BOOL {
            UIView* view = host::asView(icon);
            return view && panel::onShowingPage(view->transform().ty, offsetY, pageHeight);
        });
        _icons->filterUsingPredicate(showing.get());
    }
    const NSUInteger n = panel::countOf(_icons.get());
    auto tearDown = panel::forPanel([this] { tearDownPanel(); });

    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        panel::kMainDuration, 0, UIViewAnimationOptionCurveEaseIn,
        [this] {
            animating = YES;
            if (_window) _window->setBackgroundColor(UIColor::clearColor().get());
            panel::translateControls(*this, -1);
        },
        n < panel::kLateTeardownIcons ? tearDown : nullptr);

    // The lowest icon goes first, the top one last.
    for (NSUInteger k = 0; k < n; ++k) {
        UIView* icon = panel::viewAt(_icons.get(), n - 1 - k);
        const bool carriesTeardown = k == n - 1 && n >= panel::kLateTeardownIcons;
        UIView::animateWithDurationDelayOptionsAnimationsCompletion(
            panel::kIconDuration, panel::staggerDelay(k), UIViewAnimationOptionCurveEaseIn,
            [icon] {
                if (icon) panel::translate(icon, icon->frame().size.width + 20, 0);
            },
            carriesTeardown ? tearDown : nullptr);
    }
}
