/*
 * Runs the app switcher: a bottom bar of icon views, one for each running app, in a window above
 * the app, plus a tap area that dismisses it. The controller's `views_` holds the icon views.
 * `layoutBar` hides the top app's view and passes the rest to the bar, which pages them. Some
 * steps go through rt::Message sends rather than direct calls, so methods registered for those
 * selectors in the class table run. The methods registered vary by era; for example, icon taps
 * launch through the icon in Six and through `applicationLaunched:` in other eras.
 */
#include "springboard/SBAppSwitcherController.h"

#include "foundation/NSArray.h"
#include "foundation/NSString.h"
#include "coregraphics/CGContext.h"
#include "platform/EventLog.h"
#include "springboard/Classes.h"
#include "springboard/SBApplication.h"
#include "springboard/SBAwayViews.h"
#include "springboard/SBIcon.h"
#include "springboard/SpringBoard.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>

namespace {

// Returns null if the object is not an SBIconView, if its icon is not an application icon, or if
// the icon has no application.
SBApplication* applicationOf(rt::Object* iconView) {
    auto* view = rt::cast<SBIconView>(iconView);
    auto* icon = view ? rt::cast<SBApplicationIcon>(view->sbIcon()) : nullptr;
    return icon ? icon->application() : nullptr;
}

// The least horizontal distance between neighbouring icon views in the bar, beyond their width;
// a page spreads the room it has left evenly between its icons.
constexpr CGFloat kBarGap = 16;
// Space above and below the icon views in the bar.
constexpr CGFloat kBarMargin = 15;

// The front app's pause while the bar shows, the same reason as any overlay over the app.
constexpr int kSwitcherReason = 2;

SBApplication* frontApplication() {
    SpringBoard* board = SpringBoard::shared();
    return board ? board->frontApplication() : nullptr;
}

}  // namespace

// ---- Bottom bar ----

SBAppSwitcherBarView::SBAppSwitcherBarView() {
    // Paged horizontally and without indicators, one page shows one bar's width of icons.
    scrollView_ = rt::make<UIScrollView>(CGRect{});
    scrollView_->setPagingEnabled(YES);
    scrollView_->setShowsHorizontalScrollIndicator(NO);
    scrollView_->setShowsVerticalScrollIndicator(NO);
    scrollView_->setScrollsToTop(NO);
    addSubview(scrollView_.get());
    setOpaque(YES);
}

void SBAppSwitcherBarView::draw(cg::Context& ctx, CGRect bounds) const {
    // Dark linen, and the shadow the lifted screen casts on its top edge.
    ctx.setGradient(cg::Gradient::linear({0, bounds.origin.y}, {0, CGRectGetMaxY(bounds)},
                                         {{0, {0.20, 0.21, 0.24, 1}}, {1, {0.12, 0.13, 0.15, 1}}}));
    ctx.fillRect(bounds);
    ctx.setGradient(cg::Gradient::linear({0, bounds.origin.y}, {0, bounds.origin.y + 6},
                                         {{0, {0, 0, 0, 0.55}}, {1, {0, 0, 0, 0}}}));
    ctx.fillRect({bounds.origin, {bounds.size.width, 6}});
}

// For example, an icon height of 62 gives a bar 92 high.
CGFloat SBAppSwitcherBarView::heightForIconHeight(CGFloat iconHeight) { return iconHeight + 2 * kBarMargin; }

void SBAppSwitcherBarView::setIconViews(const std::vector<SBIconView*>& views) {
    // Before the bar has a size, the screen width is used for the paging.
    const CGFloat width = bounds().size.width > 0 ? bounds().size.width : UIScreen::mainScreen()->bounds().size.width;
    scrollView_->setFrame(CGRect{{0, 0}, bounds().size});
    std::vector<rt::Ref<UIView>> old = scrollView_->subviews();
    // Views no longer listed leave the scroll view; views that are still listed stay in place.
    for (const auto& v : old) {
        if (std::find(views.begin(), views.end(), v.get()) == views.end()) v->removeFromSuperview();
    }
    if (views.empty()) {
        scrollView_->setContentSize(CGSize{width, bounds().size.height});
        return;
    }
    const CGSize icon = views.front()->frame().size;
    // At least one icon fits per page. With a width of 320 and icons 60 wide, floor(304 / 76) = 4
    // per page and the gap is (320 − 240) / 5 = 16. The frames then start at x = 16, 92, 168 and
    // 244, and the fifth icon starts at 320 + 16 on the second page.
    const size_t perPage = std::max<size_t>(1, size_t(std::floor((width - kBarGap) / (icon.width + kBarGap))));
    const CGFloat gap = (width - CGFloat(perPage) * icon.width) / CGFloat(perPage + 1);
    for (size_t i = 0; i < views.size(); ++i) {
        const CGFloat page = CGFloat(i / perPage) * width;
        CGRect frame = views[i]->frame();
        frame.origin = CGPoint{page + gap + CGFloat(i % perPage) * (icon.width + gap), kBarMargin};
        views[i]->setFrame(frame);
        if (views[i]->superview() != scrollView_.get()) scrollView_->addSubview(views[i]);
    }
    // The page count rounds up. For example, 5 views at 4 per page make 2 pages.
    const size_t pages = (views.size() + perPage - 1) / perPage;
    scrollView_->setContentSize(CGSize{width * CGFloat(pages), bounds().size.height});
    // A page that no longer exists is not left showing.
    const CGFloat maxX = std::max<CGFloat>(0, width * CGFloat(pages - 1));
    if (scrollView_->contentOffset().x > maxX) scrollView_->setContentOffset(CGPoint{maxX, 0});
}

rt::Object* SBAppSwitcherBarView::_iconForDisplayIdentifier(rt::Object* identifier) {
    auto* text = rt::cast<NSString>(identifier);
    SpringBoard* board = SpringBoard::shared();
    if (!text || !board) return nullptr;
    SBApplication* app = board->applicationWithIdentifier(text->str());
    return app ? app->icon() : nullptr;
}

void SBAppSwitcherBarView::registerMethods(rt::Class* cls) {
    sb::registerInitWithFrame(cls);
    rt::addMethod<&SBAppSwitcherBarView::_iconForDisplayIdentifier>(cls, "_iconForDisplayIdentifier:");
}

// ---- Controller ----

SBAppSwitcherController::SBAppSwitcherController() {
    // The bar comes from this boot's record and may be null, so every use below checks it.
    _bottomBar = sb::makeInstance<SBAppSwitcherBarView>("SBAppSwitcherBarView");
}

SBAppSwitcherController* SBAppSwitcherController::sharedInstance() {
    return sb::shared<SBAppSwitcherController>("SBAppSwitcherController");
}

// Leaves out the top app's view, so the bar and the lists handed out only cover other apps.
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
    for (const auto& view : views_) {
        SBApplication* app = applicationOf(view.get());
        // Hidden and left out of the bar are decided by the same identifier test as
        // displayedViews.
        view->setHidden(app && app->identifier() == topApp_ ? YES : NO);
    }
    if (_bottomBar) _bottomBar->setIconViews(displayedViews());
}

void SBAppSwitcherController::makeWindow() {
    // The window is built only once, on the first show.
    if (window_) return;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const CGFloat barHeight = SBAppSwitcherBarView::heightForIconHeight(sb::defaultIconViewSize().height);
    window_ = rt::make<SBWindow>(screen);
    window_->setWindowLevel(sb::kSwitcherWindowLevel);
    // Above the bar the app (or the home screen) stays in sight, lifted by the bar's height; a
    // tap on it goes back to it.
    dismissArea_ = rt::make<UIView>(CGRect{{0, 0}, {screen.size.width, screen.size.height - barHeight}});
    // The tap sends `_dismissAreaTapped:` to this controller, which is registered in
    // registerMethods.
    static const rt::SEL dismissTapped = rt::sel("_dismissAreaTapped:");
    auto tap = rt::make<UITapGestureRecognizer>(this, dismissTapped);
    dismissArea_->addGestureRecognizer(tap.get());
    window_->addSubview(dismissArea_.get());
    if (_bottomBar) {
        _bottomBar->setFrame(CGRect{{0, screen.size.height - barHeight}, {screen.size.width, barHeight}});
        window_->addSubview(_bottomBar.get());
    }
    // Lays out the bar now that it has its frame.
    layoutBar();
}

void SBAppSwitcherController::showSwitcher() {
    if (isSwitcherShown()) return;
    // Holds a reference, so the controller outlives the sends made during this call.
    rt::Ref<SBAppSwitcherController> keepAlive(this);
    makeWindow();
    SBApplication* front = frontApplication();
    static const rt::Message<void(int)> resign("notifyResignActiveForReason:");
    static const rt::Message<void(rt::Object*)> setTop("setTopAppDisplayID:");
    static const rt::Message<void(BOOL)> reload("_reloadIconViewsAndShowFirstPage:");
    // The front app is paused before the top app is recorded and the icon views are rebuilt, so
    // the front app's view is hidden in the new bar.
    if (front) resign(front, kSwitcherReason);
    setTop(this, front ? front->displayIdentifier() : nullptr);
    reload(this, YES);
    // Each show starts on the first page.
    if (_bottomBar) _bottomBar->scrollView()->setContentOffset(CGPoint{0, 0});
    window_->setHidden(NO);
    // The screen is lifted by the bar's height, or by 0 when there is no bar.
    if (SpringBoard* board = SpringBoard::shared()) board->liftScreen(_bottomBar ? _bottomBar->frame().size.height : 0);
    platform::logEvent("switcher.shown", std::to_string(displayedViews().size()) + " apps");
}

void SBAppSwitcherController::dismissSwitcher(bool resumeFrontApp) {
    if (!isSwitcherShown()) return;
    rt::Ref<SBAppSwitcherController> keepAlive(this);
    hideCloseBoxes();
    window_->setHidden(YES);
    if (SpringBoard* board = SpringBoard::shared()) board->liftScreen(0);
    platform::logEvent("switcher.hidden", "");
    static const rt::Message<void(int)> resume("notifyResumeActiveForReason:");
    // The front app resumes only when the caller asks for it.
    if (SBApplication* front = frontApplication(); front && resumeFrontApp) resume(front, kSwitcherReason);
}

void SBAppSwitcherController::hideCloseBoxes() {
    if (!closeBoxes_) return;
    closeBoxes_ = false;
    for (const auto& view : views_) view->setShowsCloseBox(false);
    platform::logEvent("switcher.closeboxes.hidden", "");
}

void SBAppSwitcherController::dismissAreaTapped(rt::Object*) { dismissSwitcher(true); }

// Every call builds fresh icon views and clears the switcher map. When this boot has no SBIconView
// record, the loop stops and the bar stays empty. showFirstPage only changes the log text here;
// showSwitcher resets the offset itself.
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
    // A non-string or null identifier clears the top app, so no view is hidden.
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
    // The array is kept in a member, so the returned pointer stays valid until the next call.
    lastIconArray_ = rt::make<NSArray>(std::move(items));
    return lastIconArray_.get();
}

rt::Object* SBAppSwitcherController::_bundleIdentifiersForViewDisplay() {
    NSArray::Storage items;
    for (SBIconView* view : displayedViews()) {
        // Views without an application are skipped, so the result can be shorter than the bar.
        if (SBApplication* app = applicationOf(view)) items.emplace_back(app->displayIdentifier());
    }
    lastIdentifierArray_ = rt::make<NSArray>(std::move(items));
    return lastIdentifierArray_.get();
}

void SBAppSwitcherController::iconCloseBoxTapped(rt::Object* iconView) {
    SBApplication* app = applicationOf(iconView);
    SpringBoard* board = SpringBoard::shared();
    if (!app || !board || !app->isRunning()) return;
    // The reference keeps `app` alive after quitApplication, because it is used below for the
    // filter, the map and the log.
    rt::Ref<SBApplication> keepAlive(app);
    board->quitApplication(app);
    // Removes every view of the quitting app and then lays out the bar again without it.
    views_.erase(std::remove_if(views_.begin(), views_.end(),
                                [app](const rt::Ref<SBIconView>& v) { return applicationOf(v.get()) == app; }),
                 views_.end());
    if (SBIconViewMap* map = SBIconViewMap::switcherMap()) map->removeIconViewForIcon(app->icon());
    layoutBar();
    platform::logEvent("app.closed", app->identifier());
}

void SBAppSwitcherController::iconHandleLongPress(rt::Object* iconView) {
    closeBoxes_ = true;
    // A long press on any icon shows close boxes on all of them until hideCloseBoxes.
    for (const auto& view : views_) view->setShowsCloseBox(true);
    SBApplication* app = applicationOf(iconView);
    platform::logEvent("switcher.closeboxes", app ? app->identifier() : std::string("?"));
}

void SBAppSwitcherController::iconTapped(rt::Object* iconView) {
    auto* view = rt::cast<SBIconView>(iconView);
    if (!view) return;
    // In Six, the icon launches itself; in other eras the controller's `applicationLaunched:` is
    // sent, which returns at once when the view has no application.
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

// Searches every view, including the hidden top app's, and returns the first match or null.
SBIconView* SBAppSwitcherController::iconViewForIdentifier(const std::string& identifier) const {
    for (const auto& view : views_) {
        SBApplication* app = applicationOf(view.get());
        if (app && app->identifier() == identifier) return view.get();
    }
    return nullptr;
}

void SBAppSwitcherController::registerMethods(rt::Class* cls, sb::Era era) {
    // The class method returns this boot's shared controller through the singleton store.
    rt::addClassMethod(cls, "sharedInstance", +[](rt::Class*, rt::SEL) -> rt::Object* {
        return SBAppSwitcherController::sharedInstance();
    });
    rt::addMethod<&SBAppSwitcherController::_reloadIconViewsAndShowFirstPage>(cls, "_reloadIconViewsAndShowFirstPage:");
    rt::addMethod<&SBAppSwitcherController::setTopAppDisplayID>(cls, "setTopAppDisplayID:");
    rt::addMethod<&SBAppSwitcherController::iconCloseBoxTapped>(cls, "iconCloseBoxTapped:");
    rt::addMethod<&SBAppSwitcherController::iconHandleLongPress>(cls, "iconHandleLongPress:");
    rt::addMethod<&SBAppSwitcherController::iconTapped>(cls, "iconTapped:");
    rt::addMethod<&SBAppSwitcherController::dismissAreaTapped>(cls, "_dismissAreaTapped:");
    // Six registers `_bundleIdentifiersForViewDisplay` and exposes `_bottomBar` as an instance
    // variable. Other eras register the icon-array getter and `applicationLaunched:` instead.
    if (era == sb::Era::Six) {
        rt::addMethod<&SBAppSwitcherController::_bundleIdentifiersForViewDisplay>(cls, "_bundleIdentifiersForViewDisplay");
        rt::addIvar<&SBAppSwitcherController::_bottomBar>(cls, "_bottomBar");
    } else {
        rt::addMethod<&SBAppSwitcherController::_applicationIconsExceptTopApp>(cls, "_applicationIconsExceptTopApp");
        rt::addMethod<&SBAppSwitcherController::applicationLaunched>(cls, "applicationLaunched:");
    }
}
