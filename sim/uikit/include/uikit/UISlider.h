#pragma once
// A horizontal slider. A drag maps the finger's x over the track to the value; value-changed
// events go out while the finger moves (or once at the end when not continuous).

#include "uikit/UIControl.h"
#include "uikit/UIImage.h"

#include <map>

class UISlider : public UIControl {
    RT_OBJECT(UISlider, UIControl)
public:
    UISlider() = default;
    explicit UISlider(CGRect frame) : UIControl(frame) {}

    float value() const { return value_; }
    void setValue(float v);
    void setValueAnimated(float v, BOOL animated);
    float minimumValue() const { return min_; }
    void setMinimumValue(float v);
    float maximumValue() const { return max_; }
    void setMaximumValue(float v);
    BOOL isContinuous() const { return continuous_; }
    void setContinuous(BOOL c) { continuous_ = c; }

    void setThumbImageForState(UIImage* image, UIControlState state);
    UIImage* thumbImageForState(UIControlState state) const;
    void setMinimumTrackImageForState(UIImage* image, UIControlState state);
    UIImage* minimumTrackImageForState(UIControlState state) const;
    void setMaximumTrackImageForState(UIImage* image, UIControlState state);
    UIImage* maximumTrackImageForState(UIControlState state) const;

    // The value a finger at x (in the slider's coordinates) selects.
    float valueForLocation(CGFloat x) const;
    std::string dumpDetail() const override;
    void draw(cg::Context& context, CGRect bounds) const override;

protected:
    void continueTracking(CGPoint location) override;
    void endTracking(CGPoint location) override;

private:
    float value_ = 0, min_ = 0, max_ = 1;
    BOOL continuous_ = YES;
    bool changedWhileTracking_ = false;
    std::map<UIControlState, rt::Ref<UIImage>> thumbs_, minTracks_, maxTracks_;
};
