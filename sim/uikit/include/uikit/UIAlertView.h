#pragma once
// Alerts. `show` puts the alert into the system's alert window (level 2000), which holds it until
// one of its buttons is tapped, so the alert outlives its creator's reference. A tap on a button
// dismisses it and tells the delegate, if any, `alertView:clickedButtonAtIndex:` (sent as
// `void(rt::Object* alertView, NSInteger index)`).

#include "uikit/UIView.h"

#include <string>
#include <vector>

class UIButton;

class UIAlertView : public UIView {
    RT_OBJECT(UIAlertView, UIView)
public:
    UIAlertView();
    ~UIAlertView() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    const std::string& message() const { return message_; }
    void setMessage(std::string m) { message_ = std::move(m); }
    rt::Object* delegate() const { return delegate_; }
    void setDelegate(rt::Object* d) { delegate_ = d; }  // not retained, as on the platform
    // Returns the new button's index.
    NSInteger addButtonWithTitle(std::string title);
    NSInteger numberOfButtons() const { return NSInteger(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(NSInteger i) const;
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }

    void show();
    void dismissWithClickedButtonIndexAnimated(NSInteger index, BOOL animated);
    BOOL isVisible() const { return visible_; }
    // The button's frame on screen (valid while shown); a zero rect for a bad index.
    CGRect buttonFrameOnScreen(NSInteger index) const;
    std::string dumpDetail() const override;
    // The alert's rounded panel, its title and message, and the plates under its buttons.
    void draw(cg::Context& context, CGRect bounds) const override;

    // Target of the alert's own buttons.
    void buttonTapped(rt::Object* sender);

private:
    void layoutButtons();
    std::string title_, message_;
    rt::Object* delegate_ = nullptr;
    std::vector<std::string> buttonTitles_;
    std::vector<UIButton*> buttons_;
    bool visible_ = false;
};

namespace uikit {
struct AlertInfo {
    UIAlertView* alert;
    std::string title, message;
    std::vector<std::string> buttons;
    std::vector<CGRect> buttonFrames;  // screen coordinates
};
// Alerts on screen, oldest first.
std::vector<AlertInfo> alertsOnScreen();
// The alert window, or null when no alert has been shown in this process.
class UIWindow* alertWindow();
}  // namespace uikit
