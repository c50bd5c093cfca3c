#include "springboard/SBAwayViews.h"

#include "platform/Clock.h"
#include "springboard/Artwork.h"
#include "springboard/Classes.h"
#include "springboard/SBControllers.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// The wall clock's reading at boot: Tuesday 14 May 2013, 10:00, UTC. The virtual clock runs on
// from there, so a screenshot is the same on every run.
constexpr std::time_t kBootWallClock = 1368525600;

std::tm wallClockNow() {
    std::time_t t = kBootWallClock + static_cast<std::time_t>(std::floor(platform::now()));
    std::tm parts{};
    gmtime_r(&t, &parts);
    return parts;
}

}  // namespace

void sb::registerInitWithFrame(rt::Class* cls) {
    rt::addMethod(cls, "initWithFrame:", +[](rt::Object* self, rt::SEL, CGRect frame) -> rt::Object* {
        return static_cast<UIView*>(self)->initWithFrame(frame);
    });
}

// ---- Date view ----

UIView* SBAwayDateView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    return this;
}

std::string SBAwayDateView::timeText() const {
    std::tm now = wallClockNow();
    int hour = now.tm_hour % 12;
    if (hour == 0) hour = 12;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d:%02d", hour, now.tm_min);
    return buffer;
}

std::string SBAwayDateView::dateText() const {
    std::tm now = wallClockNow();
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%A, %B %e", &now);
    std::string text = buffer;
    // %e pads single-digit days with a space.
    if (auto pos = text.find("  "); pos != std::string::npos) text.erase(pos, 1);
    return text;
}

void SBAwayDateView::registerMethods(rt::Class* cls) { sb::registerInitWithFrame(cls); }

// ---- Media controls ----

UIView* SBAwayMediaControlsView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    if (previous_) return this;
    const CGFloat w = frame.size.width, h = frame.size.height;
    const CGFloat button = std::min<CGFloat>(44, h);
    const CGFloat y = 0;
    auto makeButton = [&](CGFloat centerX, const char* action) {
        auto b = rt::make<UIButton>(CGRect{{centerX - button / 2, y}, {button, button}});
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
    const int height = std::max(1, int(std::lround(std::max<CGFloat>(frame.size.height, 9) * scale)));
    auto thumb = sb::artwork::toImage(sb::artwork::sliderThumb(int(23 * scale)), scale, "SpringBoard:volume-thumb");
    auto minTrack = sb::artwork::toImage(sb::artwork::sliderTrack(true, int(10 * scale), height), scale,
                                         "SpringBoard:volume-track-min");
    auto maxTrack = sb::artwork::toImage(sb::artwork::sliderTrack(false, int(10 * scale), height), scale,
                                         "SpringBoard:volume-track-max");
    setThumbImageForState(thumb.get(), UIControlStateNormal);
    setMinimumTrackImageForState(minTrack.get(), UIControlStateNormal);
    setMaximumTrackImageForState(maxTrack.get(), UIControlStateNormal);
    if (SBMediaController* media = SBMediaController::sharedInstance()) setValue(media->volume());
    if (targetActions().empty()) {
        addTargetActionForControlEvents(this, rt::sel("_volumeChanged:"), UIControlEventValueChanged);
    }
    return this;
}

void SBSwitcherVolumeSlider::volumeChanged(rt::Object*) {
    if (SBMediaController* media = SBMediaController::sharedInstance()) media->setVolume(value());
}

void SBSwitcherVolumeSlider::registerMethods(rt::Class* cls) {
    sb::registerInitWithFrame(cls);
    rt::addMethod<&SBSwitcherVolumeSlider::volumeChanged>(cls, "_volumeChanged:");
}
