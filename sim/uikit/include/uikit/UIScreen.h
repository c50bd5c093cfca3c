#pragma once
// The main screen, configured per boot by the device profile.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

class UIScreen : public rt::Object {
    RT_OBJECT(UIScreen, rt::Object)
public:
    // The process's main screen, made on first use (a 320 × 480, scale 1 screen unless configured).
    static UIScreen* mainScreen();

    // The whole screen in points, portrait, origin 0,0.
    CGRect bounds() const { return CGRect{{0, 0}, size_}; }
    CGFloat scale() const { return scale_; }
    CGFloat brightness() const { return brightness_; }
    void setBrightness(CGFloat b);

    // For the boot's device profile (uikit::configureScreen).
    void setGeometry(CGSize size, CGFloat scale) { size_ = size; scale_ = scale; }

private:
    CGSize size_{320, 480};
    CGFloat scale_ = 1;
    CGFloat brightness_ = 0.5;
};

namespace uikit {
// Sets the main screen's size (points, portrait) and scale for this boot.
void configureScreen(CGSize size, CGFloat scale);
}  // namespace uikit
