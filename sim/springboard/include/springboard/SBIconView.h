#pragma once
// Icon views and the switcher's icon-view map. An icon view shows its icon's picture and name; its
// own tap and long-press recognizers report to its delegate (the switcher controller for the
// switcher's views): a tap as `iconTapped:`, a hold of 0.5 s as `iconHandleLongPress:`, and a tap
// on its close box, when it shows one, as `iconCloseBoxTapped:`, all sent through the runtime with
// the view as the argument.

#include "springboard/SBIcon.h"
#include "uikit/UIView.h"

#include <map>

// The close box in an icon view's top-left corner; its tap is the icon view's to report.
class SBCloseBoxView : public UIView {
    RT_OBJECT(SBCloseBoxView, UIView)
public:
    using UIView::UIView;
    // A dark disc with a white rim and a white cross.
    void draw(cg::Context& context, CGRect bounds) const override;
};

class SBIconView : public UIView {
public:
    SBIconView() = default;

    // Where the view shows its icon; the home screen labels its icons larger than the switcher.
    enum class Location { Switcher, HomeScreen };
    Location location() const { return location_; }
    void setLocation(Location location) { location_ = location; }

    // Runtime: `initWithDefaultSize` (rt::Object*()), self with a frame of SpringBoard's default
    // icon view size at the origin, and the recognizers attached.
    rt::Object* initWithDefaultSize();
    // Runtime: `setIcon:`/`icon`, `setDelegate:`/`delegate`. The icon is held; the delegate is not.
    void setIcon(rt::Object* icon);
    rt::Object* icon();
    void setDelegate(rt::Object* delegate);
    rt::Object* delegate();

    SBIcon* sbIcon() const { return icon_.get(); }
    // The name shown under the picture ("" without an icon).
    std::string label() const;
    // Whether the switcher's close box is showing on this view (after SpringBoard's own long press).
    bool showsCloseBox() const { return closeBox_ && !closeBox_->isHidden(); }
    // Shows or hides the close box (a subview, made on first showing).
    void setShowsCloseBox(bool shows);
    SBCloseBoxView* closeBox() const { return closeBox_.get(); }
    // The icon's picture (or a tile) at the top and its name under it; the close box draws itself.
    void draw(cg::Context& context, CGRect bounds) const override;

    // Gesture actions (registered as "_handleTap:", "_handleLongPress:" and "_closeBoxTapped:").
    void handleTap(rt::Object* recognizer);
    void handleLongPress(rt::Object* recognizer);
    void closeBoxTapped(rt::Object* recognizer);

    static void registerMethods(rt::Class* cls);

private:
    void attachRecognizers();

    rt::Ref<SBIcon> icon_;
    rt::Object* delegate_ = nullptr;
    bool recognizersAttached_ = false;
    rt::Ref<SBCloseBoxView> closeBox_;
    Location location_ = Location::Switcher;
};

// The map from icons to the views that show them in one place of SpringBoard. iOS 6 only has
// `switcherMap`; it hands out the switcher's own view of an icon, making one when the switcher has
// none yet.
class SBIconViewMap : public rt::Object {
public:
    // Runtime class method (iOS 6): `switcherMap` (rt::Object*()).
    static SBIconViewMap* switcherMap();

    // Runtime: `iconViewForIcon:` (rt::Object*(rt::Object*)); null for null.
    rt::Object* iconViewForIcon(rt::Object* icon);
    // The map's view of `icon`, null when it has none (no new view is made).
    SBIconView* existingIconViewForIcon(rt::Object* icon) const;
    void setIconView(rt::Object* icon, rt::Ref<SBIconView> view);
    void removeIconViewForIcon(rt::Object* icon);
    void clear() { views_.clear(); }

    static void registerMethods(rt::Class* cls, bool hasSwitcherMap);

private:
    std::map<rt::Object*, rt::Ref<SBIconView>> views_;
};
