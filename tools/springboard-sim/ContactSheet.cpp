/*
 * Lays captured frames out as a grid of scaled thumbnails on a dark background, each with a faint
 * outline and its name centred underneath. The grid and sheet size come from the frame count and
 * the first frame's proportions, and then a single Context draws everything into the new bitmap.
 */
#include "ContactSheet.h"

#include "coregraphics/CGContext.h"

#include <algorithm>
#include <cmath>

namespace sim {

cg::Bitmap contactSheet(const std::vector<std::pair<std::string, cg::Bitmap>>& frames, int columns, int thumbWidth) {
    if (frames.empty()) return {};
    // With 0 columns the count is ceil(sqrt(n × 1.6)), which is wider than square: 10 frames give
    // ceil(4.0) = 4 columns and then 3 rows.
    if (columns <= 0) columns = std::max(1, int(std::ceil(std::sqrt(double(frames.size()) * 1.6))));
    columns = std::min<int>(columns, int(frames.size()));
    const int rows = int((frames.size() + columns - 1) / columns);
    const cg::Bitmap& first = frames.front().second;
    // A first frame of zero width falls back to a ratio of 1.775 instead of dividing by zero, so a
    // 160-pixel thumbnail becomes 284 pixels tall.
    const double aspect = first.width > 0 ? double(first.height) / first.width : 1.775;
    const int thumbHeight = int(std::lround(thumbWidth * aspect));
    const int gap = 12, labelH = 22;
    cg::Bitmap sheet(gap + columns * (thumbWidth + gap), gap + rows * (thumbHeight + labelH + gap));
    cg::Context ctx(sheet);
    ctx.setColor({0.13, 0.13, 0.15, 1});
    ctx.paint();
    for (size_t i = 0; i < frames.size(); ++i) {
        const int col = int(i % columns), row = int(i / columns);
        const double x = gap + col * (thumbWidth + gap);
        const double y = gap + row * (thumbHeight + labelH + gap);
        ctx.drawBitmap(cg::scaled(frames[i].second, thumbWidth, thumbHeight), {x, y});
        ctx.setColor({1, 1, 1, 0.25});
        ctx.setLineWidth(1);
        // The half-pixel offset centres the 1-pixel line just outside the thumbnail's edge.
        ctx.addRect({{x - 0.5, y - 0.5}, {double(thumbWidth) + 1, double(thumbHeight) + 1}});
        ctx.stroke();
        ctx.drawText(frames[i].first, {{x, y + thumbHeight + 2}, {double(thumbWidth), double(labelH) - 4}}, {11, false},
                     {0.9, 0.9, 0.92, 1}, cg::TextAlignment::Center);
    }
    return sheet;
}

}  // namespace sim
