// Closing apps from the column: one held icon, or every icon when the date view is held. The icon
// leaves the column first; SpringBoard closes its app when the icon's own animation has ended.

#include "controller/Tandro.h"
#include "host/SpringBoard.h"
#include "host/Toolkit.h"
#include "panel/Panel.h"
#include "panel/PanelSteps.h"

namespace {

// The animation that carries one icon out to the right; when it ends the icon is hidden and its
// app closed. The completion holds the view, so it still exists then even if the panel has gone.
void slideOutAndClose(rt::Ref<rt::Object> iconView, std::function<void()> alsoAnimate) {
    UIView::animateWithDurationAnimationsCompletion(
        panel::kKillDuration,
        [view = host::asView(iconView.get()), &alsoAnimate] {
            if (view) panel::translate(view, view->frame().size.width + 30, 0);
            if (alsoAnimate) alsoAnimate();
        },
        [iconView](BOOL) {
            if (UIView* view = host::asView(iconView.get())) view->setHidden(YES);
            host::switcherCloseBoxTapped(iconView.get());
        });
}

}  // namespace

void Tandro::killApp(rt::Object* iconView) {
    rt::Ref<rt::Object> held(iconView);
    host::setIconViewDelegate(iconView, nullptr);

    const NSUInteger k = _icons ? _icons->indexOfObject(iconView) : NSNotFound;
    if (_icons) _icons->removeObject(iconView);

    const CGFloat H = panel::screenSize().height;
    UIView* first = panel::viewAt(_icons.get(), 0);
    const CGSize reference = first ? first->frame().size : CGSizeZero;
    const int32_t spacing = panel::rowSpacing(H, reference.height, _iconsPerPage);
    const int32_t pages = panel::pageCount(panel::countOf(_icons.get()), _iconsPerPage);
    if (_iconScrollView) _iconScrollView->setContentSize(panel::columnContentSize(reference.width, H, pages));

    // Every icon after the removed one moves up into the slot before its own. A view that was not
    // in the column has k = NotFound, beyond every count, and moves nothing.
    const uint32_t perPage = _iconsPerPage;
    slideOutAndClose(std::move(held), [this, k, H, spacing, perPage] {
        for (uint32_t i = static_cast<uint32_t>(k); i < static_cast<uint32_t>(panel::countOf(_icons.get())); ++i) {
            UIView* view = panel::viewAt(_icons.get(), i);
            if (!view) continue;
            CGFloat y = panel::slotOffsetY(i, view->frame().size.height, spacing, perPage, H);
            view->setTransform(CGAffineTransformMakeTranslation(0, y));
        }
    });
}

void Tandro::killAllApps() {
    // The column keeps its pages, now empty, until the panel is dismissed.
    while (panel::countOf(_icons.get()) > 0) {
        rt::Ref<rt::Object> icon(_icons->objectAtIndex(0));
        _icons->removeObject(icon.get());
        slideOutAndClose(std::move(icon), nullptr);
    }
}
