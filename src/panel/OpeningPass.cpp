// The opening pass: the overlay window, the hand-over from the front app, the controls pane and
// the window-level controls, then the column and the animations that bring it all in.

#include "controller/Selectors.h"
#include "controller/Tandro.h"
#include "host/SpringBoard.h"
#include "host/Toolkit.h"
#include "panel/Panel.h"
#include "panel/PanelSteps.h"
#include "startup/Environment.h"

namespace panel {

namespace {
uint64_t gPanel = 0;
}  // namespace

uint64_t beginPanel() { return ++gPanel; }
uint64_t currentPanel() { return gPanel; }

std::function<void(BOOL)> forPanel(std::function<void()> step) {
    return [issuedFor = currentPanel(), step = std::move(step)](BOOL) {
        if (issuedFor == currentPanel()) step();
    };
}

}  // namespace panel

namespace {

void addTo(UIView* parent, rt::Object* child) {
    if (parent) parent->addSubview(host::asView(child));
}

// The controller's actions that the panel's controls and gestures are wired to. Selectors live as
// long as the process, so each is interned once rather than at every opening.
struct Actions {
    rt::SEL doubleTapBackground = rt::sel(tandro::selector::doubleTapBackground);
    rt::SEL brightnessSliderChanged = rt::sel(tandro::selector::brightnessSliderChanged);
    rt::SEL killAllApps = rt::sel(tandro::selector::killAllApps);
    rt::SEL launchNowPlayingApp = rt::sel(tandro::selector::launchNowPlayingApp);
    rt::SEL flashOn = rt::sel(tandro::selector::flashOn);
    rt::SEL flashOff = rt::sel(tandro::selector::flashOff);
    rt::SEL toggleLock = rt::sel(tandro::selector::toggleLock);
};

const Actions& actions() {
    static const Actions interned;
    return interned;
}

}  // namespace

void Tandro::openPanel() {
    const Actions& action = actions();
    panel::beginPanel();

    // From here until the teardown the panel counts as open, also for the now-playing refresh.
    open = YES;

    // The window over everything, with the two-finger tap that dismisses the panel. The pass
    // holds the recognizers only until the views they are attached to hold them.
    _window = rt::make<UIWindow>(UIScreen::mainScreen()->bounds());
    _window->setWindowLevel(panel::kWindowLevel);
    _window->setBackgroundColor(UIColor::clearColor().get());
    auto twoFingerTap = rt::make<UITapGestureRecognizer>(this, action.doubleTapBackground);
    twoFingerTap->setNumberOfTouchesRequired(2);
    _window->addGestureRecognizer(twoFingerTap.get());
    _window->makeKeyAndVisible();

    // The front app pauses behind the panel, and the switcher is reloaded with it as the top
    // app, so the gathering below reads fresh lists.
    rt::Object* front = host::frontMostApplication();
    host::notifyResignActive(front, host::kOverlayReason);
    host::reloadSwitcherIconViews(NO);
    host::setSwitcherTopApp(host::displayIdentifier(front));

    _icons = NSMutableArray::array();
    panel::gatherSwitcherIcons(*this);

    const CGSize screen = panel::screenSize();
    const CGFloat H = screen.height;

    // The controls pane: two pages, touches off until the opening has ended.
    _controlsScrollView = rt::make<UIScrollView>(panel::kControlsPaneFrame);
    _controlsScrollView->setContentSize(panel::kControlsPaneContent);
    _controlsScrollView->setShowsVerticalScrollIndicator(NO);
    _controlsScrollView->setShowsHorizontalScrollIndicator(NO);
    _controlsScrollView->setScrollsToTop(NO);
    _controlsScrollView->setBounces(NO);
    _controlsScrollView->setUserInteractionEnabled(NO);
    _controlsScrollView->setPagingEnabled(YES);
    _controlsScrollView->setDelegate(this);
    _window->addSubview(_controlsScrollView.get());

    // SpringBoard's own volume slider, which does its work itself.
    _volumeSlider = host::newSwitcherVolumeSlider(panel::volumeSliderFrame(H));
    addTo(_window.get(), _volumeSlider.get());

    // SpringBoard 6 keeps the level on the screen; 5 keeps it as the backlight's.
    const float level = deviceVersion > kVersion5_x ? static_cast<float>(UIScreen::mainScreen()->brightness())
                                                    : host::currentBacklightLevel();

    // The brightness slider borrows the volume slider's look.
    _brightnessSlider = rt::make<UISlider>(panel::brightnessSliderFrame(H, deviceVersion < kVersion5_x));
    auto* volumeLook = rt::cast<UISlider>(_volumeSlider.get());
    _brightnessSlider->setThumbImageForState(volumeLook ? volumeLook->thumbImageForState(UIControlStateNormal) : nullptr,
                                             UIControlStateNormal);
    _brightnessSlider->setMinimumTrackImageForState(
        volumeLook ? volumeLook->minimumTrackImageForState(UIControlStateNormal) : nullptr, UIControlStateNormal);
    _brightnessSlider->setMaximumTrackImageForState(
        volumeLook ? volumeLook->maximumTrackImageForState(UIControlStateNormal) : nullptr, UIControlStateNormal);
    _brightnessSlider->setValueAnimated(level, NO);
    _brightnessSlider->addTargetActionForControlEvents(this, action.brightnessSliderChanged,
                                                        panel::kEventValueChanged);
    _window->addSubview(_brightnessSlider.get());

    _volumeImage = rt::make<UIImageView>(panel::volumeImageFrame(H));
    _volumeImage->setImage(host::imageAtPath(panel::kVolumeIconPath).get());
    _window->addSubview(_volumeImage.get());
    _brightnessImage = rt::make<UIImageView>(panel::brightnessImageFrame(H));
    _brightnessImage->setImage(host::imageAtPath(panel::kBrightnessIconPath).get());
    _window->addSubview(_brightnessImage.get());

    // Holding the date view closes every app; a two-finger tap on it still dismisses.
    auto hold = rt::make<UILongPressGestureRecognizer>(this, action.killAllApps);
    hold->requireGestureRecognizerToFail(twoFingerTap.get());
    _dateView = host::newAwayDateView(panel::kDateViewFrame);
    if (UIView* date = host::asView(_dateView.get())) date->addGestureRecognizer(hold.get());
    addTo(_window.get(), _dateView.get());

    // The album art; a tap on it opens the playing app, a two-finger tap still dismisses.
    _nowPlayingAlbumView = rt::make<UIImageView>(panel::kAlbumViewFrame);
    applyArtworkRule(_nowPlayingAlbumView.get());
    _nowPlayingAlbumView->setUserInteractionEnabled(YES);
    auto albumTap = rt::make<UITapGestureRecognizer>(this, action.launchNowPlayingApp);
    albumTap->requireGestureRecognizerToFail(twoFingerTap.get());
    _nowPlayingAlbumView->addGestureRecognizer(albumTap.get());
    _controlsScrollView->addSubview(_nowPlayingAlbumView.get());
    twoFingerTap = nullptr;
    albumTap = nullptr;
    hold = nullptr;

    _nowPlayingLabel = rt::make<UILabel>(panel::kTitleLabelFrame);
    _nowPlayingLabel->setTextColor(UIColor::whiteColor().get());
    _nowPlayingLabel->setBackgroundColor(UIColor::clearColor().get());
    _nowPlayingLabel->setTextAlignment(panel::kTextAlignmentCenter);
    _nowPlayingLabel->setFont(UIFont::boldSystemFontOfSize(panel::kTitleFontSize).get());
    applyTitleRule(_nowPlayingLabel.get());
    _controlsScrollView->addSubview(_nowPlayingLabel.get());

    // SpringBoard's lock-screen media controls without their volume and route views.
    _mediaControlsView = host::newAwayMediaControlsView(panel::kMediaControlsFrame);
    if (deviceVersion >= kVersionOther) {
        if (UIView* media = host::asView(_mediaControlsView.get())) media->setFrame(panel::kMediaControlsLaterFrame);
    }
    for (rt::Object* inner : {host::mediaControlsVolumeView(_mediaControlsView.get()),
                              host::mediaControlsRouteButtonVolumeView(_mediaControlsView.get())}) {
        if (UIView* view = host::asView(inner)) view->setHidden(YES);
    }
    addTo(_controlsScrollView.get(), _mediaControlsView.get());

    // Hold to light: on at touch-down, off at touch-up inside or outside.
    _flashButton = rt::make<UIButton>(panel::kFlashButtonFrame);
    _flashButton->setBackgroundImageForState(host::imageAtPath(panel::kFlashlightPath).get(), UIControlStateNormal);
    _flashButton->addTargetActionForControlEvents(this, action.flashOn, panel::kEventTouchDown);
    _flashButton->addTargetActionForControlEvents(this, action.flashOff, panel::kEventTouchUpInsideOrOutside);
    _controlsScrollView->addSubview(_flashButton.get());

    // The lock button shows the lock state at the moment of opening.
    _lockButton = rt::make<UIButton>(panel::kLockButtonFrame);
    const BOOL locked = host::orientationIsLocked(host::orientationLockManager());
    _lockButton->setBackgroundImageForState(
        host::imageAtPath(locked ? panel::kRotationClosedPath : panel::kRotationOpenPath).get(), UIControlStateNormal);
    _lockButton->addTargetActionForControlEvents(this, action.toggleLock, panel::kEventTouchUpInside);
    _controlsScrollView->addSubview(_lockButton.get());

    // On a pad the pane starts inside the screen and the sliders grow 100 points to the left.
    if (deviceType == kDevicePad) {
        _controlsScrollView->setCenter(CGPointMake(_nowPlayingAlbumView->center().x, H * 0.5));
        UIView* sliders[] = {host::asView(_volumeSlider.get()), _brightnessSlider.get()};
        for (UIView* slider : sliders) {
            if (slider) slider->setCenter(CGPointMake(slider->center().x - 100, slider->center().y));
        }
        for (UIView* slider : sliders) {
            if (!slider) continue;
            CGRect f = slider->frame();
            slider->setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width + 100, f.size.height));
        }
    }

    panel::buildFirstPage(*this, screen);
    panel::startOpeningAnimation(*this);
}
