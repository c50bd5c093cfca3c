// The renderer on its own: what a frame shows is the presentation geometry at the clock's instant,
// windows stacked by level over the screen's backdrop, hidden and transparent views skipped, scroll
// views clipped and offset, each view painted by its own drawing, the brightness dimming it all.

#include "coregraphics/CGContext.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "render/Renderer.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIWindow.h"

#include <gtest/gtest.h>

namespace {

// Reads the packed pixel at device coordinates; with a scale of 2, point (x, y) sits at pixel (2x,
// 2y).
uint32_t argb(const cg::Bitmap& img, int x, int y) { return img.at(x, y); }

// Colors are packed as alpha, red, green, blue from the top byte down, so blend checks shift by 16
// for red and take the low byte for blue.
constexpr uint32_t kRed = 0xFFFF0000, kWhite = 0xFFFFFFFF, kBlue = 0xFF0000FF, kBlack = 0xFF000000;

// A view with a look of its own: green over the left half of its bounds, counting its paintings.
class HalfGreen : public UIView {
public:
    using UIView::UIView;
    // Lets the base class paint first, then covers the left half of bounds, so a 20-point-wide
    // view shows green over its first 10 points only.
    void draw(cg::Context& ctx, CGRect bounds) const override {
        ++paintings;
        UIView::draw(ctx, bounds);
        ctx.setColor({0, 1, 0, 1});
        ctx.fillRect({bounds.origin, {bounds.size.width / 2, bounds.size.height}});
    }
    // Mutable because draw is const; counts how often the renderer asked this view to draw.
    mutable int paintings = 0;
};

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetProcess();
        // A 100 by 80 point screen at scale 2 gives frames of 200 by 160 pixels.
        uikit::configureScreen({100, 80}, 2);
        UIScreen::mainScreen()->setBrightness(1);
        base = rt::make<UIWindow>(CGRect{{0, 0}, {100, 80}});
        base->setBackgroundColor(UIColor::whiteColor().get());
        base->makeKeyAndVisible();
    }
    void TearDown() override {
        base = nullptr;
        platform::resetProcess();
    }
    cg::Bitmap frame() { return renderer.draw(); }
    // Adds a colored view under parent and hands back a reference so the test can change it later.
    rt::Ref<UIView> square(UIView* parent, CGRect r, rt::Ref<UIColor> c) {
        auto v = rt::make<UIView>(r);
        v->setBackgroundColor(c.get());
        parent->addSubview(v.get());
        return v;
    }

    rt::Ref<UIWindow> base;
    render::Renderer renderer;
};

TEST_F(RendererTest, DrawsAtDevicePixelsInPresentationGeometry) {
    auto v = square(base.get(), {{0, 0}, {10, 10}}, UIColor::colorWithRedGreenBlueAlpha(1, 0, 0, 1));
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, UIViewAnimationOptionCurveLinear,
        [&] { v->setTransform(CGAffineTransformTranslate(v->transform(), 60, 0)); }, nullptr);
    // The animation has not advanced yet, so this frame shows the square at its starting place.
    cg::Bitmap start = frame();
    ASSERT_EQ(start.width, 200);
    ASSERT_EQ(start.height, 160);
    EXPECT_EQ(argb(start, 10, 10), kRed);  // the model value is already at +60, the screen not yet
    platform::advance(0.5);
    cg::Bitmap half = frame();
    // At 0.5 of a linear one-second animation the square spans points 30 to 40, so point (5, 5)
    // shows the white window again.
    EXPECT_EQ(argb(half, 10, 10), kWhite);
    EXPECT_EQ(argb(half, 2 * 30 + 10, 10), kRed);  // halfway: +30 points
    platform::advance(0.5);
    cg::Bitmap end = frame();
    EXPECT_EQ(argb(end, 2 * 60 + 10, 10), kRed);
    EXPECT_EQ(argb(end, 2 * 30 + 10, 10), kWhite);
}

TEST_F(RendererTest, StacksWindowsByLevelAndSkipsHiddenAndTransparentViews) {
    // Made visible first but at level 10, so it is drawn above the level-5 window that follows.
    auto high = rt::make<UIWindow>(CGRect{{0, 0}, {50, 50}});
    high->setWindowLevel(10);
    high->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0, 0, 1, 1).get());
    high->makeKeyAndVisible();
    auto low = rt::make<UIWindow>(CGRect{{0, 0}, {100, 80}});
    low->setWindowLevel(5);  // made visible later, but lower
    low->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(1, 0, 0, 1).get());
    low->makeKeyAndVisible();
    auto hidden = square(high.get(), {{0, 0}, {10, 10}}, UIColor::whiteColor());
    hidden->setHidden(YES);
    auto clear = square(high.get(), {{10, 0}, {10, 10}}, UIColor::whiteColor());
    clear->setAlpha(0);
    auto half = square(high.get(), {{20, 0}, {10, 10}}, UIColor::whiteColor());
    half->setAlpha(0.5);
    // Point (2.5, 2.5) lies in the hidden square and point (12.5, 2.5) in the transparent one, so
    // both show blue; point (75, 75) is outside the 50-point window and shows red.
    cg::Bitmap f = frame();
    EXPECT_EQ(argb(f, 5, 5), kBlue);
    EXPECT_EQ(argb(f, 25, 5), kBlue);
    EXPECT_EQ(argb(f, 150, 150), kRed);
    // Point (22.5, 2.5) is white at half alpha over blue: red near 128, blue still 255.
    uint32_t blend = argb(f, 45, 5);
    EXPECT_NEAR(int((blend >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(int(blend & 0xFF), 255, 1);
    // A window its last owner released leaves the screen.
    low = nullptr;
    // Point (75, 75) now falls through to the white base window.
    EXPECT_EQ(argb(frame(), 150, 150), kWhite);
}

TEST_F(RendererTest, ScrollViewsClipAndShiftTheirContent) {
    auto scroll = rt::make<UIScrollView>(CGRect{{10, 10}, {40, 40}});
    base->addSubview(scroll.get());
    scroll->setContentSize({80, 40});
    square(scroll.get(), {{0, 0}, {20, 20}}, UIColor::colorWithRedGreenBlueAlpha(1, 0, 0, 1));
    square(scroll.get(), {{45, 0}, {20, 20}}, UIColor::colorWithRedGreenBlueAlpha(0, 0, 1, 1));
    // The scroll view sits at (10, 10), so content point (5, 5) appears at screen point (15, 15)
    // in the red square; the blue square at content x 45 would start at screen x 55, past the
    // scroll view's right edge at 50.
    cg::Bitmap f = frame();
    EXPECT_EQ(argb(f, 2 * 15, 2 * 15), kRed);
    EXPECT_EQ(argb(f, 2 * 57, 2 * 15), kWhite) << "outside the scroll view's bounds: clipped";
    scroll->setContentOffset({40, 0});
    f = frame();
    EXPECT_EQ(argb(f, 2 * 12, 2 * 15), kWhite);  // content x 42: between the squares
    EXPECT_EQ(argb(f, 2 * 17, 2 * 15), kBlue);   // content x 47 shows at 10 + 47 - 40
}

TEST_F(RendererTest, ShowsWhatEachViewDrawsInItsBoundsAtItsAlpha) {
    auto v = rt::make<HalfGreen>(CGRect{{10, 10}, {20, 10}});
    base->addSubview(v.get());
    cg::Bitmap f = frame();
    EXPECT_EQ(v->paintings, 1);
    // Point (12, 15) is 2 points into the view's green left half; point (25, 15) is in its undrawn
    // right half.
    EXPECT_EQ(argb(f, 2 * 12, 2 * 15), 0xFF00FF00u);
    EXPECT_EQ(argb(f, 2 * 25, 2 * 15), kWhite) << "the right half is not drawn";
    v->setAlpha(0.5);
    f = frame();
    // Green at half alpha over the white window keeps green at 255 and leaves red near 128.
    uint32_t blend = argb(f, 2 * 12, 2 * 15);
    EXPECT_NEAR(int((blend >> 16) & 0xFF), 128, 2);
    EXPECT_EQ((blend >> 8) & 0xFF, 0xFFu);
    v->setHidden(YES);
    frame();
    EXPECT_EQ(v->paintings, 2) << "a hidden view is not asked to draw";
}

TEST_F(RendererTest, TheScreenBackdropLiesUnderEveryWindowAndIsNoWindow) {
    // Point (50, 40), the screen's centre, is covered by the white base window.
    EXPECT_EQ(argb(frame(), 100, 80), kWhite);
    base->setHidden(YES);
    EXPECT_EQ(argb(frame(), 100, 80), kBlack) << "nothing on screen, and nothing left of the last frame";
    auto half = rt::make<UIView>(CGRect{{0, 0}, {50, 80}});
    half->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0, 0, 1, 1).get());
    uikit::setScreenBackdrop(half.get());
    cg::Bitmap f = frame();
    // Point (10, 40) is inside the 50-point-wide backdrop.
    EXPECT_EQ(argb(f, 20, 80), kBlue);
    EXPECT_EQ(argb(f, 150, 80), kBlack) << "beside a backdrop that does not cover the screen";
    auto backdrop = rt::make<UIView>(CGRect{{0, 0}, {100, 80}});
    backdrop->setOpaque(YES);
    backdrop->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(1, 0, 0, 1).get());
    uikit::setScreenBackdrop(backdrop.get());
    EXPECT_EQ(argb(frame(), 100, 80), kRed);
    EXPECT_TRUE(uikit::windowsOnScreen().empty());
    EXPECT_EQ(uikit::hitTestScreen({50, 40}), nullptr) << "the backdrop takes no touches";
    base->makeKeyAndVisible();
    EXPECT_EQ(argb(frame(), 100, 80), kWhite);
    platform::resetProcess();
    EXPECT_EQ(uikit::screenBackdrop(), nullptr) << "a new process starts without one";
}

TEST_F(RendererTest, TheBrightnessDimsTheWholeScreen) {
    UIScreen::mainScreen()->setBrightness(0);
    // White's 255 in each color channel times 0.4 gives 102, while alpha stays full.
    uint32_t dimmed = argb(frame(), 100, 80);
    EXPECT_NEAR(int((dimmed >> 16) & 0xFF), 102, 1) << "at the lowest brightness 40 % of the light is left";
    EXPECT_EQ(dimmed >> 24, 0xFFu);
}

}  // namespace
