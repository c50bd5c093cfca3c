#pragma once
// A font is a name and a point size; the renderer picks a face from the name.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

#include <string>

class UIFont : public rt::Object {
    RT_OBJECT(UIFont, rt::Object)
public:
    UIFont() = default;
    UIFont(std::string name, CGFloat size) : name_(std::move(name)), size_(size) {}

    static rt::Ref<UIFont> systemFontOfSize(CGFloat size);
    static rt::Ref<UIFont> boldSystemFontOfSize(CGFloat size);

    const std::string& fontName() const { return name_; }
    CGFloat pointSize() const { return size_; }
    bool isBold() const;

private:
    std::string name_ = "Helvetica";
    CGFloat size_ = 17;
};
