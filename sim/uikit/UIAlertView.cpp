#include "uikit/UIAlertView.h"

#include "uikit/Registry.h"
#include "uikit/UIButton.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

#include "platform/EventLog.h"

#include <algorithm>

namespace {

constexpr CGFloat kAlertWidth = 284;
constexpr CGFloat kTextHeight = 80;
constexpr CGFloat kButtonHeight = 44;
constexpr CGFloat kButtonGap = 8;

rt::Ref<UIWindow>& alertWindowRef() {
    static auto* w = new rt::Ref<UIWindow>();
    return *w;
}

// The alert system's window: made on the first alert, shown while any alert is.
UIWindow* ensureAlertWindow() {
    auto& w = alertWindowRef();
    if (!w) {
        w = rt::make<UIWindow>(UIScreen::mainScreen()->bounds());
        w->setWindowLevel(UIWindowLevelAlert);
        w->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.4).get());
    }
    return w.get();
}

void registerAlertMethods() {
    static bool done = false;
    if (done) return;
    done = true;
    rt::addMethod<&UIAlertView::buttonTapped>(UIAlertView::classObject(), "_buttonClicked:");
}

}  // namespace

UIAlertView::UIAlertView() {
    registerAlertMethods();
    uikit::detail::registerResets();
    setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0.1, 0.15, 0.3, 0.9).get());
}

UIAlertView::~UIAlertView() = default;

NSInteger UIAlertView::addButtonWithTitle(std::string title) {
    buttonTitles_.push_back(std::move(title));
    return NSInteger(buttonTitles_.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(NSInteger i) const {
    return i >= 0 && i < numberOfButtons() ? buttonTitles_[size_t(i)] : std::string();
}

void UIAlertView::layoutButtons() {
    for (UIButton* b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    CGFloat y = kTextHeight;
    for (size_t i = 0; i < buttonTitles_.size(); ++i) {
        auto b = rt::make<UIButton>(CGRectMake(10, y, kAlertWidth - 20, kButtonHeight));
        b->setTitleForState(buttonTitles_[i], UIControlStateNormal);
        b->setTag(NSInteger(i));
        b->addTargetActionForControlEvents(this, rt::sel("_buttonClicked:"), UIControlEventTouchUpInside);
        addSubview(b.get());
        buttons_.push_back(b.get());
        y += kButtonHeight + kButtonGap;
    }
    CGRect screen = UIScreen::mainScreen()->bounds();
    CGFloat h = y + 10;
    setFrame(CGRectMake((screen.size.width - kAlertWidth) / 2, (screen.size.height - h) / 2, kAlertWidth, h));
}

void UIAlertView::show() {
    if (visible_) return;
    UIWindow* w = ensureAlertWindow();
    layoutButtons();
    // The alert window holds the alert from here until a button dismisses it.
    w->addSubview(this);
    visible_ = true;
    if (w->isHidden()) w->makeKeyAndVisible();
    platform::logEvent("alert.shown", title_);
}

void UIAlertView::dismissWithClickedButtonIndexAnimated(NSInteger index, BOOL animated) {
    if (!visible_) return;
    rt::Ref<UIAlertView> keep(this);
    visible_ = false;
    removeFromSuperview();
    platform::logEvent("alert.dismissed", title_);
    UIWindow* w = alertWindowRef().get();
    if (w && w->subviews().empty()) w->setHidden(YES);
}

void UIAlertView::buttonTapped(rt::Object* sender) {
    auto* button = rt::cast<UIButton>(sender);
    if (!button || !visible_) return;
    // The delegate commonly lets go of the alert (and may go itself) while it is told; the alert
    // and the delegate stay alive until the click has been handled and the alert dismissed.
    rt::Ref<UIAlertView> keep(this);
    rt::Ref<rt::Object> delegate(delegate_);
    NSInteger index = button->tag();
    static rt::Message<void(rt::Object*, NSInteger)> clicked("alertView:clickedButtonAtIndex:");
    clicked(delegate.get(), this, index);
    dismissWithClickedButtonIndexAnimated(index, YES);
}

CGRect UIAlertView::buttonFrameOnScreen(NSInteger index) const {
    if (!visible_ || index < 0 || size_t(index) >= buttons_.size()) return CGRectZero;
    return buttons_[size_t(index)]->presentationFrameOnScreen();
}

std::string UIAlertView::dumpDetail() const { return "\"" + title_ + "\""; }

namespace uikit {

std::vector<AlertInfo> alertsOnScreen() {
    std::vector<AlertInfo> out;
    UIWindow* w = alertWindowRef().get();
    if (!w || w->isHidden()) return out;
    for (const auto& v : w->subviews()) {
        auto* a = rt::cast<UIAlertView>(v.get());
        if (!a) continue;
        AlertInfo info{a, a->title(), a->message(), a->buttonTitles(), {}};
        for (NSInteger i = 0; i < a->numberOfButtons(); ++i) info.buttonFrames.push_back(a->buttonFrameOnScreen(i));
        out.push_back(std::move(info));
    }
    return out;
}

UIWindow* alertWindow() { return alertWindowRef().get(); }

namespace detail {
void resetAlerts() { alertWindowRef() = nullptr; }
}  // namespace detail

}  // namespace uikit
