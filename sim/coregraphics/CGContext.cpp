/*
 * Draws with cairo into a Bitmap's own pixels or into a given surface, forwarding state, path and
 * paint calls one to one. Pictures are drawn either straight through the current transform or,
 * when a DrawingCache is attached and the transform is an axis-aligned positive scale, rendered
 * once at their device-pixel size, kept in the cache under a string key, and copied into place on
 * later draws. Nested contexts over kept surfaces share the parent's cache, so painters can
 * themselves draw cached pictures.
 */
#include "coregraphics/CGContext.h"

#include "coregraphics/CGDrawingCache.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace cg {

namespace {

constexpr double kPi = std::numbers::pi;

// The caller owns the returned pattern; the radial form blends from a zero-radius circle at the
// centre out to `radius`.
cairo_pattern_t* patternOf(const Gradient& g) {
    cairo_pattern_t* p = g.kind == Gradient::Kind::Linear
                             ? cairo_pattern_create_linear(g.start.x, g.start.y, g.end.x, g.end.y)
                             : cairo_pattern_create_radial(g.center.x, g.center.y, 0, g.center.x, g.center.y, g.radius);
    for (const GradientStop& s : g.stops)
        cairo_pattern_add_color_stop_rgba(p, s.offset, s.color.r, s.color.g, s.color.b, s.color.a);
    return p;
}

// Wraps a bitmap's pixels without copying them (cairo's ARGB32 rows are 4-byte aligned, so a row
// of `width` pixels is exactly cairo's stride).
cairo_surface_t* surfaceOver(const Bitmap& bitmap) {
    // A null result is handled by the surface constructor, which substitutes a 0×0 surface.
    if (bitmap.empty()) return nullptr;
    // cairo takes non-const data; drawing through a Context writes straight into these pixels.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(bitmap.pixels.data()));
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height,
                                               bitmap.width * 4);
}

// Where an axis-aligned rectangle lands in device pixels; false when the drawing is rotated,
// skewed or mirrored, which the cache does not serve.
bool devicePixels(cairo_t* cr, CGRect r, int& px, int& py, int& pw, int& ph) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Nonzero xy or yx means rotation or skew; a non-positive xx or yy means a mirror or collapse.
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
    double dx = r.origin.x, dy = r.origin.y;
    cairo_user_to_device(cr, &dx, &dy);
    // Rounds each edge to whole pixels: at scale 2, a rect 30.25 wide becomes lround(60.5) = 61
    // pixels.
    px = int(std::lround(dx));
    py = int(std::lround(dy));
    pw = int(std::lround(r.size.width * m.xx));
    ph = int(std::lround(r.size.height * m.yy));
    return pw > 0 && ph > 0 && pw <= 4096 && ph <= 4096;
}

// Paints a kept picture at device pixels, keeping the clip. An opaque picture at full alpha
// replaces what is under it, which is a plain copy rather than a blend.
void blit(cairo_t* cr, cairo_surface_t* s, int px, int py, double alpha, bool opaque = false) {
    // The identity matrix makes px and py device pixels; the clip is untouched by the matrix, so
    // it still applies.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, s, px, py);
    if (alpha < 1) {
        cairo_paint_with_alpha(cr, alpha);
    } else {
        if (opaque) {
            // The rectangle bounds the SOURCE copy to the picture, since SOURCE over a full paint
            // would also clear everything outside it.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_rectangle(cr, px, py, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
            cairo_fill(cr);
        } else {
            cairo_paint(cr);
        }
    }
    cairo_restore(cr);
}

// Keyed by object address and pixel size, so one bitmap drawn at two sizes gets two entries.
std::string pointerKey(const char* kind, const void* p, int w, int h) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s:%p:%dx%d", kind, p, w, h);
    return buf;
}

}  // namespace

Gradient Gradient::linear(CGPoint start, CGPoint end, std::vector<GradientStop> stops) {
    Gradient g;
    g.kind = Kind::Linear;
    g.start = start;
    g.end = end;
    g.stops = std::move(stops);
    return g;
}

Gradient Gradient::radial(CGPoint center, CGFloat radius, std::vector<GradientStop> stops) {
    Gradient g;
    g.kind = Kind::Radial;
    g.center = center;
    g.radius = radius;
    g.stops = std::move(stops);
    return g;
}

// For an empty target surfaceOver gives null and the delegated constructor makes a 0×0 surface,
// which this release also covers.
Context::Context(Bitmap& target, DrawingCache* cache) : Context(surfaceOver(target), cache) {
    // cairo_create took its own reference to the surface made for this context.
    cairo_surface_destroy(surface_);
}

// A non-null surface stays the caller's; the destructor releases only cr_, whose own reference
// keeps the surface alive while drawing.
Context::Context(cairo_surface_t* surface, DrawingCache* cache)
    : surface_(surface ? surface : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0)),
      cr_(cairo_create(surface_)),
      cache_(cache) {}

Context::~Context() {
    // Flushing makes every pending drawing land in the pixel memory before the caller reads it.
    cairo_surface_flush(surface_);
    cairo_destroy(cr_);
}

// ---- State ----

void Context::save() { cairo_save(cr_); }
void Context::restore() { cairo_restore(cr_); }
void Context::translate(CGFloat tx, CGFloat ty) { cairo_translate(cr_, tx, ty); }
void Context::scale(CGFloat sx, CGFloat sy) { cairo_scale(cr_, sx, sy); }
void Context::rotate(CGFloat radians) { cairo_rotate(cr_, radians); }

void Context::concat(const CGAffineTransform& t) {
    cairo_matrix_t m;
    // CGAffineTransform's a, b, c, d, tx, ty follow cairo_matrix_init's argument order.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
}

void Context::setFineAntialiasing() { cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD); }

void Context::clipToRect(CGRect r) {
    cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(cr_);
}

void Context::clip() { cairo_clip(cr_); }
void Context::setColor(const RGBA& c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

void Context::setGradient(const Gradient& gradient) {
    cairo_pattern_t* p = patternOf(gradient);
    cairo_set_source(cr_, p);
    // cairo_set_source holds its own reference, so the local one can go at once.
    cairo_pattern_destroy(p);
}

void Context::setLineWidth(CGFloat width) { cairo_set_line_width(cr_, width); }
void Context::setRoundLineCaps() { cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND); }

// ---- Paths ----

void Context::beginPath() { cairo_new_path(cr_); }
void Context::moveTo(CGFloat x, CGFloat y) { cairo_move_to(cr_, x, y); }
void Context::lineTo(CGFloat x, CGFloat y) { cairo_line_to(cr_, x, y); }
void Context::addArc(CGFloat cx, CGFloat cy, CGFloat r, CGFloat from, CGFloat to) { cairo_arc(cr_, cx, cy, r, from, to); }
void Context::addCircle(CGFloat cx, CGFloat cy, CGFloat r) { cairo_arc(cr_, cx, cy, r, 0, 2 * kPi); }

void Context::addRect(CGRect r) { cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height); }

void Context::addRoundedRect(CGRect rect, CGFloat r) {
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // Keeps the radius within half of each side: 40×20 with r 15 uses 10, and a negative radius
    // gives square corners.
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    // A new sub-path keeps the first arc from being joined by a line to the current point.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr_, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr_, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr_);
}

void Context::closePath() { cairo_close_path(cr_); }
void Context::fill() { cairo_fill(cr_); }
void Context::fillKeepingPath() { cairo_fill_preserve(cr_); }
void Context::stroke() { cairo_stroke(cr_); }

void Context::fillRect(CGRect r) {
    addRect(r);
    fill();
}

void Context::fillRoundedRect(CGRect r, CGFloat radius) {
    addRoundedRect(r, radius);
    fill();
}

void Context::paint() { cairo_paint(cr_); }

// ---- Transparency layers ----

void Context::beginTransparencyLayer() { cairo_push_group(cr_); }

void Context::endTransparencyLayer(CGFloat alpha) {
    cairo_pop_group_to_source(cr_);
    // The layer is composited as one picture, so overlapping shapes inside it do not blend with
    // each other before the alpha applies; it must follow beginTransparencyLayer.
    cairo_paint_with_alpha(cr_, alpha);
}

// ---- Pictures ----

void Context::drawImage(const std::shared_ptr<const Bitmap>& image, CGRect rect, CGFloat alpha) {
    // Nothing is drawn for a missing or empty image or a rectangle with no area.
    if (!image || image->empty() || rect.size.width <= 0 || rect.size.height <= 0) return;
    const Bitmap& bitmap = *image;
    int px, py, pw, ph;
    if (cache_ && devicePixels(cr_, rect, px, py, pw, ph)) {
        const std::string key = pointerKey("img", &bitmap, pw, ph);
        // Images are cached with an empty version, so only the address and pixel size tell entries
        // apart.
        cairo_surface_t* kept = cache_->find(key, {}, pw, ph);
        if (!kept) {
            kept = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
            cairo_surface_t* source = surfaceOver(bitmap);
            cairo_t* c = cairo_create(kept);
            // Scales the source to the target size, e.g. a 100×100 image drawn into 50×50 pixels
            // uses 0.5 on each axis.
            cairo_scale(c, double(pw) / bitmap.width, double(ph) / bitmap.height);
            cairo_set_source_surface(c, source, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_GOOD);
            // Padding repeats the edge pixels, so filtering at the borders does not fade towards
            // transparent.
            cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
            cairo_paint(c);
            cairo_destroy(c);
            cairo_surface_destroy(source);
            cairo_surface_flush(kept);
            // The entry holds the image's shared pointer, so the bitmap whose address forms the
            // key stays alive while the entry exists.
            cache_->store(key, {{}, pw, ph, image, kept});
        }
        blit(cr_, kept, px, py, alpha);
        return;
    }
    // Uncached path: clip to the rectangle and stretch the bitmap across it in user space.
    cairo_surface_t* source = surfaceOver(bitmap);
    cairo_save(cr_);
    addRect(rect);
    cairo_clip(cr_);
    cairo_translate(cr_, rect.origin.x, rect.origin.y);
    cairo_scale(cr_, rect.size.width / bitmap.width, rect.size.height / bitmap.height);
    cairo_set_source_surface(cr_, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
    if (alpha < 1) cairo_paint_with_alpha(cr_, alpha);
    else cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(source);
}

// Draws at the bitmap's own size in user space, without a clip; the current transform does any
// scaling.
void Context::drawBitmap(const Bitmap& bitmap, CGPoint origin, Filter filter) {
    cairo_surface_t* source = surfaceOver(bitmap);
    if (!source) return;
    cairo_set_source_surface(cr_, source, origin.x, origin.y);
    cairo_pattern_set_filter(cairo_get_source(cr_), filter == Filter::Good ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
    cairo_paint(cr_);
    // Drop the source so the pattern does not outlive the pixels it points at.
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_surface_destroy(source);
}

void Context::drawCached(const std::string& key, const std::string& version, CGRect rect, bool opaque,
                         const Painter& paint, std::shared_ptr<const void> keep) {
    int px, py, pw, ph;
    // Without a cache, or under a rotated, skewed or mirrored transform, the painter draws
    // directly with the caller's rectangle.
    if (!cache_ || !devicePixels(cr_, rect, px, py, pw, ph)) {
        paint(*this, rect);
        return;
    }
    // A different version or pixel size misses, so callers change `version` to force a repaint.
    cairo_surface_t* kept = cache_->find(key, version, pw, ph);
    if (!kept) {
        // An opaque picture starts opaque black, so whatever the painter leaves is opaque too and
        // the copy can replace what is under it.
        kept = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
        {
            // The inner scope destroys this context, flushing its drawing into `kept` before the
            // surface is stored and copied.
            Context pixels(kept, cache_);
            if (opaque) {
                pixels.setColor({0, 0, 0, 1});
                pixels.paint();
            }
            // The painter gets a rectangle at the origin measured in device pixels, not the
            // caller's user-space rectangle.
            paint(pixels, CGRect{{0, 0}, {double(pw), double(ph)}});
        }
        // `keep` is stored with the picture, keeping whatever the painter depended on alive as
        // long as the entry.
        cache_->store(key, {version, pw, ph, std::move(keep), kept});
    }
    // Cached pictures are always copied at full alpha; `opaque` picks a plain copy over a blend.
    blit(cr_, kept, px, py, 1, opaque);
}

}  // namespace cg
