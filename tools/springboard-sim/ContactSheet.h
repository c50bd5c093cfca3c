#pragma once
// A grid of labelled thumbnails on a dark sheet: the frames a scenario captured, side by side.

#include "coregraphics/CGBitmap.h"

#include <string>
#include <utility>
#include <vector>

namespace sim {

// `columns` across (0: a square-ish grid); each thumbnail `thumbWidth` pixels wide, in the first
// frame's proportions.
cg::Bitmap contactSheet(const std::vector<std::pair<std::string, cg::Bitmap>>& frames, int columns,
                        int thumbWidth = 160);

}  // namespace sim
