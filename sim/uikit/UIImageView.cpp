/*
 * Sets up image views and labels. Both start with user interaction turned off, so hit-testing
 * passes through them, and each gives a one-line dump description.
 */
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

UIImageView::UIImageView() { userInteractionEnabled_ = NO; }
UIImageView::UIImageView(CGRect frame) : UIView(frame) { userInteractionEnabled_ = NO; }
UIImageView::UIImageView(UIImage* image) : image_(image) {
    userInteractionEnabled_ = NO;
    // The frame takes the image's size in points and sits at the origin.
    if (image) setFrame({{0, 0}, image->size()});
}

std::string UIImageView::dumpDetail() const { return image_ ? image_->source() : "no image"; }

UILabel::UILabel() { userInteractionEnabled_ = NO; }
UILabel::UILabel(CGRect frame) : UIView(frame) { userInteractionEnabled_ = NO; }

std::string UILabel::dumpDetail() const { return "\"" + text_ + "\""; }
