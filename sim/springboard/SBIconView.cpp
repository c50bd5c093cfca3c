/*
 * Draws and drives an icon view, and keeps the app switcher's map from icons to their views. An
 * SBIconView holds its icon and an unowned delegate. It draws the picture, the label and an
 * optional close box, and turns tap and long-press gestures into iconTapped: and
 * iconHandleLongPress: messages to that delegate. SBIconViewMap makes each view on first request,
 * with the switcher controller as delegate, and owns it until it is removed.
 */
#include "springboard/SBIconView.h"

#include "coregraphics/CGContext.h"
#include "springboard/Classes.h"
#include "springboard/Painting.h"
#include "springboard/SBAppSwitcherController.h"
#include "springboard/SBApplication.h"
#include "springboard/SBAwayViews.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIImage.h"

#include <algorithm>

rt::Object* SBIconView::initWithDefaultSize() {
    CGSize size = sb::defaultIconViewSize();
    // The frame always starts at the origin; callers such as the home-screen reload set the real
    // frame afterwards.
    setFrame(CGRect{{0, 0}, size});
    attachRecognizers();
    return this;
}

void SBIconView::attachRecognizers() {
    // The flag makes repeated init calls add the two recognizers only once.
    if (recognizersAttached_) return;
    recognizersAttached_ = true;
    // Interned once: every reload of the switcher makes a view for each running app.
    static const rt::SEL handleTap = rt::sel("_handleTap:");
    static const rt::SEL handleLongPress = rt::sel("_handleLongPress:");
    auto tap = rt::make<UITapGestureRecognizer>(this, handleTap);
    auto hold = rt::make<UILongPressGestureRecognizer>(this, handleLongPress);
    addGestureRecognizer(tap.get());
    addGestureRecognizer(hold.get());
}

// An object that is not an SBIcon clears the icon rather than being kept.
void SBIconView::setIcon(rt::Object* icon) { icon_ = rt::cast<SBIcon>(icon); }
rt::Object* SBIconView::icon() { return icon_.get(); }
// The delegate is stored as a plain pointer and not retained, so it must outlive the view or be
// reset.
void SBIconView::setDelegate(rt::Object* delegate) { delegate_ = delegate; }
rt::Object* SBIconView::delegate() { return delegate_; }

std::string SBIconView::label() const { return icon_ ? icon_->name() : std::string(); }

void SBIconView::draw(cg::Context& ctx, CGRect bounds) const {
    UIView::draw(ctx, bounds);
    const UIImage* image = icon_ ? rt::cast<UIImage>(icon_->image()) : nullptr;
    const std::string name = label();
    std::string key;
    if (auto* appIcon = dynamic_cast<const SBApplicationIcon*>(icon_.get()))
        if (appIcon->application()) key = appIcon->application()->identifier();
    const double w = bounds.size.width, h = bounds.size.height;
    // The picture is the shorter side less 3 points, never negative, and is centred horizontally.
    // A 60 by 75 view gives a 57-point picture 1.5 points in from the left.
    const double side = std::max(0.0, std::min(w, h) - 3);
    const double x = bounds.origin.x + (w - side) / 2, y = bounds.origin.y;
    sb::paint::drawIcon(ctx, image ? image->bitmap() : nullptr, name, key, x, y, side);
    // The label box is 20 points wider than the view, so a long name may spill 10 points past each
    // edge before being cut off.
    ctx.drawText(name, {{bounds.origin.x - 10, y + side + 1}, {w + 20, 13}}, {10, false}, {1, 1, 1, 1},
                 cg::TextAlignment::Center, true);
    if (closeBox_) {
        ctx.setColor({0.1, 0.1, 0.1, 1});
        // The close box sits on the picture's top-left corner: a dark disc of radius 10 with a
        // white rim, crossed by two short white strokes.
        ctx.addCircle(x + 3, y + 3, 10);
        ctx.fillKeepingPath();
        ctx.setColor({1, 1, 1, 1});
        ctx.setLineWidth(2);
        ctx.stroke();
        ctx.moveTo(x - 1, y - 1);
        ctx.lineTo(x + 7, y + 7);
        ctx.moveTo(x + 7, y - 1);
        ctx.lineTo(x - 1, y + 7);
        ctx.stroke();
    }
}

void SBIconView::handleTap(rt::Object*) {
    static const rt::Message<void(rt::Object*)> iconTapped("iconTapped:");
    rt::Ref<SBIconView> keepAlive(this);  // the delegate may close the app and drop this view
    iconTapped(delegate_, this);
}

void SBIconView::handleLongPress(rt::Object* recognizer) {
    // SpringBoard reacts once per hold, when it is recognised, not on every movement of the finger.
    auto* hold = rt::cast<UIGestureRecognizer>(recognizer);
    // Only the Began state is let through; an argument that is not a gesture recognizer is treated
    // as a recognised hold.
    if (hold && hold->state() != UIGestureRecognizerState::Began) return;
    static const rt::Message<void(rt::Object*)> longPress("iconHandleLongPress:");
    rt::Ref<SBIconView> keepAlive(this);
    longPress(delegate_, this);
}

void SBIconView::registerMethods(rt::Class* cls) {
    sb::registerInitWithFrame(cls);
    rt::addMethod<&SBIconView::initWithDefaultSize>(cls, "initWithDefaultSize");
    rt::addMethod<&SBIconView::setIcon>(cls, "setIcon:");
    rt::addMethod<&SBIconView::icon>(cls, "icon");
    rt::addMethod<&SBIconView::setDelegate>(cls, "setDelegate:");
    rt::addMethod<&SBIconView::delegate>(cls, "delegate");
    rt::addMethod<&SBIconView::handleTap>(cls, "_handleTap:");
    rt::addMethod<&SBIconView::handleLongPress>(cls, "_handleLongPress:");
}

// ---- The switcher's map ----

SBIconViewMap* SBIconViewMap::switcherMap() { return sb::shared<SBIconViewMap>("SBIconViewMap"); }

rt::Object* SBIconViewMap::iconViewForIcon(rt::Object* icon) {
    if (!icon) return nullptr;
    // An existing view is returned unchanged, so its icon and delegate are not reset.
    if (SBIconView* view = existingIconViewForIcon(icon)) return view;
    rt::Ref<SBIconView> view = sb::makeInstance<SBIconView>("SBIconView");
    if (!view) return nullptr;
    view->initWithDefaultSize();
    view->setIcon(icon);
    // New views report their taps to the switcher controller rather than to the icon controller.
    view->setDelegate(SBAppSwitcherController::sharedInstance());
    SBIconView* raw = view.get();
    // The map keeps the owning reference; the raw pointer returned stays valid only until the
    // entry is removed or replaced.
    views_[icon] = std::move(view);
    return raw;
}

SBIconView* SBIconViewMap::existingIconViewForIcon(rt::Object* icon) const {
    auto it = views_.find(icon);
    return it == views_.end() ? nullptr : it->second.get();
}

void SBIconViewMap::setIconView(rt::Object* icon, rt::Ref<SBIconView> view) {
    // A null icon is ignored, while a null view is stored as it is.
    if (icon) views_[icon] = std::move(view);
}

// Erasing drops the map's reference, which may destroy the view.
void SBIconViewMap::removeIconViewForIcon(rt::Object* icon) { views_.erase(icon); }

void SBIconViewMap::registerMethods(rt::Class* cls, bool hasSwitcherMap) {
    rt::addMethod<&SBIconViewMap::iconViewForIcon>(cls, "iconViewForIcon:");
    if (hasSwitcherMap) {
        rt::addClassMethod(cls, "switcherMap", +[](rt::Class*, rt::SEL) -> rt::Object* {
            return SBIconViewMap::switcherMap();
        });
    }
}
