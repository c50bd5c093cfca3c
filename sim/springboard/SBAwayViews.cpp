/*
 * Builds the lock-screen views: a clock-and-date view, media transport buttons with room below for
 * a volume slider and route button, and the switcher's volume slider. Each registers
 * initWithFrame: through sb::registerInitWithFrame, whose runtime entry forwards to the C++
 * override. The media views read and change playback only through the shared SBMediaController and
 * do nothing when it is absent. Slider artwork comes from a process-wide cache keyed by part and
 * pixel size.
 */
#include "springboard/SBAwayViews.h"

#include "coregraphics/CGContext.h"
#include "springboard/Artwork.h"
#include "springboard/Classes.h"
#include "springboard/SBControllers.h"
#include "springboard/WallClock.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace {

enum class SliderPart { thumb, minimumTrack, maximumTrack };

// The slider's pictures are drawn once for each size and then shared by every slider, as the real
// SpringBoard loads them once from its bundle: drawing them for each new slider cost several times
// more than the rest of the launcher panel's opening together. Each slider still gets images of
// its own.
rt::Ref<UIImage> sliderPicture(SliderPart part, int width, int height, CGFloat scale, const char* source) {
    // The cache is allocated once and never destroyed. The key holds pixel sizes only, not the
    // scale, so two scales that give the same pixel size share one bitmap.
    static auto* drawn = new std::map<std::tuple<SliderPart, int, int>, UIImage::Pixels>();
    auto key = std::make_tuple(part, width, height);
    auto it = drawn->find(key);
    if (it == drawn->end()) {
        cg::Bitmap bitmap = part == SliderPart::thumb
                                ? sb::artwork::sliderThumb(width)
                                : sb::artwork::sliderTrack(part == SliderPart::minimumTrack, width, height);
        // Drawing happens only on a miss; later calls with the same key reuse the stored pixels.
        it = drawn->emplace(key, std::make_shared<const cg::Bitmap>(std::move(bitmap))).first;
    }
    const UIImage::Pixels& pixels = it->second;
    // An empty bitmap is cached too, but every request for it returns null rather than a
    // zero-sized image.
    if (pixels->width <= 0 || pixels->height <= 0) return nullptr;
    // A fresh UIImage wraps the shared pixels on each call, with this call's scale and source
    // name.
    return rt::make<UIImage>(pixels, scale, source);
}

}  // namespace

void sb::registerInitWithFrame(rt::Class* cls) {
    rt::addMethod(cls, "initWithFrame:", +[](rt::Object* self, rt::SEL, CGRect frame) -> rt::Object* {
        // The runtime entry casts to UIView and calls the virtual initWithFrame, so each
        // subclass's override runs.
        return static_cast<UIView*>(self)->initWithFrame(frame);
    });
}

// ---- Date view ----

UIView* SBAwayDateView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    return this;
}

std::string SBAwayDateView::timeText() const { return sb::wallClockTimeText(); }
std::string SBAwayDateView::dateText() const { return sb::wallClockDateText(); }

void SBAwayDateView::draw(cg::Context& ctx, CGRect r) const {
    UIView::draw(ctx, r);
    // The time takes the top 62% of the height with a font 78% of that band. For a 100-point view
    // that is a 62-point band with a font of about 48, and the date gets the remaining 38 points
    // less an 8-point bottom margin.
    const double timeH = r.size.height * 0.62;
    ctx.drawText(timeText(), {r.origin, {r.size.width, timeH}}, {timeH * 0.78, false}, {1, 1, 1, 1},
                 cg::TextAlignment::Center, true);
    ctx.drawText(dateText(), {{r.origin.x, r.origin.y + timeH}, {r.size.width, r.size.height - timeH - 8}}, {14, false},
                 {1, 1, 1, 0.9}, cg::TextAlignment::Center, true);
}

void SBAwayDateView::registerMethods(rt::Class* cls) { sb::registerInitWithFrame(cls); }

// ---- Media controls ----

UIView* SBAwayMediaControlsView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // A second initWithFrame on an already built view only resets the frame, so the buttons and
    // subviews are never made twice.
    if (previous_) return this;
    // The player state is captured once here; showsPlaying later reads whatever that shared state
    // holds.
    if (SBMediaController* media = SBMediaController::sharedInstance()) player_ = media->playerState();
    const CGFloat w = frame.size.width, h = frame.size.height;
    // Buttons are square, 44 points or the view's height if that is smaller: a 30-point-high view
    // gets 30-point buttons.
    const CGFloat button = std::min<CGFloat>(44, h);
    const CGFloat y = 0;
    auto makeButton = [&](CGFloat centerX, const char* action) {
        auto b = rt::make<UIButton>(CGRect{{centerX - button / 2, y}, {button, button}});
        // Each button sends its action to this view, and the destructor removes that target again.
        b->addTargetActionForControlEvents(this, rt::sel(action), UIControlEventTouchUpInside);
        addSubview(b.get());
        return b;
    };
    previous_ = makeButton(w * 0.25, "_previous:");
    playPause_ = makeButton(w * 0.5, "_playPause:");
    next_ = makeButton(w * 0.75, "_next:");
    previous_->setTitleForState("<<", UIControlStateNormal);
    playPause_->setTitleForState(">||", UIControlStateNormal);
    next_->setTitleForState(">>", UIControlStateNormal);
    // The volume slider and the route button live below the transport buttons on the lock screen.
    _volumeView = rt::make<UIView>(CGRect{{10, button}, {w - 60, std::max<CGFloat>(0, h - button)}});
    _iPhoneRouteButtonVolumeView = rt::make<UIView>(CGRect{{w - 44, button}, {34, std::max<CGFloat>(0, h - button)}});
    addSubview(_volumeView.get());
    addSubview(_iPhoneRouteButtonVolumeView.get());
    return this;
}

bool SBAwayMediaControlsView::showsPlaying() const { return player_ && player_->playing; }

namespace {

// Play (a triangle), pause (two bars) or a double triangle for previous and next, centred in `r`.
void drawTransportGlyph(cg::Context& ctx, CGRect r, bool isPlayPause, bool playing, double direction) {
    const double cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height / 2;
    // The glyph scales with the shorter side of the button: a 44 by 44 button gives s of about
    // 14.1.
    const double s = std::min(r.size.width, r.size.height) * 0.32;
    ctx.setColor({1, 1, 1, 0.95});
    // Each triangle points toward dir, with +1 pointing right and -1 pointing left, its tip at x
    // plus half of s.
    auto triangle = [&](double x, double dir) {
        ctx.moveTo(x - dir * s * 0.5, cy - s * 0.6);
        ctx.lineTo(x + dir * s * 0.5, cy);
        ctx.lineTo(x - dir * s * 0.5, cy + s * 0.6);
        ctx.closePath();
        ctx.fill();
    };
    if (isPlayPause) {
        if (playing) {
            // Pause is two bars each 0.3 s wide, placed left and right of centre, filled together.
            ctx.addRect({{cx - s * 0.45, cy - s * 0.6}, {s * 0.3, s * 1.2}});
            ctx.addRect({{cx + s * 0.15, cy - s * 0.6}, {s * 0.3, s * 1.2}});
            ctx.fill();
        } else {
            triangle(cx, 1);
        }
    } else {
        // Two triangles sit 0.45 s either side of centre, both pointing the same way.
        triangle(cx - direction * s * 0.45, direction);
        triangle(cx + direction * s * 0.45, direction);
    }
}

}  // namespace

void SBAwayMediaControlsView::draw(cg::Context& ctx, CGRect bounds) const {
    UIView::draw(ctx, bounds);
    for (const UIButton* b : {previous_.get(), playPause_.get(), next_.get()}) {
        // Glyphs are drawn only for buttons still in this view and not hidden.
        if (!b || b->superview() != this || b->isHidden()) continue;
        // A button with its own image or title draws itself, so a glyph appears only after its
        // title has been cleared.
        if (b->currentBackgroundImage() || b->currentImage() || !b->currentTitle().empty()) continue;
        const double alpha = b->presentationAlpha();
        if (alpha < 0.01) continue;
        // Partly faded buttons draw into a transparency layer, so overlapping shapes fade as one
        // piece; almost invisible ones are skipped entirely.
        if (alpha < 0.99) ctx.beginTransparencyLayer();
        // The direction is +1 for next and -1 for previous; the play-pause glyph ignores it.
        drawTransportGlyph(ctx, b->presentationFrame(), b == playPause_.get(), showsPlaying(), b == next_.get() ? 1 : -1);
        if (alpha < 0.99) ctx.endTransparencyLayer(alpha);
    }
}

SBAwayMediaControlsView::~SBAwayMediaControlsView() {
    // A button can outlive the view (a finger still on it holds it); it must not go on sending
    // its actions here once the view is gone.
    for (UIButton* b : {previous_.get(), playPause_.get(), next_.get()})
        if (b) b->removeTargetActionForControlEvents(this, nullptr, UIControlEventAllEvents);
}

void SBAwayMediaControlsView::previousTapped(rt::Object*) {
    if (SBMediaController* media = SBMediaController::sharedInstance()) media->changeTrack(-1);
}

void SBAwayMediaControlsView::playPauseTapped(rt::Object*) {
    if (SBMediaController* media = SBMediaController::sharedInstance()) media->togglePlayPause();
}

void SBAwayMediaControlsView::nextTapped(rt::Object*) {
    if (SBMediaController* media = SBMediaController::sharedInstance()) media->changeTrack(1);
}

void SBAwayMediaControlsView::registerMethods(rt::Class* cls) {
    sb::registerInitWithFrame(cls);
    rt::addMethod<&SBAwayMediaControlsView::previousTapped>(cls, "_previous:");
    rt::addMethod<&SBAwayMediaControlsView::playPauseTapped>(cls, "_playPause:");
    rt::addMethod<&SBAwayMediaControlsView::nextTapped>(cls, "_next:");
    rt::addIvar<&SBAwayMediaControlsView::_volumeView>(cls, "_volumeView");
    rt::addIvar<&SBAwayMediaControlsView::_iPhoneRouteButtonVolumeView>(cls, "_iPhoneRouteButtonVolumeView");
}

// ---- Switcher volume slider ----

UIView* SBSwitcherVolumeSlider::initWithFrame(CGRect frame) {
    UISlider::initWithFrame(frame);
    const CGFloat scale = UIScreen::mainScreen()->scale();
    // The track height is at least 9 points, scaled to pixels, rounded and never below 1. A
    // 7-point frame at scale 2 gives 18 pixels.
    const int height = std::max(1, int(std::lround(std::max<CGFloat>(frame.size.height, 9) * scale)));
    // At scale 2 the thumb is 46 pixels square and the track 20 pixels wide, so each scale has its
    // own cache entries.
    const int thumbSide = int(23 * scale), trackWidth = int(10 * scale);
    auto thumb = sliderPicture(SliderPart::thumb, thumbSide, thumbSide, scale, "SpringBoard:volume-thumb");
    auto minTrack =
        sliderPicture(SliderPart::minimumTrack, trackWidth, height, scale, "SpringBoard:volume-track-min");
    auto maxTrack =
        sliderPicture(SliderPart::maximumTrack, trackWidth, height, scale, "SpringBoard:volume-track-max");
    setThumbImageForState(thumb.get(), UIControlStateNormal);
    setMinimumTrackImageForState(minTrack.get(), UIControlStateNormal);
    setMaximumTrackImageForState(maxTrack.get(), UIControlStateNormal);
    // The slider starts at the controller's current volume, if there is a controller.
    if (SBMediaController* media = SBMediaController::sharedInstance()) setValue(media->volume());
    // The check looks for any target at all, not this action in particular, so a repeated init
    // does not register _volumeChanged: twice.
    if (targetActions().empty()) {
        addTargetActionForControlEvents(this, rt::sel("_volumeChanged:"), UIControlEventValueChanged);
    }
    return this;
}

void SBSwitcherVolumeSlider::volumeChanged(rt::Object*) {
    // The controller clamps the value to the range 0 to 1.
    if (SBMediaController* media = SBMediaController::sharedInstance()) media->setVolume(value());
}

void SBSwitcherVolumeSlider::registerMethods(rt::Class* cls) {
    sb::registerInitWithFrame(cls);
    rt::addMethod<&SBSwitcherVolumeSlider::volumeChanged>(cls, "_volumeChanged:");
}
