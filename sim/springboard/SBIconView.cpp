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
    setFrame(CGRect{{0, 0}, size});
    attachRecognizers();
    return this;
}

void SBIconView::attachRecognizers() {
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

void SBIconView::setIcon(rt::Object* icon) { icon_ = rt::cast<SBIcon>(icon); }
rt::Object* SBIconView::icon() { return icon_.get(); }
void SBIconView::setDelegate(rt::Object* delegate) { delegate_ = delegate; }
rt::Object* SBIconView::delegate() { return delegate_; }

std::string SBIconView::label() const { return icon_ ? icon_->name() : std::string(); }

void SBIconView::setShowsCloseBox(bool shows) {
    if (!shows) {
        if (closeBox_) closeBox_->setHidden(YES);
        return;
    }
    if (!closeBox_) {
        // Centred on the picture's top-left corner; only its part inside the icon view takes
        // touches, as touches are hit-tested within the icon view's bounds first.
        const CGFloat side = std::max<CGFloat>(0, std::min(bounds_.size.width, bounds_.size.height) - 3);
        const CGPoint corner{(bounds_.size.width - side) / 2 + 3, 3};
        closeBox_ = rt::make<SBCloseBoxView>(CGRect{{corner.x - 11, corner.y - 11}, {22, 22}});
        static const rt::SEL tapped = rt::sel("_closeBoxTapped:");
        auto tap = rt::make<UITapGestureRecognizer>(this, tapped);
        closeBox_->addGestureRecognizer(tap.get());
        addSubview(closeBox_.get());
    }
    closeBox_->setHidden(NO);
}

void SBIconView::closeBoxTapped(rt::Object*) {
    static const rt::Message<void(rt::Object*)> closeBoxTapped("iconCloseBoxTapped:");
    rt::Ref<SBIconView> keepAlive(this);  // closing the app drops this view from the switcher
    closeBoxTapped(delegate_, this);
}

void SBIconView::draw(cg::Context& ctx, CGRect bounds) const {
    UIView::draw(ctx, bounds);
    const UIImage* image = icon_ ? rt::cast<UIImage>(icon_->image()) : nullptr;
    const std::string name = label();
    std::string key;
    if (auto* appIcon = dynamic_cast<const SBApplicationIcon*>(icon_.get()))
        if (appIcon->application()) key = appIcon->application()->identifier();
    const double w = bounds.size.width, h = bounds.size.height;
    const double side = std::max(0.0, std::min(w, h) - 3);
    const double x = bounds.origin.x + (w - side) / 2, y = bounds.origin.y;
    sb::paint::drawIcon(ctx, image ? image->bitmap() : nullptr, name, key, x, y, side);
    if (location_ == Location::HomeScreen) {
        ctx.drawText(name, {{x - 8, y + side + 2}, {side + 16, 14}}, {11, false}, {1, 1, 1, 1}, cg::TextAlignment::Center,
                     true);
    } else {
        ctx.drawText(name, {{bounds.origin.x - 10, y + side + 1}, {w + 20, 13}}, {10, false}, {1, 1, 1, 1},
                     cg::TextAlignment::Center, true);
    }
}

void SBCloseBoxView::draw(cg::Context& ctx, CGRect bounds) const {
    const double cx = CGRectGetMidX(bounds), cy = CGRectGetMidY(bounds);
    // Whatever path the icon's drawing left must not join the disc.
    ctx.beginPath();
    ctx.setColor({0.1, 0.1, 0.1, 1});
    ctx.addCircle(cx, cy, 10);
    ctx.fillKeepingPath();
    ctx.setColor({1, 1, 1, 1});
    ctx.setLineWidth(2);
    ctx.stroke();
    ctx.moveTo(cx - 4, cy - 4);
    ctx.lineTo(cx + 4, cy + 4);
    ctx.moveTo(cx + 4, cy - 4);
    ctx.lineTo(cx - 4, cy + 4);
    ctx.stroke();
}

void SBIconView::handleTap(rt::Object*) {
    static const rt::Message<void(rt::Object*)> iconTapped("iconTapped:");
    rt::Ref<SBIconView> keepAlive(this);  // the delegate may close the app and drop this view
    iconTapped(delegate_, this);
}

void SBIconView::handleLongPress(rt::Object* recognizer) {
    // SpringBoard reacts once per hold, when it is recognised, not on every movement of the finger.
    auto* hold = rt::cast<UIGestureRecognizer>(recognizer);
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
    rt::addMethod<&SBIconView::closeBoxTapped>(cls, "_closeBoxTapped:");
}

// ---- The switcher's map ----

SBIconViewMap* SBIconViewMap::switcherMap() { return sb::shared<SBIconViewMap>("SBIconViewMap"); }

rt::Object* SBIconViewMap::iconViewForIcon(rt::Object* icon) {
    if (!icon) return nullptr;
    if (SBIconView* view = existingIconViewForIcon(icon)) return view;
    rt::Ref<SBIconView> view = sb::makeInstance<SBIconView>("SBIconView");
    if (!view) return nullptr;
    view->initWithDefaultSize();
    view->setIcon(icon);
    view->setDelegate(SBAppSwitcherController::sharedInstance());
    SBIconView* raw = view.get();
    views_[icon] = std::move(view);
    return raw;
}

SBIconView* SBIconViewMap::existingIconViewForIcon(rt::Object* icon) const {
    auto it = views_.find(icon);
    return it == views_.end() ? nullptr : it->second.get();
}

void SBIconViewMap::setIconView(rt::Object* icon, rt::Ref<SBIconView> view) {
    if (icon) views_[icon] = std::move(view);
}

void SBIconViewMap::removeIconViewForIcon(rt::Object* icon) { views_.erase(icon); }

void SBIconViewMap::registerMethods(rt::Class* cls, bool hasSwitcherMap) {
    rt::addMethod<&SBIconViewMap::iconViewForIcon>(cls, "iconViewForIcon:");
    if (hasSwitcherMap) {
        rt::addClassMethod(cls, "switcherMap", +[](rt::Class*, rt::SEL) -> rt::Object* {
            return SBIconViewMap::switcherMap();
        });
    }
}
