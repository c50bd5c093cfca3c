#pragma once
// The launcher controller: the one object of the system. It is the Activator listener "rv.tandro",
// owns every view of the panel while a panel exists, and is the target of every control, gesture,
// delegate callback and hook. SpringBoard and the simulator reach it only through the runtime, by
// class name, selectors and instance-variable names, so every operation below is also registered
// under its selector (controller/TandroClass.cpp) and every field under its own name.
//
// Who implements what:
//   controller/  shared instance, load, Activator callbacks, dismissal decision, teardown
//   panel/       opening pass, app column, opening and closing animations, closing apps
//   controls/    torch, rotation lock and brightness, now playing

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

// Platform types held by the controller. Only their names are needed here; the files that touch
// the objects include the toolkit headers.
class UIWindow;
class NSMutableArray;
class UIScrollView;
class UISlider;
class UIImageView;
class UIButton;
class UILabel;
class AVCaptureSession;

class Tandro : public rt::Object {
public:
    // The class registered under "Tandro" by the loaded image (a dynamic class: each boot's load
    // registers a fresh one).
    static rt::Class* classObject();

    Tandro();
    ~Tandro() override;  // the controller's dealloc

    // ---- Class methods ----
    static void load();
    static Tandro* sharedInstance();
    // Icons of the given height that fit on one column page of the current screen.
    static unsigned numberOfIconsPerPage(int iconHeight);

    // ---- Properties ----
    BOOL isOpen();
    void setOpen(BOOL value);
    rt::Object* nowPlayingLabel();
    rt::Object* nowPlayingAlbumView();

    // ---- Activator listener ----
    void activatorReceiveEvent(rt::Object* activator, rt::Object* event);
    void activatorReceiveDeactivateEvent(rt::Object* activator, rt::Object* event);
    void activatorAbortEvent(rt::Object* activator, rt::Object* event);
    void activatorOtherListenerDidHandleEvent(rt::Object* activator, rt::Object* event);

    // ---- Panel states ----
    BOOL dismissWithAnimation(BOOL animated);
    void doubleTapBackground();
    // Ends the panel at once: clears both flags, resumes the front app, releases every view.
    // Safe to run again; a second run releases nothing.
    void tearDownPanel();

    // ---- Panel (panel/) ----
    // The opening pass, run by activatorReceiveEvent when a Closed controller opens.
    void openPanel();
    // The closing animation, started by an animated dismissal of an Open panel; ends in tearDownPanel.
    void startClosingAnimation();
    void layoutSubviews();
    void killApp(rt::Object* iconView);
    void killAllApps();

    // ---- Quick controls (controls/) ----
    void flashOn();
    void flashOff();
    void toggleLock();
    void brightnessSliderChanged(rt::Object* slider);
    void launchNowPlayingApp();
    void scrollViewDidEndDecelerating(rt::Object* scrollView);
    // What the album view and the title label show, read afresh from SpringBoard. The opening pass
    // applies them when it builds the pane; the now-playing hook applies them while open.
    void applyArtworkRule(rt::Object* albumView);
    void applyTitleRule(rt::Object* label);
    // Re-applies both rules to the pane's views, only while a panel exists.
    void refreshNowPlaying();

    // ---- Fields, in declared order; each is registered as an instance variable of its name ----
    rt::Ref<UIWindow> _window;
    rt::Ref<NSMutableArray> _icons;
    rt::Ref<UIScrollView> _iconScrollView;
    unsigned _iconsPerPage = 0;
    rt::Ref<UIScrollView> _controlsScrollView;
    rt::Ref<rt::Object> _volumeSlider;  // an instance of the class in $SBSwitcherVolumeSlider
    rt::Ref<UISlider> _brightnessSlider;
    rt::Ref<UIImageView> _volumeImage;
    rt::Ref<UIImageView> _brightnessImage;
    rt::Ref<UIButton> _flashButton;
    rt::Ref<AVCaptureSession> _flashSession;
    rt::Ref<UIButton> _lockButton;
    rt::Ref<rt::Object> _dateView;           // SBAwayDateView
    rt::Ref<UIImageView> _nowPlayingAlbumView;
    rt::Ref<rt::Object> _mediaControlsView;  // SBAwayMediaControlsView
    rt::Ref<UILabel> _nowPlayingLabel;
    signed char animating = NO;
    signed char open = NO;
};
