/*
 * Declares a view that holds one string together with a text colour, an alignment and a font. The
 * setters only store these values, and draw() and dumpDetail() read them later.
 */
#pragma once
#include "uikit/UIFont.h"
#include "uikit/UIView.h"

#include <string>

// These are the values setTextAlignment expects, but it stores any int it is given without
// checking the range.
enum : int { UITextAlignmentLeft = 0, UITextAlignmentCenter = 1, UITextAlignmentRight = 2 };

// One line of text. Ignores touches unless told otherwise.
class UILabel : public UIView {
    RT_OBJECT(UILabel, UIView)
public:
    UILabel();
    explicit UILabel(CGRect frame);

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    UIColor* textColor() const { return textColor_.get(); }
    void setTextColor(UIColor* c) { textColor_ = c; }
    int textAlignment() const { return alignment_; }
    void setTextAlignment(int a) { alignment_ = a; }
    UIFont* font() const { return font_.get(); }
    void setFont(UIFont* f) { font_ = f; }
    std::string dumpDetail() const override;
    void draw(cg::Context& context, CGRect bounds) const override;

private:
    std::string text_;
    rt::Ref<UIColor> textColor_;
    int alignment_ = UITextAlignmentLeft;
    rt::Ref<UIFont> font_;
};
