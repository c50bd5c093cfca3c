/*
 * Wraps one RGBA value in a runtime object, and rgba() and alpha() read it back. A
 * default-constructed colour holds RGBA's default value, and nothing is changed after
 * construction.
 */
#pragma once
// Colours as premultiplication-free RGBA components in 0..1.

#include "coregraphics/CGColor.h"
#include "runtime/Runtime.h"

class UIColor : public rt::Object {
    RT_OBJECT(UIColor, rt::Object)
public:
    UIColor() = default;
    explicit UIColor(RGBA c) : rgba_(c) {}

    static rt::Ref<UIColor> colorWithRedGreenBlueAlpha(CGFloat r, CGFloat g, CGFloat b, CGFloat a);
    static rt::Ref<UIColor> colorWithWhiteAlpha(CGFloat white, CGFloat a);
    static rt::Ref<UIColor> blackColor();
    static rt::Ref<UIColor> whiteColor();
    static rt::Ref<UIColor> clearColor();

    RGBA rgba() const { return rgba_; }
    CGFloat alpha() const { return rgba_.a; }

private:
    RGBA rgba_;
};
