#pragma once
#include "uikit/UIControl.h"
#include "uikit/UIImage.h"

#include <map>
#include <string>

enum : int { UIButtonTypeCustom = 0, UIButtonTypeRoundedRect = 1 };

class UIButton : public UIControl {
    RT_OBJECT(UIButton, UIControl)
public:
    UIButton() = default;
    explicit UIButton(CGRect frame) : UIControl(frame) {}

    static rt::Ref<UIButton> buttonWithType(int type);
    int buttonType() const { return type_; }

    void setBackgroundImageForState(UIImage* image, UIControlState state);
    // The image for the state, falling back to the normal state's, as on the platform.
    UIImage* backgroundImageForState(UIControlState state) const;
    void setImageForState(UIImage* image, UIControlState state);
    UIImage* imageForState(UIControlState state) const;
    void setTitleForState(std::string title, UIControlState state);
    std::string titleForState(UIControlState state) const;
    // What is drawn now, for the control's current state.
    UIImage* currentBackgroundImage() const { return backgroundImageForState(state()); }
    UIImage* currentImage() const { return imageForState(state()); }
    std::string currentTitle() const { return titleForState(state()); }
    // Whether a highlighted button is drawn darker (YES by default, as on the platform).
    BOOL adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(BOOL adjusts) { adjustsWhenHighlighted_ = adjusts; }
    std::string dumpDetail() const override;
    void draw(cg::Context& context, CGRect bounds) const override;

private:
    int type_ = UIButtonTypeCustom;
    BOOL adjustsWhenHighlighted_ = YES;
    std::map<UIControlState, rt::Ref<UIImage>> backgrounds_;
    std::map<UIControlState, rt::Ref<UIImage>> images_;
    std::map<UIControlState, std::string> titles_;
};
