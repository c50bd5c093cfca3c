#pragma once
// SpringBoard's own pictures, drawn rather than shipped: app icons, the switcher's volume and
// brightness icons, the volume slider's thumb and tracks, and album covers. The build's artwork
// tool writes some of them as PNG files into the device root; SpringBoard draws the rest at run time.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

#include <cstdint>
#include <string>
#include <vector>

class UIImage;

namespace sb::artwork {

// Premultiplied ARGB32, one uint32_t per pixel, rows without padding (UIImage's layout).
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

// A rounded square in a colour and with a mark chosen from the identifier, so every app looks
// different and the same app always looks the same.
Bitmap appIcon(const std::string& identifier, int pixels);
Bitmap switcherVolumeIcon(int pixels);
Bitmap brightnessIcon(int pixels);
Bitmap sliderThumb(int pixels);
// The track left of the thumb (`minimum`) or right of it.
Bitmap sliderTrack(bool minimum, int width, int height);
// A cover for now-playing artwork, its colours chosen from `seed`.
Bitmap albumCover(const std::string& seed, int pixels);

// PNG bytes of a bitmap (empty on failure).
std::vector<uint8_t> encodePNG(const Bitmap& bitmap);
// Writes a bitmap as a PNG file at a host path; false on failure.
bool writePNG(const Bitmap& bitmap, const std::string& hostPath);
rt::Ref<UIImage> toImage(const Bitmap& bitmap, CGFloat scale, std::string source);

}  // namespace sb::artwork
