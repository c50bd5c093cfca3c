/*
 * Creates this boot's SpringBoard class records and the shared objects tied to them. Everything
 * lives in one BootState reached through `state()`. `registerClasses` clears the previous records
 * and singletons and then creates each class with its methods. `classRecord` and `makeInstance`
 * read the records back, and `findShared` and `storeShared` keep the named singletons in creation
 * order.
 */
#include "springboard/Classes.h"

#include "platform/Process.h"
#include "springboard/SBAppSwitcherController.h"
#include "springboard/SBApplication.h"
#include "springboard/SBAwayViews.h"
#include "springboard/SBControllers.h"
#include "springboard/SBIcon.h"
#include "springboard/SBIconController.h"
#include "springboard/SBIconView.h"
#include "springboard/SpringBoard.h"
#include "uikit/UIApplication.h"
#include "uikit/UISlider.h"
#include "uikit/UIView.h"

#include <map>
#include <string>
#include <vector>

namespace sb {

namespace {

// All of one boot's SpringBoard state: the era, the class records by name, the named singletons
// and the default icon view size.
struct BootState {
    Era era = Era::Six;
    // std::less<> lets classRecord look up a string_view without building a std::string.
    std::map<std::string, rt::Class*, std::less<>> records;
    // Kept in creation order, so that they are released newest first.
    std::vector<std::pair<std::string, rt::Ref<rt::Object>>> singletons;
    CGSize iconViewSize{60, 62};

    BootState() = default;
    BootState(const BootState&) = delete;
    BootState& operator=(const BootState&) = delete;
    ~BootState() { dropSingletons(); }
    // Pops from the back, so later singletons are destroyed before those they may depend on.
    void dropSingletons() {
        while (!singletons.empty()) singletons.pop_back();
    }
};

platform::PerBoot<BootState> bootState;
BootState& state() { return *bootState; }

template <class T>
rt::Class* create(const char* name, rt::Class* superclass) {
    rt::Class* cls = rt::Class::create(name, superclass, rt::nativeFactory<T>());
    state().records[name] = cls;
    return cls;
}

}  // namespace

namespace detail {
// This is a linear search in creation order, so with duplicate names the earliest entry wins. It
// returns null when nothing matches.
rt::Object* findShared(std::string_view name) {
    for (auto& [key, object] : state().singletons) {
        if (key == name) return object.get();
    }
    return nullptr;
}
// Appends without checking for an existing name; lookups still return the first entry.
void storeShared(std::string_view name, rt::Ref<rt::Object> object) {
    state().singletons.emplace_back(std::string(name), std::move(object));
}
}  // namespace detail

void registerClasses(Era era) {
    BootState& s = state();
    // Singletons go before the records are cleared, and `era` is set before any class is created.
    s.dropSingletons();
    s.records.clear();
    s.era = era;

    // Each superclass is created before its subclasses. For example, SBIcon is created before
    // SBApplicationIcon, which uses it as its superclass.
    rt::Class* object = rt::Object::classObject();
    SpringBoard::registerMethods(create<SpringBoard>("SpringBoard", UIApplication::classObject()));
    SBApplication::registerMethods(create<SBApplication>("SBApplication", object));
    rt::Class* icon = create<SBIcon>("SBIcon", object);
    SBIcon::registerMethods(icon);
    SBApplicationIcon::registerMethods(create<SBApplicationIcon>("SBApplicationIcon", icon), era == Era::Six);
    SBIconView::registerMethods(create<SBIconView>("SBIconView", UIView::classObject()));
    SBIconViewMap::registerMethods(create<SBIconViewMap>("SBIconViewMap", object), era == Era::Six);
    SBAppSwitcherBarView::registerMethods(create<SBAppSwitcherBarView>("SBAppSwitcherBarView", object));
    SBAppSwitcherController::registerMethods(create<SBAppSwitcherController>("SBAppSwitcherController", object), era);
    SBUIController::registerMethods(create<SBUIController>("SBUIController", object));
    SBIconController::registerMethods(create<SBIconController>("SBIconController", object));
    SBAwayController::registerMethods(create<SBAwayController>("SBAwayController", object));
    SBMediaController::registerMethods(create<SBMediaController>("SBMediaController", object));
    SBBrightnessController::registerMethods(create<SBBrightnessController>("SBBrightnessController", object));
    SBOrientationLockManager::registerMethods(create<SBOrientationLockManager>("SBOrientationLockManager", object));
    SBAwayDateView::registerMethods(create<SBAwayDateView>("SBAwayDateView", UIView::classObject()));
    SBAwayMediaControlsView::registerMethods(
        create<SBAwayMediaControlsView>("SBAwayMediaControlsView", UIView::classObject()));
    // The volume slider is registered under a different name in each of the two eras, and under
    // none in any other era, where classRecord returns null for both names.
    if (era == Era::Six) {
        SBSwitcherVolumeSlider::registerMethods(
            create<SBSwitcherVolumeSlider>("SBAppSwitcherVolumeSlider", UISlider::classObject()));
    } else if (era == Era::Five) {
        SBSwitcherVolumeSlider::registerMethods(
            create<SBSwitcherVolumeSlider>("SBSwitcherVolumeSlider", UISlider::classObject()));
    }
}

// Returns null for unknown names, and for every name when no boot has registered classes.
rt::Class* classRecord(std::string_view name) {
    auto& records = state().records;
    auto it = records.find(name);
    return it == records.end() ? nullptr : it->second;
}

Era currentEra() { return state().era; }

CGSize defaultIconViewSize() { return state().iconViewSize; }
void setDefaultIconViewSize(CGSize size) { state().iconViewSize = size; }

}  // namespace sb
