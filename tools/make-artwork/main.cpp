// Draws the pictures the build lays out: Tandro's own (torch, open and closed rotation lock, the
// default now-playing cover) into the package tree, and SpringBoard's own (the switcher's volume
// and brightness icons, the app icons of well-known apps) into the SpringBoard files tree.
//
//   make-artwork <package-dir> <springboard-files-dir>

#include "coregraphics/CGContext.h"
#include "coregraphics/CGPng.h"
#include "platform/AtomicFile.h"
#include "springboard/Artwork.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns false so that callers can report and fail in a single `return fail(...)`.
bool fail(const std::string& message) {
    std::fprintf(stderr, "make-artwork: %s\n", message.c_str());
    return false;
}

bool writeBitmap(const fs::path& path, const cg::Bitmap& bitmap) {
    std::error_code ec;
    // create_directories with an error code succeeds when the directory already exists; only a
    // real failure stops the write.
    fs::create_directories(path.parent_path(), ec);
    if (ec) return fail("cannot create " + path.parent_path().string() + ": " + ec.message());
    const std::vector<uint8_t> png = cg::encodePng(bitmap);
    // An empty encoding is taken as failure, so no zero-byte file is written.
    if (png.empty()) return fail("cannot encode " + path.string());
    std::string error;
    if (!platform::writeFileAtomically(path, png.data(), png.size(), &error))
        return fail("cannot write " + path.string() + ": " + error);
    return true;
}

bool drawPNG(const fs::path& path, int width, int height, const std::function<void(cg::Context&, double, double)>& draw) {
    cg::Bitmap bitmap(width, height);
    {
        cg::Context ctx(bitmap);
        draw(ctx, width, height);
    }
    return writeBitmap(path, bitmap);
}

// A dark rounded plate that every button picture sits on.
void buttonPlate(cg::Context& ctx, double w, double h) {
    // Inset by 4% on each side with a corner radius of 18% of the width; for 150 × 150 that is the
    // rect (6, 6, 138, 138) with radius 27.
    ctx.addRoundedRect({{w * 0.04, h * 0.04}, {w * 0.92, h * 0.92}}, w * 0.18);
    ctx.setGradient(cg::Gradient::linear({0, 0}, {0, h}, {{0, {0.30, 0.30, 0.33, 0.95}}, {1, {0.10, 0.10, 0.12, 0.95}}}));
    // The path is kept after the fill, so the stroke below outlines the same rounded rect.
    ctx.fillKeepingPath();
    ctx.setColor({1, 1, 1, 0.25});
    ctx.setLineWidth(w * 0.015);
    ctx.stroke();
}

void torch(cg::Context& ctx, double w, double h) {
    buttonPlate(ctx, w, h);
    ctx.save();
    ctx.translate(w / 2, h / 2);
    // The origin is at the centre and turned by −45°, so the torch, drawn along the negative y
    // axis, points up and to the right.
    ctx.rotate(-M_PI / 4);
    // Head, widening towards the beam, and the barrel with its switch.
    ctx.setColor({0.92, 0.92, 0.94, 1});
    ctx.moveTo(-w * 0.16, -h * 0.30);
    ctx.lineTo(w * 0.16, -h * 0.30);
    ctx.lineTo(w * 0.09, -h * 0.14);
    ctx.lineTo(-w * 0.09, -h * 0.14);
    ctx.closePath();
    ctx.fill();
    ctx.fillRoundedRect({{-w * 0.09, -h * 0.14}, {w * 0.18, h * 0.44}}, w * 0.04);
    ctx.setColor({0.25, 0.25, 0.28, 1});
    ctx.fillRoundedRect({{-w * 0.035, -h * 0.04}, {w * 0.07, h * 0.10}}, w * 0.02);
    // Light.
    ctx.setColor({1.0, 0.93, 0.55, 0.85});
    // The beam begins 0.02 h beyond the head's wide end at −0.30 h; for 150 px that is y −48 to
    // −66 against the head's top at −45.
    ctx.moveTo(-w * 0.16, -h * 0.32);
    ctx.lineTo(-w * 0.26, -h * 0.44);
    ctx.lineTo(w * 0.26, -h * 0.44);
    ctx.lineTo(w * 0.16, -h * 0.32);
    ctx.closePath();
    ctx.fill();
    ctx.restore();
}

// A padlock inside a circular arrow; open or closed shackle.
void rotationLock(cg::Context& ctx, double w, double h, bool closed) {
    buttonPlate(ctx, w, h);
    const double cx = w / 2, cy = h / 2;
    ctx.setColor({0.92, 0.92, 0.94, 1});
    ctx.setLineWidth(w * 0.05);
    // The arc runs from −0.35π to 1.45π, 1.8π in all, leaving a 36° gap where the arrow head sits
    // at the start angle.
    ctx.addArc(cx, cy, w * 0.32, -M_PI * 0.35, M_PI * 1.45);
    ctx.stroke();
    // Arrow head at the arc's end.
    const double a = -M_PI * 0.35, r = w * 0.32;
    // For 150 px the radius is 48 and the angle about −63°, so the arrow tip sits near (96.8,
    // 32.2).
    const double ex = cx + std::cos(a) * r, ey = cy + std::sin(a) * r;
    ctx.moveTo(ex + w * 0.07, ey - h * 0.01);
    ctx.lineTo(ex - w * 0.03, ey - h * 0.08);
    ctx.lineTo(ex - w * 0.02, ey + h * 0.06);
    ctx.closePath();
    ctx.fill();
    // Body.
    ctx.fillRoundedRect({{cx - w * 0.12, cy - h * 0.02}, {w * 0.24, h * 0.18}}, w * 0.03);
    // Shackle: seated in the body when closed, swung up and to the right when open.
    ctx.setLineWidth(w * 0.04);
    // For 150 px an open shackle is raised by 10.5 and moved right by 9.
    const double lift = closed ? 0 : h * 0.07;
    const double shift = closed ? 0 : w * 0.06;
    ctx.addArc(cx + shift, cy - h * 0.05 - lift, w * 0.075, M_PI, 0);
    ctx.moveTo(cx + shift - w * 0.075, cy - h * 0.05 - lift);
    // When open, the left leg is raised along with the arc and stays clear of the body, while the
    // right leg still reaches down to y = cy − 0.02 h inside it.
    ctx.lineTo(cx + shift - w * 0.075, cy - h * 0.02 - (closed ? 0 : lift));
    ctx.moveTo(cx + shift + w * 0.075, cy - h * 0.05 - lift);
    ctx.lineTo(cx + shift + w * 0.075, cy - h * 0.02);
    ctx.stroke();
}

void defaultCover(cg::Context& ctx, double w, double h) {
    ctx.setGradient(cg::Gradient::linear({0, 0}, {0, h}, {{0, {0.42, 0.44, 0.50, 1}}, {1, {0.12, 0.13, 0.16, 1}}}));
    ctx.fillRect({{0, 0}, {w, h}});
    // A pair of beamed eighth notes.
    ctx.setColor({1, 1, 1, 0.85});
    const double r = w * 0.08;
    for (double x : {0.36, 0.62}) {
        ctx.save();
        ctx.translate(w * x, h * 0.68);
        // The circle is added under a 1.3 horizontal scale, which makes each note head an oval;
        // the restore comes before the fill.
        ctx.scale(1.3, 1.0);
        ctx.addCircle(0, 0, r);
        ctx.restore();
        ctx.fill();
        // Each stem starts just right of its head at x·w + 1.1 r. For 400 px, r = 32 and the stems
        // sit at x 179.2 and 283.2, running from y 120 to 272.
        ctx.fillRect({{w * x + r * 1.1, h * 0.30}, {w * 0.025, h * 0.38}});
    }
    // The beam rises from the left stem's top at y 0.30 h to past the right stem's right edge at
    // 0.26 h, and stays 0.07 h thick at both ends.
    ctx.moveTo(w * 0.36 + r * 1.1, h * 0.30);
    ctx.lineTo(w * 0.62 + r * 1.1 + w * 0.025, h * 0.26);
    ctx.lineTo(w * 0.62 + r * 1.1 + w * 0.025, h * 0.33);
    ctx.lineTo(w * 0.36 + r * 1.1, h * 0.37);
    ctx.closePath();
    ctx.fill();
}

const std::vector<std::string>& wellKnownApps() {
    // Each id becomes a file name, `<id>.png`, under AppIcons.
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

// Exit code 2 means wrong usage and 1 means at least one picture failed. `ok &=` keeps going after
// a failure, so every picture is still attempted.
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
    ok &= drawPNG(tandro / "RotationOpen.png", 150, 150, [](cg::Context& ctx, double w, double h) { rotationLock(ctx, w, h, false); });
    ok &= drawPNG(tandro / "RotationClosed.png", 150, 150, [](cg::Context& ctx, double w, double h) { rotationLock(ctx, w, h, true); });
    ok &= drawPNG(tandro / "Default-NowPlaying.png", 400, 400, defaultCover);
    // These pictures come ready-made as bitmaps from the artwork module and are only written out:
    // icons 40 px and app icons 114 px.
    ok &= writeBitmap(springboard / "SwitcherVolumeIcon.png", sb::artwork::switcherVolumeIcon(40));
    ok &= writeBitmap(springboard / "brightness.png", sb::artwork::brightnessIcon(40));
    for (const std::string& id : wellKnownApps()) {
        ok &= writeBitmap(springboard / "AppIcons" / (id + ".png"), sb::artwork::appIcon(id, 114));
    }
    return ok ? 0 : 1;
}
