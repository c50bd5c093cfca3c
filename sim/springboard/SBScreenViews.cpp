/*
 * Paints the whole device screen as three stacked pages, home, front app and lock, under a shared
 * status bar. Each page draws through a cache keyed by its own address and checked against its
 * version number and clock text. Setters bump the version only when something visible changes.
 * SBScreenView owns the pages, and show() chooses which one is visible from the given state.
 */
#include "springboard/SBScreenViews.h"

#include "coregraphics/CGContext.h"
#include "springboard/Painting.h"
#include "springboard/SBIconController.h"
#include "springboard/WallClock.h"

#include <algorithm>
#include <cstdio>

namespace {

const RGBA kWhite{1, 1, 1, 1};

// Tiles without an icon image give a null bitmap, which drawIcon receives as it is.
std::shared_ptr<const cg::Bitmap> pictureOf(const sb::AppTile& app) { return app.icon ? app.icon->bitmap() : nullptr; }

void drawStatusBar(cg::Context& ctx, double width, const std::string& carrier, bool opaque) {
    // The bar is 20 points tall, solid black when opaque and 45% black otherwise.
    ctx.setColor({0, 0, 0, opaque ? 1.0 : 0.45});
    ctx.fillRect({{0, 0}, {width, 20}});
    // Signal bars.
    for (int i = 0; i < 5; ++i) {
        ctx.setColor(kWhite);
        // Five dots 6 points apart, starting at x 7.
        ctx.addCircle(7 + i * 6, 10, 2.2);
        ctx.fill();
    }
    ctx.drawText(carrier, {{38, 0}, {90, 20}}, {12, false}, kWhite, cg::TextAlignment::Left);
    ctx.drawText(sb::wallClockTimeText(), {{0, 0}, {width, 20}}, {12, true}, kWhite, cg::TextAlignment::Center);
    // Battery.
    const double bx = width - 32;
    ctx.setColor(kWhite);
    ctx.setLineWidth(1);
    ctx.addRect({{bx + 0.5, 6.5}, {22, 9}});
    ctx.stroke();
    ctx.fillRect({{bx + 23, 9}, {2, 4}});
    ctx.fillRect({{bx + 2, 8}, {17, 6}});
}

}  // namespace

// ---- A page ----

void SBScreenPageView::setCarrier(const std::string& carrier) {
    // An unchanged carrier keeps the version, so the cached picture is reused.
    if (carrier == carrier_) return;
    carrier_ = carrier;
    changed();
}

uint64_t SBScreenPageView::newVersion() {
    // One counter serves every page, so no two changes on any pages share a version number.
    static uint64_t counter = 0;
    return ++counter;
}

void SBScreenPageView::changed() { version_ = newVersion(); }

std::string SBScreenPageView::clockTexts() const { return sb::wallClockTimeText(); }

void SBScreenPageView::draw(cg::Context& ctx, CGRect bounds) const {
    UIView::draw(ctx, bounds);
    const double w = bounds.size.width, h = bounds.size.height;
    // A page with no area draws nothing beyond the base view.
    if (w <= 0 || h <= 0) return;
    char key[64];
    std::snprintf(key, sizeof key, "screen:%p", static_cast<const void*>(this));
    // The cache redraws whenever the version or the clock text changes, so a page repaints once a
    // minute at most unless something else changed.
    ctx.drawCached(key, std::to_string(version_) + "|" + clockTexts(), bounds, true, [&](cg::Context& c, CGRect r) {
        c.save();
        c.translate(r.origin.x, r.origin.y);
        // The page is painted at its own size and scaled to whatever rectangle the cache asks for.
        c.scale(r.size.width / w, r.size.height / h);
        c.translate(-bounds.origin.x, -bounds.origin.y);
        paintPage(c, w, h);
        drawStatusBar(c, w, carrier_, opaqueStatusBar());
        c.restore();
    });
}

// ---- Home screen ----

void SBHomeScreenView::paintPage(cg::Context& ctx, CGFloat w, CGFloat h) const {
    sb::paint::drawWallpaper(ctx, w, h, false);
    const sb::HomeScreenLayout g(w, h);
    // Page dots.
    for (int d = 0; d < 3; ++d) {
        // Three dots 12 points apart, centred, 12 points above the dock, with the first one
        // bright.
        ctx.setColor({1, 1, 1, d == 0 ? 0.95 : 0.4});
        ctx.addCircle(w / 2 + (d - 1) * 12, h - g.dockHeight - 12, 3);
        ctx.fill();
    }
    // Dock shelf.
    ctx.setGradient(
        cg::Gradient::linear({0, h - g.dockHeight}, {0, h}, {{0, {1, 1, 1, 0.30}}, {1, {1, 1, 1, 0.10}}}));
    ctx.fillRect({{0, h - g.dockHeight}, {w, g.dockHeight}});
    ctx.setColor({1, 1, 1, 0.55});
    ctx.fillRect({{0, h - g.dockHeight}, {w, 1}});
}

// ---- App screen ----

void SBAppScreenView::setApp(sb::AppTile app) {
    // Setting the same tile again leaves the version unchanged.
    if (app == app_) return;
    app_ = std::move(app);
    changed();
}

void SBAppScreenView::paintPage(cg::Context& ctx, CGFloat w, CGFloat h) const {
    ctx.setColor({0.94, 0.94, 0.96, 1});
    ctx.paint();
    // Navigation bar with the app's name.
    ctx.setGradient(cg::Gradient::linear({0, 20}, {0, 64}, {{0, {0.62, 0.68, 0.78, 1}}, {1, {0.40, 0.47, 0.60, 1}}}));
    ctx.fillRect({{0, 20}, {w, 44}});
    ctx.drawText(app_.name, {{0, 20}, {w, 44}}, {19, true}, kWhite, cg::TextAlignment::Center, true);
    sb::paint::drawIcon(ctx, pictureOf(app_), app_.name, app_.identifier, 8, 27, 30);
    // Rows of placeholder content.
    double y = 64;
    int row = 0;
    // Rows 44 points tall repeat from y 64 until the bottom of the page.
    while (y < h) {
        ctx.setColor(kWhite);
        ctx.fillRect({{0, y}, {w, 43}});
        ctx.setColor({0.85, 0.85, 0.87, 1});
        ctx.fillRect({{0, y + 43}, {w, 1}});
        // Each row's swatch colour comes from the app identifier joined with the row number, so it
        // stays the same between redraws.
        const RGBA c = sb::paint::tileColor(app_.identifier + std::to_string(row));
        ctx.setColor({c.r, c.g, c.b, 0.85});
        ctx.fillRoundedRect({{10, y + 8}, {28, 28}}, 5);
        ctx.setColor({0.30, 0.30, 0.33, 1});
        // Bar widths vary by row and are capped at the width less 70: row 1 gets 127 points and
        // row 2 gets 164.
        ctx.fillRect({{48, y + 12}, {std::min(w - 70, 90.0 + (row * 37) % 120), 8}});
        ctx.setColor({0.70, 0.70, 0.73, 1});
        ctx.fillRect({{48, y + 26}, {std::min(w - 70, 140.0 + (row * 53) % 90), 6}});
        y += 44;
        ++row;
    }
}

// ---- Lock screen ----

std::string SBLockScreenView::clockTexts() const { return sb::wallClockTimeText() + "|" + sb::wallClockDateText(); }

void SBLockScreenView::paintPage(cg::Context& ctx, CGFloat w, CGFloat h) const {
    sb::paint::drawWallpaper(ctx, w, h, true);
    ctx.setColor({0, 0, 0, 0.5});
    ctx.fillRect({{0, 20}, {w, 95}});
    ctx.drawText(sb::wallClockTimeText(), {{0, 22}, {w, 62}}, {54, false}, kWhite, cg::TextAlignment::Center);
    ctx.drawText(sb::wallClockDateText(), {{0, 84}, {w, 24}}, {15, false}, kWhite, cg::TextAlignment::Center);
    ctx.setColor({0, 0, 0, 0.5});
    ctx.fillRect({{0, h - 96}, {w, 96}});
    ctx.setColor({1, 1, 1, 0.15});
    ctx.fillRoundedRect({{20, h - 70}, {w - 40, 44}}, 10);
    ctx.setColor({1, 1, 1, 0.95});
    // The knob sits at the left of the track, with an arrow on it and the prompt text to its
    // right.
    ctx.fillRoundedRect({{24, h - 66}, {70, 36}}, 8);
    ctx.drawText("\u2192", {{24, h - 66}, {70, 36}}, {22, true}, {0.45, 0.45, 0.5, 1}, cg::TextAlignment::Center);
    ctx.drawText("slide to unlock", {{100, h - 70}, {w - 130, 44}}, {20, false}, {1, 1, 1, 0.85},
                 cg::TextAlignment::Center);
}

// ---- The root ----

SBScreenView::SBScreenView(CGRect frame) : UIView(frame) {
    const CGRect page{{0, 0}, frame.size};
    home_ = rt::make<SBHomeScreenView>(page);
    app_ = rt::make<SBAppScreenView>(page);
    lock_ = rt::make<SBLockScreenView>(page);
    // Every page covers the screen, and one always shows.
    for (UIView* v : {static_cast<UIView*>(home_.get()), static_cast<UIView*>(app_.get()), static_cast<UIView*>(lock_.get())}) {
        // The pages only paint and never take touches, nor does the root below.
        v->setUserInteractionEnabled(NO);
        v->setOpaque(YES);
        addSubview(v);
    }
    setUserInteractionEnabled(NO);
    setOpaque(YES);
    // Shows the default state, so a page is visible from the start.
    show({});
}

void SBScreenView::show(sb::ScreenState state) {
    for (SBScreenPageView* page : {static_cast<SBScreenPageView*>(home_.get()), static_cast<SBScreenPageView*>(app_.get()),
                                   static_cast<SBScreenPageView*>(lock_.get())})
        page->setCarrier(state.carrier);
    // When no app is in front the last app tile is kept, only hidden.
    if (state.hasFrontApp) app_->setApp(std::move(state.frontApp));
    // Locked shows only the lock page; unlocked with a front app shows only the app page;
    // otherwise only the home page shows.
    lock_->setHidden(!state.locked);
    app_->setHidden(state.locked || !state.hasFrontApp);
    home_->setHidden(state.locked || state.hasFrontApp);
}
