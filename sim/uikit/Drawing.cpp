// How the toolkit's plain views look: labels, image views, buttons and sliders. Each paints what
// it holds, over its background colour.

#include "coregraphics/CGContext.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UISlider.h"

#include <algorithm>

namespace {

// Null for no image, so an image view can hand its image over without checking it first.
std::shared_ptr<const cg::Bitmap> bitmapOf(const UIImage* image) { return image ? image->bitmap() : nullptr; }

}  // namespace

void UILabel::draw(cg::Context& ctx, CGRect bounds) const {
    // The base draw paints the background colour first, so the text lands on top of it.
    UIView::draw(ctx, bounds);
    const UIFont* font = font_.get();
    // With no text colour set, the text is opaque black.
    const RGBA color = textColor_ ? textColor_->rgba() : RGBA{0, 0, 0, 1};
    // Only centre and right are mapped explicitly; any other alignment value draws left-aligned.
    const cg::TextAlignment alignment = alignment_ == UITextAlignmentCenter  ? cg::TextAlignment::Center
                                        : alignment_ == UITextAlignmentRight ? cg::TextAlignment::Right
                                                                             : cg::TextAlignment::Left;
    // Without a font, the text is 17-point and not bold.
    ctx.drawText(text_, bounds, {font ? font->pointSize() : 17, font && font->isBold()}, color, alignment);
}

void UIImageView::draw(cg::Context& ctx, CGRect bounds) const {
    UIView::draw(ctx, bounds);
    ctx.drawImage(bitmapOf(image_.get()), bounds);
}

void UIButton::draw(cg::Context& ctx, CGRect bounds) const {
    UIView::draw(ctx, bounds);
    // The background image is stretched over the whole bounds; the foreground image below keeps
    // its own size and is centred, e.g. a 20×20 image in 44×44 bounds at the origin is drawn at
    // (12, 12).
    if (const UIImage* background = currentBackgroundImage()) ctx.drawImage(background->bitmap(), bounds);
    if (const UIImage* image = currentImage()) {
        const CGSize s = image->size();
        ctx.drawImage(image->bitmap(), {{bounds.origin.x + (bounds.size.width - s.width) / 2,
                                         bounds.origin.y + (bounds.size.height - s.height) / 2},
                                        s});
    }
    const std::string title = currentTitle();
    // The title is drawn last of the contents, as white bold 16-point text centred over any
    // images.
    if (!title.empty()) ctx.drawText(title, bounds, {16, true}, {1, 1, 1, 1}, cg::TextAlignment::Center, true);
    // A quarter-black rounded rectangle over everything already drawn darkens the button while it
    // is held.
    if (isHighlighted() && adjustsWhenHighlighted_) {
        ctx.setColor({0, 0, 0, 0.25});
        ctx.fillRoundedRect(bounds, 8);
    }
}

void UISlider::draw(cg::Context& ctx, CGRect bounds) const {
    UIView::draw(ctx, bounds);
    const double w = bounds.size.width, h = bounds.size.height;
    const double x0 = bounds.origin.x, y0 = bounds.origin.y;
    const double range = max_ - min_;
    // The value's fraction of the range, clamped to 0..1; an empty or inverted range gives 0. E.g.
    // min 0, max 10, value 2.5 gives 0.25.
    const double t = std::clamp(range > 0 ? (value_ - min_) / range : 0.0, 0.0, 1.0);
    const UIImage* thumb = thumbImageForState(UIControlStateNormal);
    const UIImage* minTrack = minimumTrackImageForState(UIControlStateNormal);
    const UIImage* maxTrack = maximumTrackImageForState(UIControlStateNormal);
    const CGSize thumbSize = thumb ? thumb->size() : CGSize{23, 23};
    // The thumb's centre travels only w minus the thumb's width, so the thumb stays inside the
    // bounds: w 200, the default 23-point thumb and t 0.25 give cx = x0 + 11.5 + 44.25 = x0 +
    // 55.75.
    const double cx = x0 + thumbSize.width / 2 + (w - thumbSize.width) * t;
    const double cy = y0 + h / 2;
    if (minTrack || maxTrack) {
        // The track's height comes from the minimum-track image, or from the maximum-track image
        // when there is no minimum one.
        const double th = minTrack ? minTrack->size().height : maxTrack->size().height;
        if (minTrack) ctx.drawImage(minTrack->bitmap(), {{x0, cy - th / 2}, {cx - x0, th}});
        if (maxTrack) ctx.drawImage(maxTrack->bitmap(), {{cx, cy - th / 2}, {x0 + w - cx, th}});
    } else {
        ctx.setColor({0.85, 0.85, 0.88, 1});
        ctx.fillRoundedRect({{x0, cy - 4}, {w, 8}}, 4);
        ctx.setColor({0.16, 0.45, 0.92, 1});
        // The filled part is at least 8 points wide, so its rounded ends still show when the thumb
        // sits at the start.
        ctx.fillRoundedRect({{x0, cy - 4}, {std::max(8.0, cx - x0), 8}}, 4);
    }
    if (thumb) {
        ctx.drawImage(thumb->bitmap(), {{cx - thumbSize.width / 2, cy - thumbSize.height / 2}, thumbSize});
    } else {
        // A slightly larger translucent disc one point lower, painted before the thumb, serves as
        // its shadow.
        ctx.setColor({0, 0, 0, 0.3});
        ctx.addCircle(cx, cy + 1, 11.5);
        ctx.fill();
        ctx.setGradient(cg::Gradient::linear({0, cy - 11}, {0, cy + 11}, {{0, {1, 1, 1, 1}}, {1, {0.82, 0.82, 0.85, 1}}}));
        ctx.addCircle(cx, cy, 11);
        ctx.fill();
    }
}
