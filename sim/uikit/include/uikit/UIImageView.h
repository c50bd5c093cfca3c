#pragma once
#include "uikit/UIImage.h"
#include "uikit/UIView.h"

// Shows an image scaled to its bounds. Ignores touches unless told otherwise.
class UIImageView : public UIView {
    RT_OBJECT(UIImageView, UIView)
public:
    UIImageView();
    explicit UIImageView(CGRect frame);
    explicit UIImageView(UIImage* image);

    UIImage* image() const { return image_.get(); }
    void setImage(UIImage* image) { image_ = image; }
    std::string dumpDetail() const override;
    void draw(cg::Context& context, CGRect bounds) const override;

private:
    rt::Ref<UIImage> image_;
};
