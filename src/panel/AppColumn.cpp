// The app column: gathering the switcher's icon views, the first page built while the panel
// opens, and the later pages built once the opening has ended.

#include "controller/Tandro.h"
#include "host/SpringBoard.h"
#include "host/Toolkit.h"
#include "panel/Panel.h"
#include "panel/PanelSteps.h"
#include "startup/Environment.h"

#include <algorithm>
#include <vector>

namespace {

// The magazine shelf is an app of SpringBoard's own that cannot be closed from the switcher.
bool isNewsstand(rt::Object* iconView) {
    return host::textOf(host::iconDisplayName(host::iconViewIcon(iconView))) == panel::kNewsstand;
}

void appendIconView(NSMutableArray* icons, rt::Object* view) {
    // SpringBoard may hand back nothing for an app it no longer knows; the column holds views only.
    if (host::asView(view)) icons->addObject(view);
}

void gatherByIdentifier(NSMutableArray* icons) {
    rt::Object* bottomBar = host::switcherBottomBar();
    if (!bottomBar) return;
    auto* identifiers = rt::cast<NSArray>(host::switcherBundleIdentifiers());
    if (!identifiers) return;
    for (const auto& identifier : *identifiers) {
        rt::Object* icon = host::switcherBarIconForDisplayIdentifier(bottomBar, identifier.get());
        appendIconView(icons, host::iconViewForIcon(host::switcherIconViewMap(), icon));
    }
}

void gatherLeftToRight(NSMutableArray* icons) {
    auto* views = rt::cast<NSArray>(host::switcherIconsExceptTopApp());
    if (!views) return;
    std::vector<std::pair<CGFloat, rt::Object*>> byX;
    byX.reserve(views->count());
    for (const auto& view : *views) {
        if (UIView* v = host::asView(view.get())) byX.emplace_back(v->frame().origin.x, view.get());
    }
    // The bar lays its views out left to right; the array it hands out is in no such order.
    std::stable_sort(byX.begin(), byX.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : byX) icons->addObject(entry.second);
}

struct Column {
    CGFloat H;
    CGSize reference;
    uint32_t perPage;
    int32_t spacing;
};

void dropSlot(Tandro& self, const Column& column, NSUInteger i);

// A new column icon view in slot i, in place of the gathered view there, translated by
// (dx, its slot's offset) and added to the column. False when no view could be made, in which
// case the slot is dropped as the shelf's is.
bool buildSlot(Tandro& self, const Column& column, NSUInteger i, CGFloat dx, bool touchesOn) {
    rt::Object* gathered = self._icons->objectAtIndex(i);
    rt::Ref<rt::Object> made = host::newIconView();
    host::setIconViewIcon(made.get(), host::iconViewIcon(gathered));
    host::setIconViewDelegate(made.get(), host::iconViewDelegate(gathered));
    UIView* view = host::asView(made.get());
    if (!view) {
        dropSlot(self, column, i);
        return false;
    }
    if (!touchesOn) view->setUserInteractionEnabled(NO);
    self._icons->replaceObjectAtIndexWithObject(i, made.get());
    CGFloat y = panel::slotOffsetY(i, view->frame().size.height, column.spacing, column.perPage, column.H);
    view->setTransform(CGAffineTransformTranslate(view->transform(), dx, y));
    self._iconScrollView->addSubview(view);
    return true;
}

// Drops the view at slot i and shrinks the column's content to the pages still needed.
void dropSlot(Tandro& self, const Column& column, NSUInteger i) {
    self._icons->removeObjectAtIndex(i);
    int32_t pages = panel::pageCount(self._icons->count(), column.perPage);
    self._iconScrollView->setContentSize(panel::columnContentSize(column.reference.width, column.H, pages));
}

}  // namespace

unsigned Tandro::numberOfIconsPerPage(int iconHeight) {
    return panel::iconsPerPage(panel::screenSize().height, iconHeight);
}

namespace panel {

void gatherSwitcherIcons(Tandro& self) {
    if (deviceVersion > kVersion5_x) gatherByIdentifier(self._icons.get());
    else gatherLeftToRight(self._icons.get());
}

void buildFirstPage(Tandro& self, CGSize screen) {
    self._iconsPerPage = 0;
    // Without SpringBoard's icon view class no column view can be made; the switcher's own views
    // must not be moved about in its place, so the column stays empty.
    if (!host::hasIconViews()) self._icons->removeAllObjects();
    if (self._icons->count() == 0) return;

    const CGSize reference = viewAt(self._icons.get(), 0)->frame().size;
    self._iconsPerPage = Tandro::numberOfIconsPerPage(truncToInt32(reference.height));
    const Column column{screen.height, reference, self._iconsPerPage,
                        rowSpacing(screen.height, reference.height, self._iconsPerPage)};
    const int32_t pages = pageCount(self._icons->count(), column.perPage);

    self._iconScrollView = rt::make<UIScrollView>(columnFrame(screen.width, screen.height, reference.width));
    self._iconScrollView->setContentSize(columnContentSize(reference.width, screen.height, pages));
    self._iconScrollView->setShowsVerticalScrollIndicator(NO);
    self._iconScrollView->setShowsHorizontalScrollIndicator(NO);
    self._iconScrollView->setScrollsToTop(NO);
    self._iconScrollView->setBounces(NO);
    self._iconScrollView->setPagingEnabled(YES);
    self._window->addSubview(self._iconScrollView.get());

    const CGFloat waiting = columnWidth(reference.width);
    for (NSUInteger i = 0; i < self._icons->count() && i < column.perPage;) {
        if (isNewsstand(self._icons->objectAtIndex(i))) {
            dropSlot(self, column, i);
            continue;
        }
        if (buildSlot(self, column, i, waiting, false)) ++i;
    }
}

}  // namespace panel

void Tandro::layoutSubviews() {
    if (!_icons || !_iconScrollView) return;
    const CGFloat H = panel::screenSize().height;
    UIView* first = panel::viewAt(_icons.get(), 0);
    const CGSize reference = first ? first->frame().size : CGSizeZero;
    NSUInteger i = _iconsPerPage;
    if (_icons->count() <= i) return;
    const Column column{H, reference, _iconsPerPage, panel::rowSpacing(H, reference.height, _iconsPerPage)};
    while (i < _icons->count()) {
        if (isNewsstand(_icons->objectAtIndex(i))) {
            dropSlot(*this, column, i);
            continue;
        }
        if (buildSlot(*this, column, i, 0, true)) ++i;
    }
}
