#pragma once
// SpringBoard's own screen, behind every window: the home screen (wallpaper, page dots and the
// dock's shelf, under the window of its icon views), the app in front drawn as a plain app screen,
// or the lock screen, each with the status bar on top. SpringBoard installs the root view as the screen's
// backdrop and tells it what to show; each page keeps its picture until what it shows changes.

#include "uikit/UIImage.h"
#include "uikit/UIView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sb {

// An app as SpringBoard's screen shows it.
struct AppTile {
    std::string name;
    std::string identifier;
    rt::Ref<UIImage> icon;  // null: a generated tile

    friend bool operator==(const AppTile& a, const AppTile& b) {
        return a.name == b.name && a.identifier == b.identifier && a.icon.get() == b.icon.get();
    }
};

// What SpringBoard's screen shows.
struct ScreenState {
    bool hasFrontApp = false;
    AppTile frontApp;
    bool locked = false;
    std::string carrier = "Carrier";
};

}  // namespace sb

// A full screen of SpringBoard's with the status bar (carrier, wall clock, battery) on top. Its
// picture is kept until what it shows changes or its clock shows another minute.
class SBScreenPageView : public UIView {
    RT_OBJECT(SBScreenPageView, UIView)
public:
    using UIView::UIView;
    void setCarrier(const std::string& carrier);
    void draw(cg::Context& context, CGRect bounds) const override;

protected:
    // What is shown changed: the kept picture is drawn again.
    void changed();
    // The page under the status bar, in a w × h point space.
    virtual void paintPage(cg::Context& context, CGFloat w, CGFloat h) const {}
    virtual bool opaqueStatusBar() const { return false; }
    // The clock's texts the page shows (the status bar's time unless the page shows more).
    virtual std::string clockTexts() const;

private:
    // Versions are never reused, so a page made where an older one lived cannot show the older's
    // kept picture.
    static uint64_t newVersion();
    std::string carrier_ = "Carrier";
    uint64_t version_ = newVersion();
};

// The home screen's background; its icons are views in SpringBoard's home-screen window.
class SBHomeScreenView : public SBScreenPageView {
    RT_OBJECT(SBHomeScreenView, SBScreenPageView)
public:
    using SBScreenPageView::SBScreenPageView;

protected:
    void paintPage(cg::Context& context, CGFloat w, CGFloat h) const override;
};

class SBAppScreenView : public SBScreenPageView {
    RT_OBJECT(SBAppScreenView, SBScreenPageView)
public:
    using SBScreenPageView::SBScreenPageView;
    void setApp(sb::AppTile app);
    const sb::AppTile& app() const { return app_; }

protected:
    void paintPage(cg::Context& context, CGFloat w, CGFloat h) const override;
    bool opaqueStatusBar() const override { return true; }

private:
    sb::AppTile app_;
};

class SBLockScreenView : public SBScreenPageView {
    RT_OBJECT(SBLockScreenView, SBScreenPageView)
public:
    using SBScreenPageView::SBScreenPageView;

protected:
    void paintPage(cg::Context& context, CGFloat w, CGFloat h) const override;
    std::string clockTexts() const override;
};

// The root: one page at a time.
class SBScreenView : public UIView {
    RT_OBJECT(SBScreenView, UIView)
public:
    explicit SBScreenView(CGRect frame);
    void show(sb::ScreenState state);
    SBHomeScreenView* homeScreen() const { return home_.get(); }
    SBAppScreenView* appScreen() const { return app_.get(); }
    SBLockScreenView* lockScreen() const { return lock_.get(); }

private:
    rt::Ref<SBHomeScreenView> home_;
    rt::Ref<SBAppScreenView> app_;
    rt::Ref<SBLockScreenView> lock_;
};
