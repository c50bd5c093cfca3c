/*
 * Turns a scenario's touch target into a screen point, or throws a CommandError saying why the
 * target cannot be touched. Point targets only need to lie inside the screen bounds, and alert
 * targets are found by title among the alerts on screen. Home and switcher icons come from
 * SpringBoard's controllers, and every other named target from the shared controller's instance
 * variables by name. A found view must then pass each check in turn: not hidden or transparent
 * along its superview chain, in a window on screen, and with its presentation-frame centre inside
 * the screen and inside every scroll view above it.
 */
#include "Targets.h"

#include "JsonText.h"
#include "StateDump.h"

#include "foundation/NSArray.h"
#include "springboard/SBAppSwitcherController.h"
#include "springboard/SBIconController.h"
#include "springboard/SBIconView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIWindow.h"

#include <algorithm>

namespace sim {

namespace {

[[noreturn]] void notOnScreen(const Target& t, const std::string& why) {
    throw CommandError("target '" + t.spelling + "' is not on screen (" + why + ")");
}

// Maps each named kind to a controller instance variable. A null return, from an empty field or an
// unhandled kind, is explained by resolveTarget. For Icon the index is checked against the
// column's count, and the message agrees in number: a count of 1 reads "1 icon", a count of 3
// reads "3 icons".
UIView* controllerView(const Target& t) {
    rt::Object* c = sharedController();
    auto field = [&](const char* name) { return rt::cast<UIView>(rt::objectIvar(c, name)); };
    switch (t.kind) {
    case Target::Kind::Date: return field("_dateView");
    case Target::Kind::Album: return field("_nowPlayingAlbumView");
    case Target::Kind::Torch: return field("_flashButton");
    case Target::Kind::Rotation: return field("_lockButton");
    case Target::Kind::Brightness: return field("_brightnessSlider");
    case Target::Kind::Volume: return field("_volumeSlider");
    case Target::Kind::Pane: return field("_controlsScrollView");
    case Target::Kind::Column: return field("_iconScrollView");
    case Target::Kind::Icon: {
        auto* icons = rt::cast<NSArray>(rt::objectIvar(c, "_icons"));
        if (!icons) notOnScreen(t, "the panel has no column");
        if (t.index >= icons->count())
            notOnScreen(t, "the column holds " + std::to_string(icons->count()) + " icon" +
                               (icons->count() == 1 ? "" : "s"));
        return rt::cast<UIView>(icons->objectAtIndex(t.index));
    }
    default: return nullptr;
    }
}

// Checks run from broad to specific, so the message names the first missing condition. notOnScreen
// never returns, which is why home and switcher can be used after their checks. CloseBox needs
// everything SwitcherIcon needs and also a close box that is showing, and it returns the close-box
// view rather than the icon.
UIView* springBoardView(const Target& t) {
    if (t.kind == Target::Kind::HomeIcon) {
        SBIconController* home = SBIconController::sharedInstance();
        if (!home || !home->isShown()) notOnScreen(t, "the home screen is not showing; 'home' goes to it");
        SBIconView* icon = home->iconViewForIdentifier(t.app);
        if (!icon) notOnScreen(t, "the home screen's first page and dock show no icon of '" + t.app + "'");
        return icon;
    }
    SBAppSwitcherController* switcher = SBAppSwitcherController::sharedInstance();
    if (!switcher) notOnScreen(t, "this device has no switcher");
    if (!switcher->isSwitcherShown()) notOnScreen(t, "the switcher is not showing; 'home double' shows it");
    SBIconView* icon = switcher->iconViewForIdentifier(t.app);
    if (!icon || icon->isHidden()) notOnScreen(t, "the switcher shows no icon of '" + t.app + "'");
    if (t.kind == Target::Kind::SwitcherIcon) return icon;
    if (!icon->showsCloseBox()) notOnScreen(t, "its close box is not showing; holding an icon of the switcher shows them");
    return icon->closeBox();
}

// Why `v` cannot be seen, or nothing when it can.
std::optional<std::string> hiddenBecause(const UIView* v) {
    // Walks from the view up to its outermost ancestor. The first hidden view, or the first view
    // whose presentation alpha is below 0.01, gives the reason, so a view fading out counts as
    // transparent mid-animation. Each alpha is tested on its own and not multiplied along the
    // chain. The outermost ancestor must be one of the windows on screen.
    const UIView* top = v;
    for (const UIView* p = v; p; p = p->superview()) {
        if (p->isHidden()) return p == v ? "it is hidden" : "a view it is in is hidden";
        if (p->presentationAlpha() < 0.01) return "it is transparent";
        top = p;
    }
    auto windows = uikit::windowsOnScreen();
    if (std::find(windows.begin(), windows.end(), top) == windows.end()) return "it is in no window on screen";
    return std::nullopt;
}

// Uses the first alert with a matching title. An empty button name aims at the alert's centre.
// Button titles are matched only as far as the shorter of the two lists. A title missing from that
// alert throws at once, without looking at later alerts with the same title.
CGPoint alertPoint(const Target& t) {
    for (const auto& a : uikit::alertsOnScreen()) {
        if (a.title != t.title) continue;
        if (t.button.empty()) {
            CGRect r = a.alert->presentationFrameOnScreen();
            return {CGRectGetMidX(r), CGRectGetMidY(r)};
        }
        for (size_t i = 0; i < a.buttons.size() && i < a.buttonFrames.size(); ++i)
            if (a.buttons[i] == t.button) return {CGRectGetMidX(a.buttonFrames[i]), CGRectGetMidY(a.buttonFrames[i])};
        throw CommandError("target '" + t.spelling + "': the alert has no button '" + t.button + "'");
    }
    notOnScreen(t, "no alert titled '" + t.title + "'");
}

}  // namespace

// The centre comes from the presentation frame, so a target touched mid-animation is hit where it
// is drawn at that instant.
CGPoint resolveTarget(const Target& t) {
    CGRect screen = UIScreen::mainScreen()->bounds();
    if (t.kind == Target::Kind::Point) {
        if (!CGRectContainsPoint(screen, {t.x, t.y}))
            throw CommandError("point " + t.spelling + " is not on screen (" + json::formatNumber(screen.size.width) +
                               " x " + json::formatNumber(screen.size.height) + " points)");
        return {t.x, t.y};
    }
    if (t.kind == Target::Kind::Alert) return alertPoint(t);
    const bool springBoard = t.kind == Target::Kind::SwitcherIcon || t.kind == Target::Kind::CloseBox ||
                             t.kind == Target::Kind::HomeIcon;
    UIView* v = springBoard ? springBoardView(t) : controllerView(t);
    // With no view, the reason depends on the controller's "open" flag. A missing controller or an
    // unreadable flag reads as closed.
    if (!v) {
        rt::Object* c = sharedController();
        bool open = c && rt::readIvar<signed char>(c, "open").value_or(0);
        notOnScreen(t, open ? "the panel has no such view" : "the panel is closed");
    }
    if (auto why = hiddenBecause(v)) notOnScreen(t, *why);
    CGRect r = v->presentationFrameOnScreen();
    CGPoint p{CGRectGetMidX(r), CGRectGetMidY(r)};
    if (!CGRectContainsPoint(screen, p))
        notOnScreen(t, "its centre " + json::formatNumber(p.x) + "," + json::formatNumber(p.y) + " lies outside the screen");
    // Every scroll view above the target must contain the centre, not only the nearest one. For
    // example, a centre at y 500 inside a scroll view whose frame spans y 100 to 400 is reported
    // as scrolled out of view.
    for (const UIView* s = v->superview(); s; s = s->superview()) {
        if (!dynamic_cast<const UIScrollView*>(s)) continue;
        if (!CGRectContainsPoint(s->presentationFrameOnScreen(), p)) notOnScreen(t, "scrolled out of view");
    }
    return p;
}

}  // namespace sim
