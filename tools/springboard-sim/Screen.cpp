#include "Screen.h"

#include "springboard/Classes.h"
#include "springboard/SBApplication.h"
#include "springboard/SBAwayViews.h"
#include "springboard/SBControllers.h"
#include "springboard/SBIconController.h"
#include "springboard/SpringBoard.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"

#include <set>

namespace sim {

Screen::Screen() = default;
Screen::~Screen() { detach(); }

void Screen::attach() { clockView_ = sb::makeInstance<SBAwayDateView>("SBAwayDateView"); }

void Screen::detach() {
    clockView_ = nullptr;
    pictures_.clearCaches();
    frames_.clearCaches();
}

render::Image Screen::picture(double pixelScale) {
    pictures_.draw(backdrop(), pixelScale);
    return pictures_.snapshot();
}

const render::Renderer& Screen::frame() {
    frames_.draw(backdrop(), 1.0);
    return frames_;
}

render::Backdrop Screen::backdrop() const {
    render::Backdrop b;
    SpringBoard* board = SpringBoard::shared();
    if (clockView_) {
        b.timeText = clockView_->timeText();
        b.dateText = clockView_->dateText();
    }
    b.carrier = "Tandro";
    if (board) {
        auto tile = [](SBApplication* a) {
            return render::AppTile{a->name(), rt::cast<UIImage>(a->iconImage()), a->identifier()};
        };
        // The dock holds the usual four of them that are installed; the home screen the rest.
        static const char* const dockIds[] = {"com.apple.mobilephone", "com.apple.mobilemail", "com.apple.mobilesafari",
                                              "com.apple.Music", "com.apple.mobileipod"};
        std::set<std::string> inDock;
        for (const char* id : dockIds) {
            if (b.dockApps.size() == 4) break;
            if (SBApplication* a = board->applicationWithIdentifier(id)) {
                b.dockApps.push_back(tile(a));
                inDock.insert(id);
            }
        }
        for (SBApplication* a : board->installedApplications())
            if (!inDock.count(a->identifier())) b.homeApps.push_back(tile(a));
        // SpringBoard's home-screen window holds the icons as views, which draw themselves.
        if (SBIconController* home = SBIconController::sharedInstance(); home && home->window()) {
            b.homeApps.clear();
            b.dockApps.clear();
        }
        if (SBApplication* front = board->frontApplication()) {
            b.hasFrontApp = true;
            b.frontApp = tile(front);
        }
    }
    SBAwayController* away = SBAwayController::sharedAwayController();
    b.locked = away && away->isLocked();
    b.brightness = UIScreen::mainScreen()->brightness();
    return b;
}

}  // namespace sim
