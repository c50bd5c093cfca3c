// The drawing context: transforms and clips apply to what is drawn, a transparency layer is
// composited once at its alpha, and a kept picture shows what drawing directly shows, painted
// again only when its version or size changes.

#include "coregraphics/CGContext.h"
#include "coregraphics/CGDrawingCache.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kWhite = 0xFFFFFFFF;

cg::Bitmap white(int w, int h) { return cg::Bitmap(w, h, kWhite); }

int red(uint32_t p) { return int((p >> 16) & 0xFF); }
int green(uint32_t p) { return int((p >> 8) & 0xFF); }

TEST(Context, TransformsAndClipsApplyToWhatIsDrawn) {
    cg::Bitmap b = white(40, 40);
    {
        cg::Context ctx(b);
        ctx.scale(2, 2);
        ctx.translate(5, 0);
        ctx.save();
        ctx.clipToRect({{0, 0}, {5, 20}});
        ctx.setColor({1, 0, 0, 1});
        ctx.fillRect({{0, 0}, {10, 10}});  // clipped to 5 points wide
        ctx.restore();
        ctx.setColor({0, 1, 0, 1});
        ctx.fillRect({{0, 15}, {2, 2}});  // the clip ended with restore
    }
    EXPECT_EQ(b.at(10, 5), kRed);
    EXPECT_EQ(b.at(19, 19), kRed);
    EXPECT_EQ(b.at(21, 5), kWhite) << "outside the clip";
    EXPECT_EQ(b.at(9, 5), kWhite) << "before the translation";
    EXPECT_EQ(b.at(11, 31), 0xFF00FF00u);
}

TEST(Context, ATransparencyLayerIsCompositedOnceAtItsAlpha) {
    cg::Bitmap b = white(10, 10);
    {
        cg::Context ctx(b);
        ctx.beginTransparencyLayer();
        ctx.setColor({1, 0, 0, 1});
        ctx.fillRect({{0, 0}, {10, 10}});
        ctx.fillRect({{0, 0}, {5, 10}});  // drawn twice inside: still opaque red in the layer
        ctx.endTransparencyLayer(0.5);
    }
    EXPECT_EQ(b.at(2, 2), b.at(7, 2)) << "overlaps inside the layer do not add up";
    EXPECT_NEAR(green(b.at(2, 2)), 128, 1);
    EXPECT_EQ(red(b.at(2, 2)), 255);
}

// Paints a red disc with a thin ring on white, which antialiasing makes sensitive to any offset or
// scale.
void paintDisc(cg::Context& c, CGRect r) {
    c.setColor({1, 1, 1, 1});
    c.fillRect(r);
    c.setColor({1, 0, 0, 1});
    c.addCircle(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2, r.size.width * 0.4);
    c.fillKeepingPath();
    c.setColor({0, 0, 1, 0.5});
    c.setLineWidth(r.size.width * 0.05);
    c.stroke();
}

TEST(Context, AKeptPictureLooksAsDrawnDirectlyAndIsPaintedOnlyWhenItChanges) {
    const CGRect where{{6, 4}, {12, 12}};
    cg::Bitmap direct = white(48, 48);
    {
        cg::Context ctx(direct);
        ctx.scale(2, 2);
        paintDisc(ctx, where);
    }

    cg::DrawingCache cache;
    int paintings = 0;
    auto draw = [&](const std::string& version, double scale) {
        cg::Bitmap b = white(int(24 * scale), int(24 * scale));
        cg::Context ctx(b, &cache);
        ctx.scale(scale, scale);
        ctx.drawCached("disc", version, where, true, [&](cg::Context& c, CGRect r) {
            ++paintings;
            paintDisc(c, r);
        });
        return b;
    };
    EXPECT_EQ(draw("1", 2).pixels, direct.pixels);
    EXPECT_EQ(draw("1", 2).pixels, direct.pixels);
    EXPECT_EQ(paintings, 1) << "the second frame copies the kept picture";
    draw("2", 2);
    EXPECT_EQ(paintings, 2) << "a new version is painted again";
    draw("2", 1);
    EXPECT_EQ(paintings, 3) << "so is another pixel size";
    EXPECT_EQ(cache.size(), 1u) << "one picture per key";

    // A rotated context cannot keep an upright picture: it draws directly each time.
    cg::Bitmap b = white(48, 48);
    {
        cg::Context ctx(b, &cache);
        ctx.translate(24, 24);
        ctx.rotate(0.3);
        ctx.drawCached("disc", "2", where, false, [&](cg::Context& c, CGRect r) {
            ++paintings;
            EXPECT_EQ(r, where) << "in the context's own space";
            paintDisc(c, r);
        });
    }
    EXPECT_EQ(paintings, 4);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
}

// Views come and go with every opening of a panel; a picture of one that is no longer drawn must
// not outlive the frame after it, or a long live session grows without end.
TEST(Context, AFrameKeepsOnlyThePicturesItDrew) {
    cg::DrawingCache cache;
    std::shared_ptr<int> held = std::make_shared<int>(0);
    auto frame = [&](std::initializer_list<const char*> keys) {
        cg::Bitmap b = white(24, 24);
        {
            cg::Context ctx(b, &cache);
            for (const char* key : keys)
                ctx.drawCached(key, "1", {{2, 2}, {8, 8}}, true, paintDisc, key == std::string("a") ? held : nullptr);
        }
        cache.endFrame();
    };
    frame({"a", "b"});
    EXPECT_EQ(cache.size(), 2u);
    frame({"b"});
    EXPECT_EQ(cache.size(), 1u) << "a picture left out of a frame is dropped";
    EXPECT_EQ(held.use_count(), 1) << "and so is what it kept alive";
    frame({"b", "c"});
    EXPECT_EQ(cache.size(), 2u);
}

TEST(Context, ImagesAreStretchedOverTheirRectangleWithOrWithoutACache) {
    auto image = std::make_shared<const cg::Bitmap>(2, 2, kRed);
    cg::DrawingCache cache;
    for (cg::DrawingCache* c : {static_cast<cg::DrawingCache*>(nullptr), &cache}) {
        cg::Bitmap b = white(20, 20);
        {
            cg::Context ctx(b, c);
            ctx.drawImage(image, {{5, 5}, {10, 10}});
        }
        EXPECT_EQ(b.at(7, 7), kRed);
        EXPECT_EQ(b.at(12, 12), kRed);
        EXPECT_EQ(b.at(4, 10), kWhite);
        EXPECT_EQ(b.at(15, 10), kWhite);
    }
    EXPECT_EQ(cache.size(), 1u);
}

TEST(Context, LongTextIsCutWithAnEllipsisAndWrappedTextGrowsByLines) {
    cg::Bitmap b = white(200, 100);
    cg::Context ctx(b);
    const cg::Font font{12, false};
    const CGFloat one = ctx.wrappedTextHeight("word", 180, font);
    EXPECT_DOUBLE_EQ(one, 12 * 1.25);
    EXPECT_DOUBLE_EQ(ctx.wrappedTextHeight("word word word word word word word word", 60, font), 8 * one)
        << "one word a line at that width";
    // The text is cut to the rectangle: nothing is drawn to its right.
    ctx.drawText(std::string(200, 'W'), {{0, 0}, {50, 20}}, font, {0, 0, 0, 1});
    for (int x = 51; x < 200; ++x)
        for (int y = 0; y < 20; ++y) ASSERT_EQ(b.at(x, y), kWhite) << x << "," << y;
}

}  // namespace
