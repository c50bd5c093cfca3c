#include "springboard/SBAppSwitcherController.h"

#include "foundation/NSArray.h"
#include "foundation/NSString.h"
#include "platform/EventLog.h"
#include "springboard/Classes.h"
#include "springboard/SBApplication.h"
#include "springboard/SBIcon.h"
#include "springboard/SpringBoard.h"

#include <algorithm>

namespace {

SBApplication* applicationOf(rt::Object* iconView) {
    auto* view = rt::cast<SBIconView>(iconView);
    auto* icon = view ? rt::cast<SBApplicationIcon>(view->sbIcon()) : nullptr;
    return icon ? icon->application() : nullptr;
}

// Horizontal distance between neighbouring icon views in the bar, beyond their width.
constexpr CGFloat kBarGap = 16;

}  // namespace

// ---- Bottom bar ----

rt::Object* SBAppSwitcherBarView::_iconForDisplayIdentifier(rt::Object* identifier) {
    auto* text = rt::cast<NSString>(identifier);
    SpringBoard* board = SpringBoard::shared();
    if (!text || !board) return nullptr;
    SBApplication* app = board->applicationWithIdentifier(text->str());
    return app ? app->icon() : nullptr;
}

void SBAppSwitcherBarView::registerMethods(rt::Class* cls) {
    rt::addMethod<&SBAppSwitcherBarView::_iconForDisplayIdentifier>(cls, "_iconForDisplayIdentifier:");
}

// ---- Controller ----

SBAppSwitcherController::SBAppSwitcherController() {
    _bottomBar = sb::makeInstance<SBAppSwitcherBarView>("SBAppSwitcherBarView");
}

SBAppSwitcherController* SBAppSwitcherController::sharedInstance() {
    return sb::shared<SBAppSwitcherController>("SBAppSwitcherController");
}

std::vector<SBIconView*> SBAppSwitcherController::displayedViews() const {
    std::vector<SBIconView*> out;
    for (const auto& view : views_) {
        SBApplication* app = applicationOf(view.get());
        if (app && app->identifier() == topApp_) continue;
        out.push_back(view.get());
    }
    return out;
}

void SBAppSwitcherController::layoutBar() {
    CGFloat x = kBarGap;
    for (const auto& view : views_) {
        SBApplication* app = applicationOf(view.get());
        const bool top = app && app->identifier() == topApp_;
        view->setHidden(top ? YES : NO);
        if (top) continue;
        CGRect frame = view->frame();
        frame.origin = CGPoint{x, 0};
        view->setFrame(frame);
        x += frame.size.width + kBarGap;
    }
}

void SBAppSwitcherController::_reloadIconViewsAndShowFirstPage(BOOL showFirstPage) {
    ++reloads_;
    views_.clear();
    closeBoxes_ = false;
    SBIconViewMap* map = SBIconViewMap::switcherMap();
    if (map) map->clear();
    if (SpringBoard* board = SpringBoard::shared()) {
        for (SBApplication* app : board->runningApplications()) {
            rt::Ref<SBIconView> view = sb::makeInstance<SBIconView>("SBIconView");
            if (!view) break;
            view->initWithDefaultSize();
            view->setIcon(app->icon());
            view->setDelegate(this);
            if (map) map->setIconView(app->icon(), view);
            views_.push_back(std::move(view));
        }
    }
    layoutBar();
    platform::logEvent("switcher.reload", std::to_string(views_.size()) + " apps" +
                                              (showFirstPage ? ", first page" : ""));
}

void SBAppSwitcherController::setTopAppDisplayID(rt::Object* identifier) {
    auto* text = rt::cast<NSString>(identifier);
    topApp_ = text ? text->str() : std::string();
    layoutBar();
}

rt::Object* SBAppSwitcherController::_applicationIconsExceptTopApp() {
    std::vector<SBIconView*> shown = displayedViews();
    // Handed out out of bar order, as SpringBoard's own collection is unordered; only the frames
    // tell the left-to-right order.
    std::reverse(shown.begin(), shown.end());
    if (shown.size() > 2) std::rotate(shown.begin(), shown.begin() + 1, shown.end());
    NSArray::Storage items;
    for (SBIconView* view : shown) items.emplace_back(view);
    lastIconArray_ = rt::make<NSArray>(std::move(items));
    return lastIconArray_.get();
}

rt::Object* SBAppSwitcherController::_bundleIdentifiersForViewDisplay() {
    NSArray::Storage items;
    for (SBIconView* view : displayedViews()) {
        if (SBApplication* app = applicationOf(view)) items.emplace_back(app->displayIdentifier());
    }
    lastIdentifierArray_ = rt::make<NSArray>(std::move(items));
    return lastIdentifierArray_.get();
}

void SBAppSwitcherController::iconCloseBoxTapped(rt::Object* iconView) {
    SBApplication* app = applicationOf(iconView);
    SpringBoard* board = SpringBoard::shared();
    if (!app || !board || !app->isRunning()) return;
    rt::Ref<SBApplication> keepAlive(app);
    board->quitApplication(app);
    views_.erase(std::remove_if(views_.begin(), views_.end(),
                                [app](const rt::Ref<SBIconView>& v) { return applicationOf(v.get()) == app; }),
                 views_.end());
    if (SBIconViewMap* map = SBIconViewMap::switcherMap()) map->removeIconViewForIcon(app->icon());
    layoutBar();
    platform::logEvent("app.closed", app->identifier());
}

void SBAppSwitcherController::iconHandleLongPress(rt::Object* iconView) {
    closeBoxes_ = true;
    for (const auto& view : views_) view->setShowsCloseBox(true);
    SBApplication* app = applicationOf(iconView);
    platform::logEvent("switcher.closeboxes", app ? app->identifier() : std::string("?"));
}

void SBAppSwitcherController::iconTapped(rt::Object* iconView) {
    auto* view = rt::cast<SBIconView>(iconView);
    if (!view) return;
    if (sb::currentEra() == sb::Era::Six) {
        static const rt::Message<void()> launch("launchFromViewSwitcher");
        launch(view->sbIcon());
    } else {
        static const rt::Message<void(rt::Object*)> launched("applicationLaunched:");
        launched(this, applicationOf(view));
    }
}

void SBAppSwitcherController::applicationLaunched(rt::Object* application) {
    auto* app = rt::cast<SBApplication>(application);
    if (!app) return;
    platform::logEvent("app.launched", app->identifier());
    if (SpringBoard* board = SpringBoard::shared()) board->activateApplication(app);
}

SBIconView* SBAppSwitcherController::iconViewForIdentifier(const std::string& identifier) const {
    for (const auto& view : views_) {
        SBApplication* app = applicationOf(view.get());
        if (app && app->identifier() == identifier) return view.get();
    }
    return nullptr;
}

void SBAppSwitcherController::registerMethods(rt::Class* cls, sb::Era era) {
    rt::addClassMethod(cls, "sharedInstance", +[](rt::Class*, rt::SEL) -> rt::Object* {
        return SBAppSwitcherController::sharedInstance();
    });
    rt::addMethod<&SBAppSwitcherController::_reloadIconViewsAndShowFirstPage>(cls, "_reloadIconViewsAndShowFirstPage:");
    rt::addMethod<&SBAppSwitcherController::setTopAppDisplayID>(cls, "setTopAppDisplayID:");
    rt::addMethod<&SBAppSwitcherController::iconCloseBoxTapped>(cls, "iconCloseBoxTapped:");
    rt::addMethod<&SBAppSwitcherController::iconHandleLongPress>(cls, "iconHandleLongPress:");
    rt::addMethod<&SBAppSwitcherController::iconTapped>(cls, "iconTapped:");
    if (era == sb::Era::Six) {
        rt::addMethod<&SBAppSwitcherController::_bundleIdentifiersForViewDisplay>(cls, "_bundleIdentifiersForViewDisplay");
        rt::addIvar<&SBAppSwitcherController::_bottomBar>(cls, "_bottomBar");
    } else {
        rt::addMethod<&SBAppSwitcherController::_applicationIconsExceptTopApp>(cls, "_applicationIconsExceptTopApp");
        rt::addMethod<&SBAppSwitcherController::applicationLaunched>(cls, "applicationLaunched:");
    }
}
