#pragma once
// SpringBoard's own pictures, drawn rather than shipped: app icons, the switcher's volume and
// brightness icons, the volume slider's thumb and tracks, and album covers. The build's artwork
// tool writes some of them as PNG files into the device root; SpringBoard draws the rest at run time.

#include "coregraphics/CGBitmap.h"
#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

#include <string>

class UIImage;

namespace sb::artwork {

// A rounded square in a colour and with a mark chosen from the identifier, so every app looks
// different and the same app always looks the same.
cg::Bitmap appIcon(const std::string& identifier, int pixels);
cg::Bitmap switcherVolumeIcon(int pixels);
cg::Bitmap brightnessIcon(int pixels);
cg::Bitmap sliderThumb(int pixels);
// The track left of the thumb (`minimum`) or right of it.
cg::Bitmap sliderTrack(bool minimum, int width, int height);
// A cover for now-playing artwork, its colours chosen from `seed`.
cg::Bitmap albumCover(const std::string& seed, int pixels);

rt::Ref<UIImage> toImage(cg::Bitmap bitmap, CGFloat scale, std::string source);

}  // namespace sb::artwork
