#include "render/Renderer.h"
#include "coregraphics/Shapes.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "springboard/SBAwayViews.h"
#include "springboard/SBControllers.h"
#include "springboard/SBApplication.h"
#include "springboard/SBIcon.h"
#include "springboard/SBIconView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UISlider.h"
#include "uikit/UIWindow.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unordered_map>

namespace render {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The two faces, made once. At exit they are dropped and cairo is told to free its font caches,
// so a leak checker sees only what the program itself still holds.
class Fonts {
public:
    Fonts()
        : regular_(cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL)),
          bold_(cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD)) {}
    ~Fonts() {
        cairo_font_face_destroy(regular_);
        cairo_font_face_destroy(bold_);
        cairo_debug_reset_static_data();
        // Fontconfig keeps its parsed configuration until told to finish; cairo loads it, so it
        // is found in the process rather than linked here.
        if (auto* fini = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "FcFini"))) fini();
    }
    cairo_font_face_t* face(bool bold) const { return bold ? bold_ : regular_; }

private:
    cairo_font_face_t* regular_;
    cairo_font_face_t* bold_;
};

cairo_font_face_t* fontFace(bool bold) {
    static Fonts fonts;
    return fonts.face(bold);
}

void setColor(cairo_t* cr, const RGBA& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }


enum class Align { Left, Center, Right };

// One line of text in `rect`, centred vertically; shortened with an ellipsis when too wide.
void drawText(cairo_t* cr, const std::string& text, double x, double y, double w, double h, double size, bool bold,
              const RGBA& color, Align align, bool shadow = false) {
    if (text.empty() || size <= 0) return;
    cairo_set_font_face(cr, fontFace(bold));
    cairo_set_font_size(cr, size);
    std::string shown = text;
    cairo_text_extents_t ext;
    cairo_text_extents(cr, shown.c_str(), &ext);
    if (ext.x_advance > w && w > 0) {
        while (!shown.empty()) {
            // Drop whole UTF-8 characters.
            do shown.pop_back();
            while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80);
            std::string candidate = shown + "\u2026";
            cairo_text_extents(cr, candidate.c_str(), &ext);
            if (ext.x_advance <= w) { shown = candidate; break; }
        }
    }
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    double tx = x;
    if (align == Align::Center) tx = x + (w - ext.x_advance) / 2;
    else if (align == Align::Right) tx = x + w - ext.x_advance;
    double ty = y + (h - (fe.ascent + fe.descent)) / 2 + fe.ascent;
    if (shadow) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.6 * color.a);
        cairo_move_to(cr, tx, ty + 1);
        cairo_show_text(cr, shown.c_str());
    }
    setColor(cr, color);
    cairo_move_to(cr, tx, ty);
    cairo_show_text(cr, shown.c_str());
}

// Word-wrapped text from the top of the rectangle; returns the height used.
double drawWrapped(cairo_t* cr, const std::string& text, double x, double y, double w, double size, bool bold,
                   const RGBA& color) {
    cairo_set_font_face(cr, fontFace(bold));
    cairo_set_font_size(cr, size);
    std::vector<std::string> lines;
    std::string line, word;
    auto width = [&](const std::string& s) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, s.c_str(), &e);
        return e.x_advance;
    };
    auto flushWord = [&] {
        if (word.empty()) return;
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && width(candidate) > w) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        word.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '\n') flushWord();
        else word += c;
    }
    flushWord();
    if (!line.empty()) lines.push_back(line);
    double lineHeight = size * 1.25;
    for (size_t i = 0; i < lines.size(); ++i)
        drawText(cr, lines[i], x, y + i * lineHeight, w, lineHeight, size, bold, color, Align::Center);
    return lines.size() * lineHeight;
}

cairo_surface_t* imageSurface(const UIImage* image) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0 ||
        image->pixels().size() < size_t(image->pixelWidth()) * image->pixelHeight())
        return nullptr;
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image->pixels().data()));
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image->pixelWidth(), image->pixelHeight(),
                                               image->pixelWidth() * 4);
}

// Pictures scaled once to the pixel size they are drawn at, so a frame is mostly plain copies.
// Each entry holds its image, so no other image can take its address while it is cached.
class ScaledCache {
public:
    ~ScaledCache() { clear(); }
    void clear() {
        for (auto& [key, e] : entries_) cairo_surface_destroy(e.surface);
        entries_.clear();
    }
    // The surface for `key` at w x h pixels, drawn by `paint` (in a w x h pixel space) when missing.
    template <class Paint>
    cairo_surface_t* get(const std::string& key, const UIImage* keep, int w, int h, Paint&& paint) {
        auto it = entries_.find(key);
        if (it != entries_.end()) return it->second.surface;
        if (entries_.size() >= 512) clear();
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        entries_.emplace(key, Entry{rt::Ref<UIImage>(const_cast<UIImage*>(keep)), s});
        return s;
    }

private:
    struct Entry {
        rt::Ref<UIImage> keep;
        cairo_surface_t* surface;
    };
    std::unordered_map<std::string, Entry> entries_;
};

ScaledCache* gCache = nullptr;  // the cache of the renderer drawing now

// Where an axis-aligned rectangle lands in device pixels; false when the drawing is rotated,
// skewed or mirrored, which the cache does not serve.
bool devicePixels(cairo_t* cr, double x, double y, double w, double h, int& px, int& py, int& pw, int& ph) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
    double dx = x, dy = y;
    cairo_user_to_device(cr, &dx, &dy);
    px = int(std::lround(dx));
    py = int(std::lround(dy));
    pw = int(std::lround(w * m.xx));
    ph = int(std::lround(h * m.yy));
    return pw > 0 && ph > 0 && pw <= 4096 && ph <= 4096;
}

// Paints a cached surface at device pixels, keeping the clip.
void blit(cairo_t* cr, cairo_surface_t* s, int px, int py, double alpha) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, s, px, py);
    if (alpha < 1) cairo_paint_with_alpha(cr, alpha);
    else cairo_paint(cr);
    cairo_restore(cr);
}

std::string pointerKey(const char* kind, const void* p, int w, int h) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s:%p:%dx%d", kind, p, w, h);
    return buf;
}

// The image stretched over the rectangle.
void drawImage(cairo_t* cr, const UIImage* image, double x, double y, double w, double h, double alpha = 1) {
    if (w <= 0 || h <= 0) return;
    int px, py, pw, ph;
    if (gCache && image && image->pixelWidth() > 0 && devicePixels(cr, x, y, w, h, px, py, pw, ph)) {
        cairo_surface_t* source = imageSurface(image);
        if (!source) return;
        cairo_surface_t* scaledSurface = gCache->get(pointerKey("img", image, pw, ph), image, pw, ph, [&](cairo_t* c) {
            cairo_scale(c, double(pw) / image->pixelWidth(), double(ph) / image->pixelHeight());
            cairo_set_source_surface(c, source, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_GOOD);
            cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
            cairo_paint(c);
        });
        cairo_surface_destroy(source);
        blit(cr, scaledSurface, px, py, alpha);
        return;
    }
    cairo_surface_t* s = imageSurface(image);
    if (!s) return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / image->pixelWidth(), h / image->pixelHeight());
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    if (alpha < 1) cairo_paint_with_alpha(cr, alpha);
    else cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

RGBA tileColor(const std::string& key) {
    uint32_t h = 2166136261u;
    for (unsigned char c : key) h = (h ^ c) * 16777619u;
    static const RGBA palette[] = {
        {0.20, 0.55, 0.95, 1}, {0.30, 0.75, 0.35, 1}, {0.95, 0.55, 0.15, 1}, {0.85, 0.25, 0.30, 1},
        {0.55, 0.35, 0.85, 1}, {0.15, 0.70, 0.75, 1}, {0.90, 0.75, 0.20, 1}, {0.45, 0.50, 0.60, 1},
    };
    return palette[h % (sizeof palette / sizeof palette[0])];
}

// An app icon: its picture with rounded corners, or a coloured tile with the name's initial.
void paintIcon(cairo_t* cr, const UIImage* image, const std::string& name, const std::string& key, double x,
               double y, double side);

void drawIcon(cairo_t* cr, const UIImage* image, const std::string& name, const std::string& key, double x, double y,
              double side) {
    int px, py, pw, ph;
    if (gCache && devicePixels(cr, x, y, side, side, px, py, pw, ph) && pw == ph) {
        std::string cacheKey = image ? pointerKey("icon", image, pw, ph)
                                     : "tile:" + name + ":" + key + ":" + std::to_string(pw);
        cairo_surface_t* tile = gCache->get(cacheKey, image, pw, ph, [&](cairo_t* c) {
            paintIcon(c, image, name, key, 0, 0, pw);
        });
        blit(cr, tile, px, py, 1);
        return;
    }
    paintIcon(cr, image, name, key, x, y, side);
}

void paintIcon(cairo_t* cr, const UIImage* image, const std::string& name, const std::string& key, double x,
               double y, double side) {
    double r = side * 0.18;
    cairo_save(cr);
    cg::roundedRect(cr, x, y, side, side, r);
    cairo_clip(cr);
    if (image) {
        drawImage(cr, image, x, y, side, side);
    } else {
        RGBA c = tileColor(key.empty() ? name : key);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + side);
        cairo_pattern_add_color_stop_rgb(g, 0, std::min(1.0, c.r + 0.2), std::min(1.0, c.g + 0.2), std::min(1.0, c.b + 0.2));
        cairo_pattern_add_color_stop_rgb(g, 1, c.r * 0.8, c.g * 0.8, c.b * 0.8);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        std::string initial = name.empty() ? "?" : name.substr(0, 1);
        drawText(cr, initial, x, y, side, side, side * 0.5, true, {1, 1, 1, 1}, Align::Center);
    }
    // Gloss.
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, y, 0, y + side * 0.5);
    cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.30);
    cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.04);
    cairo_set_source(cr, gloss);
    cairo_rectangle(cr, x, y, side, side * 0.5);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
    cairo_restore(cr);
}

void drawStatusBar(cairo_t* cr, double width, const Backdrop& b, bool opaque) {
    cairo_set_source_rgba(cr, 0, 0, 0, opaque ? 1.0 : 0.45);
    cairo_rectangle(cr, 0, 0, width, 20);
    cairo_fill(cr);
    RGBA white{1, 1, 1, 1};
    // Signal bars.
    for (int i = 0; i < 5; ++i) {
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_arc(cr, 7 + i * 6, 10, 2.2, 0, 2 * kPi);
        cairo_fill(cr);
    }
    drawText(cr, b.carrier, 38, 0, 90, 20, 12, false, white, Align::Left);
    drawText(cr, b.timeText, 0, 0, width, 20, 12, true, white, Align::Center);
    // Battery.
    double bx = width - 32;
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, bx + 0.5, 6.5, 22, 9);
    cairo_stroke(cr);
    cairo_rectangle(cr, bx + 23, 9, 2, 4);
    cairo_fill(cr);
    cairo_rectangle(cr, bx + 2, 8, 17, 6);
    cairo_fill(cr);
}

void drawWallpaper(cairo_t* cr, double w, double h, bool dark) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w * 0.3, h);
    if (dark) {
        cairo_pattern_add_color_stop_rgb(g, 0, 0.05, 0.07, 0.15);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.10, 0.05, 0.18);
    } else {
        cairo_pattern_add_color_stop_rgb(g, 0, 0.10, 0.32, 0.62);
        cairo_pattern_add_color_stop_rgb(g, 0.55, 0.26, 0.22, 0.55);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.25, 0.40);
    }
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // Soft light.
    const double blobs[][3] = {{0.2, 0.25, 0.45}, {0.85, 0.55, 0.35}, {0.4, 0.85, 0.5}};
    for (const auto& blob : blobs) {
        double cx = blob[0] * w, cy = blob[1] * h, r = blob[2] * w;
        cairo_pattern_t* rg = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
        cairo_pattern_add_color_stop_rgba(rg, 0, 1, 1, 1, dark ? 0.05 : 0.14);
        cairo_pattern_add_color_stop_rgba(rg, 1, 1, 1, 1, 0);
        cairo_set_source(cr, rg);
        cairo_paint(cr);
        cairo_pattern_destroy(rg);
    }
}

void drawHomeScreen(cairo_t* cr, double w, double h, const Backdrop& b) {
    drawWallpaper(cr, w, h, false);
    bool pad = w >= 700;
    int columns = pad ? 4 : 4;
    double side = pad ? 72 : 57;
    double pitchX = (w - 2 * (pad ? 80 : 8)) / columns;
    double pitchY = pad ? 150 : 88;
    double top = pad ? 50 : 30;
    double dockH = pad ? 110 : 96;
    int rows = std::max(1, int((h - dockH - top - 30) / pitchY));
    size_t i = 0;
    for (; i < b.homeApps.size() && i < size_t(rows * columns); ++i) {
        const AppTile& app = b.homeApps[i];
        double x = (pad ? 80 : 8) + (i % columns) * pitchX + (pitchX - side) / 2;
        double y = top + (i / columns) * pitchY;
        drawIcon(cr, app.icon, app.name, app.identifier, x, y, side);
        drawText(cr, app.name, x - 8, y + side + 2, side + 16, 14, 11, false, {1, 1, 1, 1}, Align::Center, true);
    }
    // Page dots.
    for (int d = 0; d < 3; ++d) {
        cairo_set_source_rgba(cr, 1, 1, 1, d == 0 ? 0.95 : 0.4);
        cairo_arc(cr, w / 2 + (d - 1) * 12, h - dockH - 12, 3, 0, 2 * kPi);
        cairo_fill(cr);
    }
    // Dock shelf.
    cairo_pattern_t* shelf = cairo_pattern_create_linear(0, h - dockH, 0, h);
    cairo_pattern_add_color_stop_rgba(shelf, 0, 1, 1, 1, 0.30);
    cairo_pattern_add_color_stop_rgba(shelf, 1, 1, 1, 1, 0.10);
    cairo_set_source(cr, shelf);
    cairo_rectangle(cr, 0, h - dockH, w, dockH);
    cairo_fill(cr);
    cairo_pattern_destroy(shelf);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_rectangle(cr, 0, h - dockH, w, 1);
    cairo_fill(cr);
    size_t dockCount = std::min<size_t>(4, b.dockApps.size());
    for (size_t d = 0; d < dockCount; ++d) {
        const AppTile& app = b.dockApps[d];
        double pitch = w / 4;
        double x = d * pitch + (pitch - side) / 2;
        double y = h - dockH + 10;
        drawIcon(cr, app.icon, app.name, app.identifier, x, y, side);
        drawText(cr, app.name, x - 8, y + side + 2, side + 16, 14, 11, false, {1, 1, 1, 1}, Align::Center, true);
    }
    drawStatusBar(cr, w, b, false);
}

void drawAppScreen(cairo_t* cr, double w, double h, const Backdrop& b) {
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.96);
    cairo_paint(cr);
    // Navigation bar with the app's name.
    cairo_pattern_t* bar = cairo_pattern_create_linear(0, 20, 0, 64);
    cairo_pattern_add_color_stop_rgb(bar, 0, 0.62, 0.68, 0.78);
    cairo_pattern_add_color_stop_rgb(bar, 1, 0.40, 0.47, 0.60);
    cairo_set_source(cr, bar);
    cairo_rectangle(cr, 0, 20, w, 44);
    cairo_fill(cr);
    cairo_pattern_destroy(bar);
    drawText(cr, b.frontApp.name, 0, 20, w, 44, 19, true, {1, 1, 1, 1}, Align::Center, true);
    drawIcon(cr, b.frontApp.icon, b.frontApp.name, b.frontApp.identifier, 8, 27, 30);
    // Rows of placeholder content.
    double y = 64;
    int row = 0;
    while (y < h) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 0, y, w, 43);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.87);
        cairo_rectangle(cr, 0, y + 43, w, 1);
        cairo_fill(cr);
        RGBA c = tileColor(b.frontApp.identifier + std::to_string(row));
        cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.85);
        cg::roundedRect(cr, 10, y + 8, 28, 28, 5);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.30, 0.30, 0.33);
        cairo_rectangle(cr, 48, y + 12, std::min(w - 70, 90.0 + (row * 37) % 120), 8);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.70, 0.70, 0.73);
        cairo_rectangle(cr, 48, y + 26, std::min(w - 70, 140.0 + (row * 53) % 90), 6);
        cairo_fill(cr);
        y += 44;
        ++row;
    }
    drawStatusBar(cr, w, b, true);
}

void drawLockScreen(cairo_t* cr, double w, double h, const Backdrop& b) {
    drawWallpaper(cr, w, h, true);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_rectangle(cr, 0, 20, w, 95);
    cairo_fill(cr);
    drawText(cr, b.timeText, 0, 22, w, 62, 54, false, {1, 1, 1, 1}, Align::Center);
    drawText(cr, b.dateText, 0, 84, w, 24, 15, false, {1, 1, 1, 1}, Align::Center);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_rectangle(cr, 0, h - 96, w, 96);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.15);
    cg::roundedRect(cr, 20, h - 70, w - 40, 44, 10);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cg::roundedRect(cr, 24, h - 66, 70, 36, 8);
    cairo_fill(cr);
    drawText(cr, "\u2192", 24, h - 66, 70, 36, 22, true, {0.45, 0.45, 0.5, 1}, Align::Center);
    drawText(cr, "slide to unlock", 100, h - 70, w - 130, 44, 20, false, {1, 1, 1, 0.85}, Align::Center);
    drawStatusBar(cr, w, b, false);
}

// The key is built by appending piece by piece: joining with `"|" + text` makes temporaries in which
// GCC 12 at -O3 sees an overlapping copy that cannot happen (a false -Wrestrict).
template <class... Pieces>
void append(std::string& key, const Pieces&... pieces) {
    (key.append(pieces), ...);
}

std::string backdropKey(const Backdrop& b, int w, int h, double scale) {
    std::string key;
    append(key, std::to_string(w), "x", std::to_string(h), "@", std::to_string(scale), "|");
    auto add = [&](const AppTile& t) {
        append(key, t.name, "/", t.identifier, "/", std::to_string(reinterpret_cast<uintptr_t>(t.icon)), ";");
    };
    for (const auto& t : b.homeApps) add(t);
    key += '|';
    for (const auto& t : b.dockApps) add(t);
    append(key, "|", std::to_string(b.hasFrontApp));
    if (b.hasFrontApp) add(b.frontApp);
    append(key, "|", std::to_string(b.locked), "|", b.timeText, "|", b.dateText, "|", b.carrier);
    return key;
}

// ---- Views ----

struct Painter {
    cairo_t* cr;

    void slider(const UISlider* s, const CGRect& bounds) {
        double w = bounds.size.width, h = bounds.size.height;
        double x0 = bounds.origin.x, y0 = bounds.origin.y;
        double range = s->maximumValue() - s->minimumValue();
        double t = range > 0 ? (s->value() - s->minimumValue()) / range : 0;
        t = std::clamp(t, 0.0, 1.0);
        const UIImage* thumb = s->thumbImageForState(UIControlStateNormal);
        const UIImage* minTrack = s->minimumTrackImageForState(UIControlStateNormal);
        const UIImage* maxTrack = s->maximumTrackImageForState(UIControlStateNormal);
        CGSize thumbSize = thumb ? thumb->size() : CGSize{23, 23};
        double cx = x0 + thumbSize.width / 2 + (w - thumbSize.width) * t;
        double cy = y0 + h / 2;
        if (minTrack || maxTrack) {
            double th = minTrack ? minTrack->size().height : maxTrack->size().height;
            if (minTrack) drawImage(cr, minTrack, x0, cy - th / 2, cx - x0, th);
            if (maxTrack) drawImage(cr, maxTrack, cx, cy - th / 2, x0 + w - cx, th);
        } else {
            cairo_set_source_rgb(cr, 0.85, 0.85, 0.88);
            cg::roundedRect(cr, x0, cy - 4, w, 8, 4);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.16, 0.45, 0.92);
            cg::roundedRect(cr, x0, cy - 4, std::max(8.0, cx - x0), 8, 4);
            cairo_fill(cr);
        }
        if (thumb) {
            drawImage(cr, thumb, cx - thumbSize.width / 2, cy - thumbSize.height / 2, thumbSize.width, thumbSize.height);
        } else {
            cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
            cairo_arc(cr, cx, cy + 1, 11.5, 0, 2 * kPi);
            cairo_fill(cr);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - 11, 0, cy + 11);
            cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.82, 0.82, 0.85);
            cairo_set_source(cr, g);
            cairo_arc(cr, cx, cy, 11, 0, 2 * kPi);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
    }

    void mediaGlyph(const UIButton* b, const SBAwayMediaControlsView* controls, const CGRect& r) {
        double cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height / 2;
        double s = std::min(r.size.width, r.size.height) * 0.32;
        cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
        auto triangle = [&](double x, double dir) {
            cairo_move_to(cr, x - dir * s * 0.5, cy - s * 0.6);
            cairo_line_to(cr, x + dir * s * 0.5, cy);
            cairo_line_to(cr, x - dir * s * 0.5, cy + s * 0.6);
            cairo_close_path(cr);
            cairo_fill(cr);
        };
        if (b == controls->playPauseButton()) {
            SBMediaController* media = SBMediaController::sharedInstance();
            if (media && media->isPlaying()) {
                cairo_rectangle(cr, cx - s * 0.45, cy - s * 0.6, s * 0.3, s * 1.2);
                cairo_rectangle(cr, cx + s * 0.15, cy - s * 0.6, s * 0.3, s * 1.2);
                cairo_fill(cr);
            } else {
                triangle(cx, 1);
            }
        } else {
            double dir = b == controls->nextButton() ? 1 : -1;
            triangle(cx - dir * s * 0.45, dir);
            triangle(cx + dir * s * 0.45, dir);
        }
    }

    void button(const UIButton* b, const CGRect& bounds) {
        const UIImage* bg = b->currentBackgroundImage();
        if (bg) drawImage(cr, bg, bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
        const UIView* parent = b->superview();
        if (auto* controls = dynamic_cast<const SBAwayMediaControlsView*>(parent)) {
            if (!bg && !b->currentImage() && b->currentTitle().empty()) mediaGlyph(b, controls, bounds);
        }
        if (dynamic_cast<const UIAlertView*>(parent)) {
            cairo_set_source_rgba(cr, 1, 1, 1, b->isHighlighted() ? 0.45 : 0.22);
            cg::roundedRect(cr, bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height, 6);
            cairo_fill_preserve(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        if (const UIImage* img = b->currentImage()) {
            CGSize s = img->size();
            drawImage(cr, img, bounds.origin.x + (bounds.size.width - s.width) / 2,
                      bounds.origin.y + (bounds.size.height - s.height) / 2, s.width, s.height);
        }
        std::string title = b->currentTitle();
        if (!title.empty())
            drawText(cr, title, bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height, 16, true,
                     {1, 1, 1, 1}, Align::Center, true);
        if (b->isHighlighted() && !dynamic_cast<const UIAlertView*>(parent)) {
            cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
            cg::roundedRect(cr, bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height, 8);
            cairo_fill(cr);
        }
    }

    void iconView(const SBIconView* v, const CGRect& bounds) {
        const SBIcon* icon = v->sbIcon();
        const UIImage* image = icon ? rt::cast<UIImage>(icon->image()) : nullptr;
        std::string name = v->label();
        std::string key;
        if (auto* appIcon = dynamic_cast<const SBApplicationIcon*>(icon))
            if (appIcon->application()) key = appIcon->application()->identifier();
        double w = bounds.size.width, h = bounds.size.height;
        double side = std::max(0.0, std::min(w, h) - 3);
        double x = bounds.origin.x + (w - side) / 2, y = bounds.origin.y;
        drawIcon(cr, image, name, key, x, y, side);
        drawText(cr, name, bounds.origin.x - 10, y + side + 1, w + 20, 13, 10, false, {1, 1, 1, 1}, Align::Center,
                 true);
        if (v->showsCloseBox()) {
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            cairo_arc(cr, x + 3, y + 3, 10, 0, 2 * kPi);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            cairo_move_to(cr, x - 1, y - 1);
            cairo_line_to(cr, x + 7, y + 7);
            cairo_move_to(cr, x + 7, y - 1);
            cairo_line_to(cr, x - 1, y + 7);
            cairo_stroke(cr);
        }
    }

    void dateView(const SBAwayDateView* v, const CGRect& r) {
        double timeH = r.size.height * 0.62;
        drawText(cr, v->timeText(), r.origin.x, r.origin.y, r.size.width, timeH, timeH * 0.78, false, {1, 1, 1, 1},
                 Align::Center, true);
        drawText(cr, v->dateText(), r.origin.x, r.origin.y + timeH, r.size.width, r.size.height - timeH - 8, 14, false,
                 {1, 1, 1, 0.9}, Align::Center, true);
    }

    void alert(const UIAlertView* a, const CGRect& r) {
        cairo_set_source_rgba(cr, 0.05, 0.12, 0.32, 0.88);
        cg::roundedRect(cr, r.origin.x, r.origin.y, r.size.width, r.size.height, 10);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        double y = r.origin.y + 10;
        drawText(cr, a->title(), r.origin.x + 10, y, r.size.width - 20, 22, 17, true, {1, 1, 1, 1}, Align::Center, true);
        y += 24;
        // The message takes the room above the buttons, in the largest size that fits there.
        double bottom = r.origin.y + r.size.height - 8;
        for (const auto& sub : a->subviews())
            if (dynamic_cast<const UIButton*>(sub.get())) bottom = std::min(bottom, sub->frame().origin.y - 4);
        double room = bottom - y;
        for (double size : {14.0, 12.5, 11.0, 10.0, 9.0, 8.0}) {
            cairo_push_group(cr);
            double used = drawWrapped(cr, a->message(), r.origin.x + 12, y, r.size.width - 24, size, false, {1, 1, 1, 1});
            cairo_pattern_t* text = cairo_pop_group(cr);
            if (used <= room || size == 8.0) {
                cairo_set_source(cr, text);
                cairo_paint(cr);
                cairo_pattern_destroy(text);
                break;
            }
            cairo_pattern_destroy(text);
        }
    }

    void content(const UIView* v, const CGRect& bounds) {
        if (auto* label = dynamic_cast<const UILabel*>(v)) {
            UIFont* font = label->font();
            RGBA color = label->textColor() ? label->textColor()->rgba() : RGBA{0, 0, 0, 1};
            Align align = label->textAlignment() == UITextAlignmentCenter ? Align::Center
                          : label->textAlignment() == UITextAlignmentRight ? Align::Right
                                                                           : Align::Left;
            drawText(cr, label->text(), bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height,
                     font ? font->pointSize() : 17, font && font->isBold(), color, align);
        } else if (auto* imageView = dynamic_cast<const UIImageView*>(v)) {
            drawImage(cr, imageView->image(), bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
        } else if (auto* slider = dynamic_cast<const UISlider*>(v)) {
            this->slider(slider, bounds);
        } else if (auto* button = dynamic_cast<const UIButton*>(v)) {
            this->button(button, bounds);
        } else if (auto* icon = dynamic_cast<const SBIconView*>(v)) {
            iconView(icon, bounds);
        } else if (auto* date = dynamic_cast<const SBAwayDateView*>(v)) {
            dateView(date, bounds);
        } else if (auto* a = dynamic_cast<const UIAlertView*>(v)) {
            alert(a, bounds);
        }
    }

    void view(const UIView* v) {
        if (v->isHidden()) return;
        double alpha = v->presentationAlpha();
        if (alpha < 0.01) return;
        cairo_save(cr);
        CGAffineTransform t = v->presentationToSuperview();
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
        cairo_transform(cr, &m);
        bool group = alpha < 0.99;
        if (group) cairo_push_group(cr);
        CGRect bounds = v->presentationBounds();
        RGBA bg = v->presentationBackgroundColor();
        // An alert draws its own rounded panel.
        if (bg.a > 0.001 && !dynamic_cast<const UIAlertView*>(v)) {
            setColor(cr, bg);
            cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
            cairo_fill(cr);
        }
        content(v, bounds);
        if (dynamic_cast<const UIScrollView*>(v)) {
            cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
            cairo_clip(cr);
        }
        for (const auto& sub : v->subviews()) view(sub.get());
        if (group) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_restore(cr);
    }
};

}  // namespace

struct Renderer::State {
    ScaledCache cache;
    cairo_surface_t* surface = nullptr;
    cairo_surface_t* backdrop = nullptr;
    std::string backdropKey;
    int width = 0, height = 0;

    ~State() {
        if (surface) cairo_surface_destroy(surface);
        if (backdrop) cairo_surface_destroy(backdrop);
    }
};

Renderer::Renderer() : s_(std::make_unique<State>()) {}
Renderer::~Renderer() = default;

void Renderer::invalidateBackdrop() { s_->backdropKey.clear(); }

void Renderer::draw(const Backdrop& backdrop, double pixelScale) {
    UIScreen* screen = UIScreen::mainScreen();
    CGSize size = screen->bounds().size;
    double scale = pixelScale > 0 ? pixelScale : screen->scale();
    int w = std::max(1, int(std::lround(size.width * scale)));
    int h = std::max(1, int(std::lround(size.height * scale)));
    if (!s_->surface || w != s_->width || h != s_->height) {
        if (s_->surface) cairo_surface_destroy(s_->surface);
        if (s_->backdrop) cairo_surface_destroy(s_->backdrop);
        s_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        s_->backdrop = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        s_->width = w;
        s_->height = h;
        s_->backdropKey.clear();
    }
    std::string key = backdropKey(backdrop, w, h, scale);
    gCache = &s_->cache;
    if (key != s_->backdropKey) {
        cairo_t* bc = cairo_create(s_->backdrop);
        cairo_scale(bc, scale, scale);
        if (backdrop.locked) drawLockScreen(bc, size.width, size.height, backdrop);
        else if (backdrop.hasFrontApp) drawAppScreen(bc, size.width, size.height, backdrop);
        else drawHomeScreen(bc, size.width, size.height, backdrop);
        cairo_destroy(bc);
        cairo_surface_flush(s_->backdrop);
        s_->backdropKey = key;
    }
    // The backdrop is copied, not drawn: most frames change only the windows above it.
    cairo_surface_flush(s_->surface);
    std::memcpy(cairo_image_surface_get_data(s_->surface), cairo_image_surface_get_data(s_->backdrop),
                size_t(cairo_image_surface_get_stride(s_->surface)) * h);
    cairo_surface_mark_dirty(s_->surface);

    cairo_t* cr = cairo_create(s_->surface);
    cairo_scale(cr, scale, scale);
    Painter painter{cr};
    for (UIWindow* window : uikit::windowsOnScreen()) painter.view(window);
    if (backdrop.brightness >= 0) {
        double dim = (1 - std::clamp(backdrop.brightness, 0.0, 1.0)) * 0.6;
        if (dim > 0.001) {
            cairo_set_source_rgba(cr, 0, 0, 0, dim);
            cairo_paint(cr);
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(s_->surface);
    gCache = nullptr;
}

void Renderer::clearCaches() {
    s_->cache.clear();
    s_->backdropKey.clear();
}

int Renderer::width() const { return s_->width; }
int Renderer::height() const { return s_->height; }
const uint8_t* Renderer::data() const { return s_->surface ? cairo_image_surface_get_data(s_->surface) : nullptr; }
int Renderer::stride() const { return s_->surface ? cairo_image_surface_get_stride(s_->surface) : 0; }

Image Renderer::snapshot() const {
    Image img;
    if (!s_->surface) return img;
    img.width = s_->width;
    img.height = s_->height;
    img.pixels.resize(size_t(img.width) * img.height);
    const uint8_t* src = data();
    for (int y = 0; y < img.height; ++y)
        std::memcpy(&img.pixels[size_t(y) * img.width], src + size_t(y) * stride(), size_t(img.width) * 4);
    return img;
}

// ---- Encoding and files ----

std::vector<uint8_t> encodePng(const Image& image) {
    std::vector<uint8_t> out;
    if (image.empty()) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return out;
    }
    std::vector<uint8_t> row(size_t(image.width) * 4);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        const uint32_t* src = &image.pixels[size_t(y) * image.width];
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = src[x];
            unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a && a < 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            uint8_t* d = &row[size_t(x) * 4];
            d[0] = uint8_t(r);
            d[1] = uint8_t(g);
            d[2] = uint8_t(b);
            d[3] = uint8_t(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool writePng(const Image& image, const std::filesystem::path& path, std::string* error) {
    std::vector<uint8_t> bytes = encodePng(image);
    if (bytes.empty()) {
        if (error) *error = path.string() + ": nothing to encode";
        return false;
    }
    std::string why;
    if (platform::writeFileAtomically(path, bytes.data(), bytes.size(), &why)) return true;
    if (error) *error = path.string() + ": " + why;
    return false;
}

Image scaled(const Image& image, int width, int height) {
    Image out;
    if (image.empty() || width <= 0 || height <= 0) return out;
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * height, 0);
    cairo_surface_t* src = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels.data())), CAIRO_FORMAT_ARGB32, image.width,
        image.height, image.width * 4);
    cairo_surface_t* dst = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.pixels.data()),
                                                               CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_t* cr = cairo_create(dst);
    cairo_scale(cr, double(width) / image.width, double(height) / image.height);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(dst);
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
    return out;
}

Image contactSheet(const std::vector<std::pair<std::string, Image>>& frames, int columns, int thumbWidth) {
    Image out;
    if (frames.empty()) return out;
    if (columns <= 0) columns = std::max(1, int(std::ceil(std::sqrt(double(frames.size()) * 1.6))));
    columns = std::min<int>(columns, int(frames.size()));
    int rows = int((frames.size() + columns - 1) / columns);
    const Image& first = frames.front().second;
    double aspect = first.width > 0 ? double(first.height) / first.width : 1.775;
    int thumbHeight = int(std::lround(thumbWidth * aspect));
    const int gap = 12, labelH = 22;
    out.width = gap + columns * (thumbWidth + gap);
    out.height = gap + rows * (thumbHeight + labelH + gap);
    out.pixels.assign(size_t(out.width) * out.height, 0);
    cairo_surface_t* dst = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.pixels.data()),
                                                               CAIRO_FORMAT_ARGB32, out.width, out.height, out.width * 4);
    cairo_t* cr = cairo_create(dst);
    cairo_set_source_rgb(cr, 0.13, 0.13, 0.15);
    cairo_paint(cr);
    for (size_t i = 0; i < frames.size(); ++i) {
        int col = int(i % columns), row = int(i / columns);
        double x = gap + col * (thumbWidth + gap);
        double y = gap + row * (thumbHeight + labelH + gap);
        Image thumb = scaled(frames[i].second, thumbWidth, thumbHeight);
        if (!thumb.empty()) {
            cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(thumb.pixels.data()),
                                                                     CAIRO_FORMAT_ARGB32, thumb.width, thumb.height,
                                                                     thumb.width * 4);
            cairo_set_source_surface(cr, s, x, y);
            cairo_paint(cr);
            cairo_surface_destroy(s);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, x - 0.5, y - 0.5, thumbWidth + 1, thumbHeight + 1);
        cairo_stroke(cr);
        drawText(cr, frames[i].first, x, y + thumbHeight + 2, thumbWidth, labelH - 4, 11, false, {0.9, 0.9, 0.92, 1},
                 Align::Center);
    }
    cairo_destroy(cr);
    cairo_surface_flush(dst);
    cairo_surface_destroy(dst);
    return out;
}

}  // namespace render
