#pragma once
// The lock screen's views that the system borrows: the date view, the media controls, and the
// switcher's volume slider.

#include "uikit/UIButton.h"
#include "uikit/UISlider.h"
#include "uikit/UIView.h"

#include <memory>
#include <string>

struct SBPlayerState;

namespace sb {
// Registers `initWithFrame:` (rt::Object*(CGRect), self) on a SpringBoard view class, reaching the
// class's C++ override of UIView::initWithFrame.
void registerInitWithFrame(rt::Class* cls);
}  // namespace sb

// Shows the time and the date of SpringBoard's wall clock: `timeText` large, `dateText` under it.
class SBAwayDateView : public UIView {
public:
    // `initWithFrame:` (rt::Object*(CGRect)), self: UIView's, through this override.
    UIView* initWithFrame(CGRect frame) override;

    std::string timeText() const;  // "10:00"
    std::string dateText() const;  // "Tuesday, May 14"
    void draw(cg::Context& context, CGRect bounds) const override;

    static void registerMethods(rt::Class* cls);
};

// Previous, play/pause and next buttons acting on SBMediaController, and two inner views the
// system hides, in the instance variables "_volumeView" and "_iPhoneRouteButtonVolumeView". It
// shows the player's state it was given: a button without a picture or title gets a transport
// glyph drawn under it, play or pause as the player goes.
class SBAwayMediaControlsView : public UIView {
public:
    ~SBAwayMediaControlsView() override;
    // `initWithFrame:` (rt::Object*(CGRect)), self, with the buttons laid out.
    UIView* initWithFrame(CGRect frame) override;

    UIButton* previousButton() const { return previous_.get(); }
    UIButton* playPauseButton() const { return playPause_.get(); }
    UIButton* nextButton() const { return next_.get(); }
    UIView* volumeView() const { return _volumeView.get(); }
    UIView* routeButtonView() const { return _iPhoneRouteButtonVolumeView.get(); }
    bool showsPlaying() const;
    void draw(cg::Context& context, CGRect bounds) const override;

    // Button actions ("_previous:", "_playPause:", "_next:").
    void previousTapped(rt::Object* sender);
    void playPauseTapped(rt::Object* sender);
    void nextTapped(rt::Object* sender);

    static void registerMethods(rt::Class* cls);

private:
    rt::Ref<UIButton> previous_;
    rt::Ref<UIButton> playPause_;
    rt::Ref<UIButton> next_;
    rt::Ref<UIView> _volumeView;
    rt::Ref<UIView> _iPhoneRouteButtonVolumeView;
    std::shared_ptr<const SBPlayerState> player_;
};

// The switcher's volume slider ("SBAppSwitcherVolumeSlider" on iOS 6, "SBSwitcherVolumeSlider" on
// iOS 5; one C++ type for both). It shows and sets the system volume itself, with SpringBoard's own
// thumb and track images for the normal state.
class SBSwitcherVolumeSlider : public UISlider {
public:
    // `initWithFrame:` (rt::Object*(CGRect)), self, images set and the value at the volume.
    UIView* initWithFrame(CGRect frame) override;
    // Value-changed action ("_volumeChanged:"): sets SBMediaController's volume.
    void volumeChanged(rt::Object* sender);

    static void registerMethods(rt::Class* cls);
};
