// Draws the pictures the build lays out: Tandro's own (torch, open and closed rotation lock, the
// default now-playing cover) into the package tree, and SpringBoard's own (the switcher's volume
// and brightness icons, the app icons of well-known apps) into the SpringBoard files tree.
//
//   make-artwork <package-dir> <springboard-files-dir>

#include "springboard/Artwork.h"
#include "coregraphics/Shapes.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool fail(const std::string& message) {
    std::fprintf(stderr, "make-artwork: %s\n", message.c_str());
    return false;
}

bool drawPNG(const fs::path& path, int width, int height, const std::function<void(cairo_t*, double, double)>& draw) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return fail("cannot create " + path.parent_path().string() + ": " + ec.message());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr, width, height);
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return fail("cannot write " + path.string() + ": " + cairo_status_to_string(status));
    return true;
}

bool writeBitmap(const fs::path& path, const sb::artwork::Bitmap& bitmap) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return fail("cannot create " + path.parent_path().string() + ": " + ec.message());
    if (!sb::artwork::writePNG(bitmap, path.string())) return fail("cannot write " + path.string());
    return true;
}


// A dark rounded plate that every button picture sits on.
void buttonPlate(cairo_t* cr, double w, double h) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.30, 0.30, 0.33, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.10, 0.10, 0.12, 0.95);
    cg::roundedRect(cr, w * 0.04, h * 0.04, w * 0.92, h * 0.92, w * 0.18);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_set_line_width(cr, w * 0.015);
    cairo_stroke(cr);
}

void torch(cairo_t* cr, double w, double h) {
    buttonPlate(cr, w, h);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, -M_PI / 4);
    // Head, widening towards the beam, and the barrel with its switch.
    cairo_set_source_rgb(cr, 0.92, 0.92, 0.94);
    cairo_move_to(cr, -w * 0.16, -h * 0.30);
    cairo_line_to(cr, w * 0.16, -h * 0.30);
    cairo_line_to(cr, w * 0.09, -h * 0.14);
    cairo_line_to(cr, -w * 0.09, -h * 0.14);
    cairo_close_path(cr);
    cairo_fill(cr);
    cg::roundedRect(cr, -w * 0.09, -h * 0.14, w * 0.18, h * 0.44, w * 0.04);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.28);
    cg::roundedRect(cr, -w * 0.035, -h * 0.04, w * 0.07, h * 0.10, w * 0.02);
    cairo_fill(cr);
    // Light.
    cairo_set_source_rgba(cr, 1.0, 0.93, 0.55, 0.85);
    cairo_move_to(cr, -w * 0.16, -h * 0.32);
    cairo_line_to(cr, -w * 0.26, -h * 0.44);
    cairo_line_to(cr, w * 0.26, -h * 0.44);
    cairo_line_to(cr, w * 0.16, -h * 0.32);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A padlock inside a circular arrow; open or closed shackle.
void rotationLock(cairo_t* cr, double w, double h, bool closed) {
    buttonPlate(cr, w, h);
    const double cx = w / 2, cy = h / 2;
    cairo_set_source_rgb(cr, 0.92, 0.92, 0.94);
    cairo_set_line_width(cr, w * 0.05);
    cairo_arc(cr, cx, cy, w * 0.32, -M_PI * 0.35, M_PI * 1.45);
    cairo_stroke(cr);
    // Arrow head at the arc's end.
    const double a = -M_PI * 0.35, r = w * 0.32;
    const double ex = cx + std::cos(a) * r, ey = cy + std::sin(a) * r;
    cairo_move_to(cr, ex + w * 0.07, ey - h * 0.01);
    cairo_line_to(cr, ex - w * 0.03, ey - h * 0.08);
    cairo_line_to(cr, ex - w * 0.02, ey + h * 0.06);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Body.
    cg::roundedRect(cr, cx - w * 0.12, cy - h * 0.02, w * 0.24, h * 0.18, w * 0.03);
    cairo_fill(cr);
    // Shackle: seated in the body when closed, swung up and to the right when open.
    cairo_set_line_width(cr, w * 0.04);
    const double lift = closed ? 0 : h * 0.07;
    const double shift = closed ? 0 : w * 0.06;
    cairo_arc(cr, cx + shift, cy - h * 0.05 - lift, w * 0.075, M_PI, 0);
    cairo_move_to(cr, cx + shift - w * 0.075, cy - h * 0.05 - lift);
    cairo_line_to(cr, cx + shift - w * 0.075, cy - h * 0.02 - (closed ? 0 : lift));
    cairo_move_to(cr, cx + shift + w * 0.075, cy - h * 0.05 - lift);
    cairo_line_to(cr, cx + shift + w * 0.075, cy - h * 0.02);
    cairo_stroke(cr);
}

void defaultCover(cairo_t* cr, double w, double h) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.42, 0.44, 0.50);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.12, 0.13, 0.16);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A pair of beamed eighth notes.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    const double r = w * 0.08;
    for (double x : {0.36, 0.62}) {
        cairo_save(cr);
        cairo_translate(cr, w * x, h * 0.68);
        cairo_scale(cr, 1.3, 1.0);
        cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
        cairo_rectangle(cr, w * x + r * 1.1, h * 0.30, w * 0.025, h * 0.38);
        cairo_fill(cr);
    }
    cairo_move_to(cr, w * 0.36 + r * 1.1, h * 0.30);
    cairo_line_to(cr, w * 0.62 + r * 1.1 + w * 0.025, h * 0.26);
    cairo_line_to(cr, w * 0.62 + r * 1.1 + w * 0.025, h * 0.33);
    cairo_line_to(cr, w * 0.36 + r * 1.1, h * 0.37);
    cairo_close_path(cr);
    cairo_fill(cr);
}

const std::vector<std::string>& wellKnownApps() {
    static const std::vector<std::string> ids = {
        "com.apple.mobilesafari", "com.apple.MobileSMS",     "com.apple.mobilemail",
        "com.apple.mobilephone",  "com.apple.Music",         "com.apple.mobileipod",
        "com.apple.mobileslideshow", "com.apple.Maps",       "com.apple.weather",
        "com.apple.mobilenotes",  "com.apple.mobilecal",     "com.apple.camera",
        "com.apple.Preferences",  "com.apple.AppStore",      "com.apple.newsstand",
    };
    return ids;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-artwork <package-dir> <springboard-files-dir>\n");
        return 2;
    }
    const fs::path package = argv[1];
    const fs::path files = argv[2];
    const fs::path tandro = package / "Library/Application Support/tandro";
    const fs::path springboard = files / "System/Library/CoreServices/SpringBoard.app";

    bool ok = true;
    ok &= drawPNG(tandro / "flashlight.png", 150, 150, torch);
    ok &= drawPNG(tandro / "RotationOpen.png", 150, 150, [](cairo_t* cr, double w, double h) { rotationLock(cr, w, h, false); });
    ok &= drawPNG(tandro / "RotationClosed.png", 150, 150, [](cairo_t* cr, double w, double h) { rotationLock(cr, w, h, true); });
    ok &= drawPNG(tandro / "Default-NowPlaying.png", 400, 400, defaultCover);
    ok &= writeBitmap(springboard / "SwitcherVolumeIcon.png", sb::artwork::switcherVolumeIcon(40));
    ok &= writeBitmap(springboard / "brightness.png", sb::artwork::brightnessIcon(40));
    for (const std::string& id : wellKnownApps()) {
        ok &= writeBitmap(springboard / "AppIcons" / (id + ".png"), sb::artwork::appIcon(id, 114));
    }
    return ok ? 0 : 1;
}
