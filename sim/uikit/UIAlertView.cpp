/*
 * Shows modal alerts inside one shared window at alert level, whose translucent black background
 * dims whatever lies behind. A button's touch-up becomes a delegate call followed by dismissal.
 * show lays out one button per added title, centres the alert on the main screen and adds it to
 * the window, making the window key and visible if it is hidden. Dismissing removes the alert and
 * hides the window once no subviews remain. alertsOnScreen reports each alert in a shown window,
 * with its titles and button frames on screen.
 */
#include "uikit/UIAlertView.h"

#include "coregraphics/CGContext.h"
#include "uikit/Registry.h"
#include "uikit/UIButton.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

#include "platform/EventLog.h"
#include "platform/Process.h"

#include <algorithm>

namespace {

// Alert geometry in points. Buttons start kTextHeight below the alert's top and stack
// kButtonHeight plus kButtonGap apart. With two buttons, y ends at 80 + 2 × 52 = 184.
constexpr CGFloat kAlertWidth = 284;
constexpr CGFloat kTextHeight = 80;
constexpr CGFloat kButtonHeight = 44;
constexpr CGFloat kButtonGap = 8;

// The window is held per boot. alertWindowRef hands out the reference itself, so ensureAlertWindow
// can fill it in place on first use.
platform::PerBoot<rt::Ref<UIWindow>> perBoot;
rt::Ref<UIWindow>& alertWindowRef() { return *perBoot; }

// The alert system's window: made on the first alert, shown while any alert is.
UIWindow* ensureAlertWindow() {
    auto& w = alertWindowRef();
    if (!w) {
        // The window spans the whole screen, so its background dims everything under the alert,
        // not just the alert's own area.
        w = rt::make<UIWindow>(UIScreen::mainScreen()->bounds());
        w->setWindowLevel(UIWindowLevelAlert);
        w->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.4).get());
    }
    return w.get();
}

}  // namespace

void uikit::detail::registerAlertMethods() {
    // layoutButtons names this selector as each button's touch-up action, so on alerts it has to
    // resolve to buttonTapped.
    rt::addMethod<&UIAlertView::buttonTapped>(UIAlertView::classObject(), "_buttonClicked:");
}

UIAlertView::UIAlertView() {
    setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0.1, 0.15, 0.3, 0.9).get());
}

UIAlertView::~UIAlertView() = default;

NSInteger UIAlertView::addButtonWithTitle(std::string title) {
    buttonTitles_.push_back(std::move(title));
    // Returns the new title's index, counting from 0. This index becomes the button's tag and is
    // what the delegate is later told.
    return NSInteger(buttonTitles_.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(NSInteger i) const {
    // A negative index, or one past the last title, gives an empty string.
    return i >= 0 && i < numberOfButtons() ? buttonTitles_[size_t(i)] : std::string();
}

void UIAlertView::layoutButtons() {
    // Buttons are rebuilt from the titles on each show. The old ones are taken out first, so
    // showing again after a dismissal does not stack duplicates.
    for (UIButton* b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    CGFloat y = kTextHeight;
    for (size_t i = 0; i < buttonTitles_.size(); ++i) {
        auto b = rt::make<UIButton>(CGRectMake(10, y, kAlertWidth - 20, kButtonHeight));
        b->setTitleForState(buttonTitles_[i], UIControlStateNormal);
        // The alert draws the button's plate, lighter while it is held, instead of a darkening.
        b->setAdjustsImageWhenHighlighted(NO);
        // The tag carries the title index back to buttonTapped.
        b->setTag(NSInteger(i));
        b->addTargetActionForControlEvents(this, rt::sel("_buttonClicked:"), UIControlEventTouchUpInside);
        addSubview(b.get());
        buttons_.push_back(b.get());
        y += kButtonHeight + kButtonGap;
    }
    CGRect screen = UIScreen::mainScreen()->bounds();
    CGFloat h = y + 10;
    // The height is the last button's bottom plus 10, and the alert is centred on the screen. With
    // one button, h = 80 + 52 + 10 = 142; on a 320×480 screen the alert sits at (18, 169).
    setFrame(CGRectMake((screen.size.width - kAlertWidth) / 2, (screen.size.height - h) / 2, kAlertWidth, h));
}

void UIAlertView::show() {
    // Showing an alert that is already visible does nothing, so it is never added to the window
    // twice.
    if (visible_) return;
    UIWindow* w = ensureAlertWindow();
    layoutButtons();
    // The alert window holds the alert from here until a button dismisses it.
    w->addSubview(this);
    visible_ = true;
    // Only a hidden window is made key and visible. A second alert joins a window that is already
    // shown.
    if (w->isHidden()) w->makeKeyAndVisible();
    platform::logEvent("alert.shown", title_);
}

void UIAlertView::dismissWithClickedButtonIndexAnimated(NSInteger index, BOOL animated) {
    if (!visible_) return;
    // removeFromSuperview may drop the last reference to the alert, and title_ is still read
    // afterwards for the log.
    rt::Ref<UIAlertView> keep(this);
    visible_ = false;
    removeFromSuperview();
    platform::logEvent("alert.dismissed", title_);
    UIWindow* w = alertWindowRef().get();
    // The window hides only when its last alert has gone; any other alert still in it keeps it up.
    if (w && w->subviews().empty()) w->setHidden(YES);
}

void UIAlertView::buttonTapped(rt::Object* sender) {
    auto* button = rt::cast<UIButton>(sender);
    // A sender that is not a button is ignored, as is a click arriving after the alert was
    // dismissed.
    if (!button || !visible_) return;
    // The delegate commonly lets go of the alert (and may go itself) while it is told; the alert
    // and the delegate stay alive until the click has been handled and the alert dismissed.
    rt::Ref<UIAlertView> keep(this);
    rt::Ref<rt::Object> delegate(delegate_);
    // The index is read from the tag before the delegate runs. The same index is used for the
    // delegate call and for the dismissal.
    NSInteger index = button->tag();
    static rt::Message<void(rt::Object*, NSInteger)> clicked("alertView:clickedButtonAtIndex:");
    clicked(delegate.get(), this, index);
    dismissWithClickedButtonIndexAnimated(index, YES);
}

CGRect UIAlertView::buttonFrameOnScreen(NSInteger index) const {
    // A hidden alert or an out-of-range index gives CGRectZero.
    if (!visible_ || index < 0 || size_t(index) >= buttons_.size()) return CGRectZero;
    return buttons_[size_t(index)]->presentationFrameOnScreen();
}

std::string UIAlertView::dumpDetail() const { return "\"" + title_ + "\""; }

void UIAlertView::draw(cg::Context& ctx, CGRect r) const {
    const RGBA white{1, 1, 1, 1};
    ctx.setColor({0.05, 0.12, 0.32, 0.88});
    ctx.addRoundedRect(r, 10);
    ctx.fillKeepingPath();
    ctx.setColor({1, 1, 1, 0.85});
    ctx.setLineWidth(2);
    ctx.stroke();
    double y = r.origin.y + 10;
    ctx.drawText(title_, {{r.origin.x + 10, y}, {r.size.width - 20, 22}}, {17, true}, white, cg::TextAlignment::Center,
                 true);
    y += 24;
    std::vector<const UIButton*> buttons;
    for (const auto& sub : subviews())
        if (auto* b = rt::cast<UIButton>(sub.get())) buttons.push_back(b);
    // The message takes the room above the buttons, in the largest size that fits there.
    double bottom = r.origin.y + r.size.height - 8;
    // The message must end 4 above the highest button's top, so it never runs onto the buttons.
    // With no buttons, it may run down to 8 above the alert's bottom.
    for (const UIButton* b : buttons) bottom = std::min(bottom, b->frame().origin.y - 4);
    const double room = bottom - y;
    const CGRect messageRect{{r.origin.x + 12, y}, {r.size.width - 24, room}};
    for (double size : {14.0, 12.5, 11.0, 10.0, 9.0, 8.0}) {
        // Sizes are tried from largest down, and the first whose wrapped height fits the room
        // wins. Size 8 is drawn even when it does not fit.
        if (size == 8.0 || ctx.wrappedTextHeight(message_, messageRect.size.width, {size, false}) <= room) {
            ctx.drawWrappedText(message_, messageRect, {size, false}, white);
            break;
        }
    }
    for (const UIButton* b : buttons) {
        // Hidden or nearly transparent buttons get no plate.
        if (b->isHidden() || b->presentationAlpha() < 0.01) continue;
        // A held button's plate is brighter; this replaces the image darkening that layoutButtons
        // turns off.
        ctx.setColor({1, 1, 1, b->isHighlighted() ? 0.45 : 0.22});
        ctx.addRoundedRect(b->presentationFrame(), 6);
        ctx.fillKeepingPath();
        ctx.setColor({1, 1, 1, 0.5});
        ctx.setLineWidth(1);
        ctx.stroke();
    }
}

namespace uikit {

std::vector<AlertInfo> alertsOnScreen() {
    std::vector<AlertInfo> out;
    UIWindow* w = alertWindowRef().get();
    // No window, or a hidden one, means an empty list.
    if (!w || w->isHidden()) return out;
    for (const auto& v : w->subviews()) {
        auto* a = rt::cast<UIAlertView>(v.get());
        // Only UIAlertView subviews count; other views in the window are skipped.
        if (!a) continue;
        AlertInfo info{a, a->title(), a->message(), a->buttonTitles(), {}};
        for (NSInteger i = 0; i < a->numberOfButtons(); ++i) info.buttonFrames.push_back(a->buttonFrameOnScreen(i));
        out.push_back(std::move(info));
    }
    return out;
}

UIWindow* alertWindow() { return alertWindowRef().get(); }

}  // namespace uikit
