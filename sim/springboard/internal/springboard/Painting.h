#pragma once
// Pictures that several of SpringBoard's views draw: app icons (the app's picture with rounded
// corners and a gloss, or a coloured tile with the name's initial) and the wallpaper.

#include "coregraphics/CGColor.h"
#include "coregraphics/CGContext.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sb::paint {

// FNV-1a: stable across runs and platforms, unlike std::hash, so pictures chosen by it are too.
uint32_t stableHash(const std::string& text);

// A colour chosen from `key`, the same on every run.
RGBA tileColor(const std::string& key);

// An icon in the square at (x, y) with sides `side`; kept at device pixels in the context's cache.
// `key` picks the tile's colour when there is no picture (the name when empty).
void drawIcon(cg::Context& ctx, const std::shared_ptr<const cg::Bitmap>& picture, const std::string& name,
              const std::string& key, CGFloat x, CGFloat y, CGFloat side);

// The wallpaper over the rectangle (0, 0, w, h): a bright one behind the icons, a dark one behind
// the lock screen.
void drawWallpaper(cg::Context& ctx, CGFloat w, CGFloat h, bool dark);

}  // namespace sb::paint
