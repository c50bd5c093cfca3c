#include "springboard/Artwork.h"
#include "coregraphics/Shapes.h"

#include "uikit/UIImage.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace sb::artwork {

namespace {

using Painter = std::function<void(cairo_t*, double w, double h)>;

Bitmap paint(int width, int height, const Painter& painter) {
    Bitmap out;
    if (width <= 0 || height <= 0) return out;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    painter(cr, width, height);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    out.width = width;
    out.height = height;
    out.argb.resize(size_t(width) * size_t(height));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        std::memcpy(&out.argb[size_t(y) * size_t(width)], data + size_t(y) * size_t(stride), size_t(width) * 4);
    }
    cairo_surface_destroy(surface);
    return out;
}


// FNV-1a: stable across runs and platforms, unlike std::hash.
uint32_t stableHash(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

void hsv(double hue, double s, double v, double rgb[3]) {
    double h = std::fmod(hue, 1.0) * 6;
    int i = int(h);
    double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    for (int k = 0; k < 3; ++k) rgb[k] = table[i % 6][k];
}

cairo_status_t writeChunk(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* surfaceOf(const Bitmap& bitmap) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < bitmap.height; ++y) {
        std::memcpy(data + size_t(y) * size_t(stride), &bitmap.argb[size_t(y) * size_t(bitmap.width)],
                    size_t(bitmap.width) * 4);
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

Bitmap appIcon(const std::string& identifier, int px) {
    const uint32_t h = stableHash(identifier);
    return paint(px, px, [&](cairo_t* cr, double w, double) {
        double top[3], bottom[3];
        const double hue = (h % 360) / 360.0;
        hsv(hue, 0.55, 0.95, top);
        hsv(hue, 0.75, 0.65, bottom);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, w);
        cairo_pattern_add_color_stop_rgb(g, 0, top[0], top[1], top[2]);
        cairo_pattern_add_color_stop_rgb(g, 1, bottom[0], bottom[1], bottom[2]);
        cg::roundedRect(cr, 0, 0, w, w, w * 0.18);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        // A white mark: one of four shapes, so neighbouring icons differ in form as well as colour.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        const double c = w / 2, r = w * 0.24;
        switch ((h >> 9) % 4) {
            case 0:
                cairo_arc(cr, c, c, r, 0, 2 * M_PI);
                cairo_fill(cr);
                break;
            case 1:
                cairo_set_line_width(cr, w * 0.08);
                cairo_arc(cr, c, c, r, 0, 2 * M_PI);
                cairo_stroke(cr);
                break;
            case 2:
                cg::roundedRect(cr, c - r, c - r, 2 * r, 2 * r, r * 0.3);
                cairo_fill(cr);
                break;
            default:
                cairo_move_to(cr, c, c - r);
                cairo_line_to(cr, c + r, c + r * 0.8);
                cairo_line_to(cr, c - r, c + r * 0.8);
                cairo_close_path(cr);
                cairo_fill(cr);
                break;
        }
        // A gloss over the top half.
        cairo_pattern_t* gloss = cairo_pattern_create_linear(0, 0, 0, w / 2);
        cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.35);
        cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.05);
        cg::roundedRect(cr, 0, 0, w, w / 2, w * 0.18);
        cairo_set_source(cr, gloss);
        cairo_fill(cr);
        cairo_pattern_destroy(gloss);
    });
}

Bitmap switcherVolumeIcon(int px) {
    return paint(px, px, [](cairo_t* cr, double w, double) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        // Speaker body and cone.
        cairo_rectangle(cr, w * 0.10, w * 0.38, w * 0.18, w * 0.24);
        cairo_fill(cr);
        cairo_move_to(cr, w * 0.28, w * 0.38);
        cairo_line_to(cr, w * 0.50, w * 0.18);
        cairo_line_to(cr, w * 0.50, w * 0.82);
        cairo_line_to(cr, w * 0.28, w * 0.62);
        cairo_close_path(cr);
        cairo_fill(cr);
        // Two sound waves.
        cairo_set_line_width(cr, w * 0.07);
        for (double r : {0.16, 0.30}) {
            cairo_arc(cr, w * 0.52, w * 0.5, w * r, -M_PI / 4, M_PI / 4);
            cairo_stroke(cr);
        }
    });
}

Bitmap brightnessIcon(int px) {
    return paint(px, px, [](cairo_t* cr, double w, double) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        const double c = w / 2;
        cairo_arc(cr, c, c, w * 0.2, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_line_width(cr, w * 0.07);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            cairo_move_to(cr, c + std::cos(a) * w * 0.30, c + std::sin(a) * w * 0.30);
            cairo_line_to(cr, c + std::cos(a) * w * 0.44, c + std::sin(a) * w * 0.44);
            cairo_stroke(cr);
        }
    });
}

Bitmap sliderThumb(int px) {
    return paint(px, px, [](cairo_t* cr, double w, double) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, w);
        cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.78, 0.78, 0.80);
        cairo_arc(cr, w / 2, w / 2, w / 2 - 1, 0, 2 * M_PI);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
}

Bitmap sliderTrack(bool minimum, int width, int height) {
    return paint(width, height, [minimum](cairo_t* cr, double w, double h) {
        const double th = std::max(2.0, h * 0.35);
        cg::roundedRect(cr, 0.5, (h - th) / 2, w - 1, th, th / 2);
        if (minimum) cairo_set_source_rgb(cr, 0.20, 0.45, 0.90);
        else cairo_set_source_rgb(cr, 0.85, 0.85, 0.87);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
}

Bitmap albumCover(const std::string& seed, int px) {
    const uint32_t h = stableHash(seed);
    return paint(px, px, [h](cairo_t* cr, double w, double) {
        double a[3], b[3];
        hsv((h % 360) / 360.0, 0.6, 0.85, a);
        hsv(((h / 360) % 360) / 360.0, 0.7, 0.35, b);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, w);
        cairo_pattern_add_color_stop_rgb(g, 0, a[0], a[1], a[2]);
        cairo_pattern_add_color_stop_rgb(g, 1, b[0], b[1], b[2]);
        cairo_rectangle(cr, 0, 0, w, w);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
        cairo_arc(cr, w / 2, w / 2, w * 0.32, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_arc(cr, w / 2, w / 2, w * 0.05, 0, 2 * M_PI);
        cairo_fill(cr);
    });
}

std::vector<uint8_t> encodePNG(const Bitmap& bitmap) {
    std::vector<uint8_t> bytes;
    if (bitmap.width <= 0 || bitmap.height <= 0) return bytes;
    cairo_surface_t* surface = surfaceOf(bitmap);
    if (cairo_surface_write_to_png_stream(surface, writeChunk, &bytes) != CAIRO_STATUS_SUCCESS) bytes.clear();
    cairo_surface_destroy(surface);
    return bytes;
}

bool writePNG(const Bitmap& bitmap, const std::string& hostPath) {
    if (bitmap.width <= 0 || bitmap.height <= 0) return false;
    cairo_surface_t* surface = surfaceOf(bitmap);
    const bool ok = cairo_surface_write_to_png(surface, hostPath.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

rt::Ref<UIImage> toImage(const Bitmap& bitmap, CGFloat scale, std::string source) {
    if (bitmap.width <= 0 || bitmap.height <= 0) return nullptr;
    return rt::make<UIImage>(bitmap.width, bitmap.height, bitmap.argb, scale, std::move(source));
}

}  // namespace sb::artwork
