#pragma once
// A drawing context over a bitmap: what a view draws itself into. The small vocabulary views
// need — paths, rectangles and rounded rectangles, colours and gradients, images, one-line and
// wrapped text, clips, transforms and transparency layers — with cairo underneath, as the real
// CoreGraphics has its own rasteriser.
//
// Coordinates are user space: the current transform maps them to the bitmap's pixels. A context
// given a drawing cache keeps pictures it has scaled or painted at device pixels across frames.

#include "coregraphics/CGBitmap.h"
#include "coregraphics/CGColor.h"
#include "coregraphics/CGGeometry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace cg {

class DrawingCache;

enum class TextAlignment { Left, Center, Right };

// The platform's one typeface in a size (points of user space) and a weight.
struct Font {
    CGFloat size = 17;
    bool bold = false;
};

struct GradientStop {
    CGFloat offset;
    RGBA color;
};

// A linear gradient from `start` to `end`, or a radial one from `center` out to `radius`.
struct Gradient {
    enum class Kind { Linear, Radial } kind = Kind::Linear;
    CGPoint start, end, center;
    CGFloat radius = 0;
    std::vector<GradientStop> stops;

    static Gradient linear(CGPoint start, CGPoint end, std::vector<GradientStop> stops);
    static Gradient radial(CGPoint center, CGFloat radius, std::vector<GradientStop> stops);
};

// How a picture is resampled when drawn at another size.
enum class Filter { Bilinear, Good };

class Context {
public:
    // Draws into `target`, which must outlive the context and keep its size meanwhile.
    explicit Context(Bitmap& target, DrawingCache* cache = nullptr);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    DrawingCache* cache() const { return cache_; }

    // ---- State: transform, clip, paint, line ----
    void save();
    void restore();
    void translate(CGFloat tx, CGFloat ty);
    void scale(CGFloat sx, CGFloat sy);
    void rotate(CGFloat radians);
    void concat(const CGAffineTransform& t);
    // Finer edges than the default, for pictures drawn once and kept.
    void setFineAntialiasing();
    void clipToRect(CGRect rect);
    // Clips to the current path and clears it.
    void clip();
    void setColor(const RGBA& color);
    void setGradient(const Gradient& gradient);
    void setLineWidth(CGFloat width);
    void setRoundLineCaps();

    // ---- Paths ----
    void beginPath();
    void moveTo(CGFloat x, CGFloat y);
    void lineTo(CGFloat x, CGFloat y);
    // A circular arc, clockwise on screen from angle `from` to `to` (radians, 0 along +x).
    void addArc(CGFloat cx, CGFloat cy, CGFloat radius, CGFloat from, CGFloat to);
    void addCircle(CGFloat cx, CGFloat cy, CGFloat radius);
    void addRect(CGRect rect);
    // A closed rectangle with corners of radius r (clamped to half the shorter side).
    void addRoundedRect(CGRect rect, CGFloat r);
    void closePath();
    // Fill and stroke use the current paint; both clear the path unless told to keep it.
    void fill();
    void fillKeepingPath();
    void stroke();

    // ---- Shortcuts ----
    void fillRect(CGRect rect);
    void fillRoundedRect(CGRect rect, CGFloat r);
    // Covers the whole clip with the current paint.
    void paint();

    // ---- Transparency layers: what is drawn between begin and end is composited once ----
    void beginTransparencyLayer();
    void endTransparencyLayer(CGFloat alpha);

    // ---- Pictures ----
    // The picture stretched over `rect`. With a cache and a transform that keeps it upright, it is
    // resampled once per pixel size and then copied, so a frame is mostly plain copies.
    void drawImage(const std::shared_ptr<const Bitmap>& image, CGRect rect, CGFloat alpha = 1);
    // The picture at its own size with its top left corner at `origin`.
    void drawBitmap(const Bitmap& bitmap, CGPoint origin, Filter filter = Filter::Good);

    // Draws what `paint` draws into `rect`, kept at device pixels under `key` until `version`
    // changes. `paint` gets the context to draw in and where `rect` lies in it: a fresh pixel
    // space when the picture is kept, this context itself when the transform is rotated, skewed
    // or mirrored (or there is no cache) and the picture is drawn directly. `keep` is held while
    // the picture is kept (what the key's address names must not be reused meanwhile). An opaque
    // picture covers its rectangle completely and is copied rather than blended.
    using Painter = std::function<void(Context& context, CGRect rect)>;
    void drawCached(const std::string& key, const std::string& version, CGRect rect, bool opaque,
                    const Painter& paint, std::shared_ptr<const void> keep = nullptr);

    // ---- Text ----
    // One line in `rect`, centred vertically; shortened with an ellipsis when it does not fit.
    // A shadow puts a darker copy one point below.
    void drawText(std::string_view text, CGRect rect, Font font, const RGBA& color,
                  TextAlignment alignment = TextAlignment::Left, bool shadow = false);
    // Word-wrapped, centred lines from the top of `rect` (its height is not a limit); returns the
    // height used. wrappedTextHeight measures without drawing.
    CGFloat drawWrappedText(std::string_view text, CGRect rect, Font font, const RGBA& color);
    CGFloat wrappedTextHeight(std::string_view text, CGFloat width, Font font);

private:
    // A context over a surface it does not own (a picture being kept in the cache).
    Context(cairo_surface_t* surface, DrawingCache* cache);
    std::vector<std::string> wrapLines(std::string_view text, CGFloat width, Font font);
    void useFont(Font font);
    CGFloat textWidth(const std::string& text);

    cairo_surface_t* surface_;
    cairo_t* cr_;
    DrawingCache* cache_;
};

}  // namespace cg
