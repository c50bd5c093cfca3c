/*
 * Lays out and shows the home screen. HomeScreenLayout turns a screen size into grid and dock
 * geometry. SBIconController builds its window once, then on each reload rebuilds one SBIconView
 * per placed app, filling the dock from a fixed preference list and the grid from the remaining
 * installed apps in order. The window is hidden whenever an app is in front or the device is
 * locked. A tap on any icon view is passed on as a launch message to that view's icon.
 */
#include "springboard/SBIconController.h"

#include "springboard/Classes.h"
#include "springboard/SBApplication.h"
#include "springboard/SBControllers.h"
#include "springboard/SBIcon.h"
#include "springboard/SpringBoard.h"
#include "uikit/UIScreen.h"

#include <algorithm>
#include <set>

namespace sb {

HomeScreenLayout::HomeScreenLayout(CGFloat w, CGFloat h) : width(w), height(h) {
    // A pad's grid lies wider apart.
    const bool pad = w >= 700;
    side = pad ? 72 : 57;
    pitchY = pad ? 150 : 88;
    top = pad ? 50 : 30;
    dockHeight = pad ? 110 : 96;
    left = pad ? 80 : 8;
    // The columns share the width left after both side margins equally.
    pitchX = (w - 2 * left) / CGFloat(columns);
    // The rows are whatever fits between the top margin and the dock, less 30 points, and at least
    // one. For a 480-point-high phone screen: (480 - 96 - 30 - 30) / 88 is about 3.7, so 3 rows.
    rows = std::max(1, int((h - dockHeight - top - 30) / pitchY));
}

CGPoint HomeScreenLayout::slot(size_t i) const {
    // Slots fill row by row, and each picture is centred within its column's pitch.
    return {left + CGFloat(i % size_t(columns)) * pitchX + (pitchX - side) / 2, top + CGFloat(i / size_t(columns)) * pitchY};
}

CGPoint HomeScreenLayout::dockSlot(size_t i) const {
    const CGFloat pitch = width / 4;
    // The dock always divides the width into four slots. On a 320-point screen each is 80 wide, so
    // slot i starts at i * 80 + 11.5, 10 points below the dock's top.
    return {CGFloat(i) * pitch + (pitch - side) / 2, height - dockHeight + 10};
}

}  // namespace sb

namespace {

// The apps the dock holds when they are installed, the first four of them.
const char* const kDockApps[] = {"com.apple.mobilephone", "com.apple.mobilemail", "com.apple.mobilesafari",
                                 "com.apple.Music", "com.apple.mobileipod"};

// An icon view's frame for a picture of `side` at `corner`: the view's default look puts the
// picture 1.5 points in from its left and its name under it.
CGRect iconFrame(CGPoint corner, CGFloat side) { return {{corner.x - 1.5, corner.y}, {side + 3, side + 18}}; }

}  // namespace

SBIconController* SBIconController::sharedInstance() { return sb::shared<SBIconController>("SBIconController"); }

void SBIconController::makeWindow() {
    // The window and both lists are built once; later calls reuse them.
    if (window_) return;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const sb::HomeScreenLayout layout(screen.size.width, screen.size.height);
    window_ = rt::make<SBWindow>(screen);
    window_->setWindowLevel(sb::kHomeScreenWindowLevel);
    list_ = rt::make<SBIconListView>(CGRect{{0, 0}, {screen.size.width, screen.size.height - layout.dockHeight}});
    dock_ = rt::make<SBDockIconListView>(
        CGRect{{0, screen.size.height - layout.dockHeight}, {screen.size.width, layout.dockHeight}});
    window_->addSubview(list_.get());
    window_->addSubview(dock_.get());
}

void SBIconController::reloadIcons() {
    SpringBoard* board = SpringBoard::shared();
    if (!board) return;
    makeWindow();
    // Every old icon view is detached before the new set is made, so a reload never leaves
    // duplicates.
    for (const auto& view : icons_) view->removeFromSuperview();
    icons_.clear();
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const sb::HomeScreenLayout layout(screen.size.width, screen.size.height);
    auto place = [&](SBApplication* app, UIView* list, CGRect frame) {
        rt::Ref<SBIconView> view = sb::makeInstance<SBIconView>("SBIconView");
        // An app without an icon, or an SBIconView that cannot be made, is silently left out.
        if (!view || !app->icon()) return;
        view->initWithDefaultSize();
        view->setFrame(frame);
        view->setIcon(app->icon());
        view->setDelegate(this);
        view->setLocation(SBIconView::Location::HomeScreen);
        list->addSubview(view.get());
        icons_.push_back(std::move(view));
    };
    std::set<std::string> inDock;
    size_t docked = 0;
    for (const char* id : kDockApps) {
        // At most four apps go in the dock.
        if (docked == 4) break;
        SBApplication* app = board->applicationWithIdentifier(id);
        if (!app) continue;
        // The dock index advances even if place adds nothing for this app.
        CGRect frame = iconFrame(layout.dockSlot(docked++), layout.side);
        // Slots are computed in screen coordinates, but the view goes into the dock, so its y is
        // shifted by the dock's own origin.
        frame.origin.y -= dock_->frame().origin.y;
        place(app, dock_.get(), frame);
        inDock.insert(id);
    }
    size_t slot = 0;
    for (SBApplication* app : board->installedApplications()) {
        // Filling stops at the layout's capacity; any further installed apps get no icon.
        if (slot == layout.capacity()) break;
        // Apps already in the dock are skipped without using a grid slot.
        if (inDock.count(app->identifier())) continue;
        place(app, list_.get(), iconFrame(layout.slot(slot++), layout.side));
    }
    updateVisibility();
}

void SBIconController::updateVisibility() {
    if (!window_) return;
    SpringBoard* board = SpringBoard::shared();
    SBAwayController* away = SBAwayController::sharedAwayController();
    // The home screen shows only when no app is in front and the device is not locked; a missing
    // away controller counts as unlocked.
    const bool home = board && !board->frontApplication() && !(away && away->isLocked());
    // The window's hidden state is touched only when it disagrees with what should show.
    if (home == isShown()) return;
    window_->setHidden(home ? NO : YES);
}

SBIconView* SBIconController::iconViewForIdentifier(const std::string& identifier) const {
    for (const auto& view : icons_) {
        auto* icon = rt::cast<SBApplicationIcon>(view->sbIcon());
        // A linear search over the placed views, returning the first whose application identifier
        // matches; views with non-application icons never match.
        if (icon && icon->application() && icon->application()->identifier() == identifier) return view.get();
    }
    return nullptr;
}

void SBIconController::iconTapped(rt::Object* iconView) {
    auto* view = rt::cast<SBIconView>(iconView);
    if (!view) return;
    static const rt::Message<void()> launch("launch");
    rt::Ref<SBIconController> keepAlive(this);
    // The launch message goes to the icon, not the view, so a tapped icon view without an icon
    // sends to null.
    launch(view->sbIcon());
}

void SBIconController::registerMethods(rt::Class* cls) {
    rt::addClassMethod(cls, "sharedInstance", +[](rt::Class*, rt::SEL) -> rt::Object* {
        return SBIconController::sharedInstance();
    });
    rt::addMethod<&SBIconController::iconTapped>(cls, "iconTapped:");
}
