/*
 * Carries out scenario actions on a booted device. Event deliveries go through LAActivator's
 * shared instance to the listener registered under kListener. Touches go through uikit::touch at
 * targets resolved with resolveTarget. Lock, home and now-playing changes go through SpringBoard's
 * shared controllers. deliverEvent and touch throw CommandError for a kind they do not handle, and
 * the others throw it when the shared controller they need is absent.
 */
#include "Actions.h"

#include "JsonText.h"
#include "LocalFile.h"
#include "Targets.h"

#include "activator/LAActivator.h"
#include "coregraphics/CGPng.h"
#include "foundation/NSData.h"
#include "foundation/NSDictionary.h"
#include "foundation/NSString.h"
#include "springboard/Artwork.h"
#include "springboard/SBApplication.h"
#include "springboard/SBControllers.h"
#include "springboard/SpringBoard.h"
#include "uikit/TouchInput.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// The name the library registers its listener under.
constexpr const char* kListener = "rv.tandro";

}  // namespace

// Maps each of the four delivery kinds to LAActivator's matching send call, all addressed to
// kListener. It returns true only when a non-null event comes back marked handled, so a null event
// counts as not handled; any other kind throws CommandError.
bool deliverEvent(CommandKind kind) {
    LAActivator* activator = LAActivator::sharedInstance();
    rt::Ref<LAEvent> event;
    switch (kind) {
    case CommandKind::Activate: event = activator->sendEvent(kListener); break;
    case CommandKind::Deactivate: event = activator->sendDeactivateEvent(kListener); break;
    case CommandKind::Abort: event = activator->sendAbortEvent(kListener); break;
    case CommandKind::OtherListener: event = activator->sendOtherListenerDidHandleEvent(kListener); break;
    default: throw CommandError("'" + commandName(kind) + "' is not an Activator delivery");
    }
    return event && event->isHandled();
}

// Sends one touch command to uikit::touch, resolving written targets to screen points at the
// moment of the call. Press, release and every touch sub-command but down check isTouching first,
// so a second finger down, or a lift with none down, stops the scenario with CommandError before
// it reaches the touch layer.
void touch(const Command& c) {
    switch (c.kind) {
    case CommandKind::Tap: uikit::touch::tap(resolveTarget(c.target), c.count); break;
    case CommandKind::Hold: uikit::touch::hold(resolveTarget(c.target), c.number); break;
    case CommandKind::Press:
        if (uikit::touch::isTouching()) throw CommandError("a finger is already down (release it first)");
        uikit::touch::press(resolveTarget(c.target));
        break;
    case CommandKind::Release:
        if (!uikit::touch::isTouching()) throw CommandError("'release' without a 'press' before it");
        uikit::touch::release(c.flag);
        break;
    case CommandKind::Drag: {
        CGPoint from = resolveTarget(c.target);
        // A move every 50th of a second, as a finger reports on the glass.
        int steps = std::clamp(int(std::lround(c.number / 0.02)), 2, 200);
        // With the steps computed above, a 0.5 s drag gives 25 steps; 0.01 s rounds to 1 and is
        // raised to 2; a 10 s drag would give 500 and is held to 200.
        uikit::touch::drag(from, c.dx, c.dy, c.number, steps);
        break;
    }
    case CommandKind::Touch: {
        std::vector<CGPoint> points;
        // Each raw coordinate pair becomes a Target with its coordinates and a spelling such as
        // "12,34" built from them, so it goes through the same resolveTarget as a written target.
        for (const auto& [x, y] : c.points) {
            Target t;
            t.x = x;
            t.y = y;
            t.spelling = json::formatNumber(x) + "," + json::formatNumber(y);
            points.push_back(resolveTarget(t));
        }
        if (c.name == "down") {
            uikit::touch::down(points);
        } else {
            // Any name other than down, move or up is treated as a cancel, which takes no points;
            // move, up and cancel all need a finger already down.
            if (!uikit::touch::isTouching()) throw CommandError("'touch " + c.name + "' without a 'touch down' before it");
            if (c.name == "move") uikit::touch::move(points);
            else if (c.name == "up") uikit::touch::up(points);
            else uikit::touch::cancel();
        }
        break;
    }
    default: throw CommandError("'" + commandName(c.kind) + "' is not a touch");
    }
}

// Any kind other than Lock, such as Unlock, takes the unlock path; a device without the shared
// away controller throws before either.
void useLock(CommandKind kind) {
    SBAwayController* away = SBAwayController::sharedAwayController();
    if (!away) throw CommandError("this device has no lock screen controller");
    if (kind == CommandKind::Lock) away->pressLockButton();
    else away->unlock();
}

void pressHome(bool twice) {
    SpringBoard* board = SpringBoard::shared();
    if (!board) throw CommandError("this device has no SpringBoard application");
    if (twice) board->doublePressHomeButton();
    else board->pressHomeButton();
}

// The name none clears both the now-playing application and its info, then returns. Otherwise the
// name must be an identifier installed in SpringBoard. The info dictionary gets a title only when
// one was given and artworkData only when artwork was given, so absent fields are left out rather
// than set empty.
void changeMedia(const Command& c, const std::filesystem::path& scenarioDir) {
    SBMediaController* media = SBMediaController::sharedInstance();
    SpringBoard* board = SpringBoard::shared();
    if (!media || !board) throw CommandError("this device has no media controller");
    if (c.name == "none") {
        media->setNowPlayingApplication(nullptr);
        media->changeNowPlayingInfo(nullptr);
        return;
    }
    SBApplication* app = board->applicationWithIdentifier(c.name);
    if (!app) throw CommandError("'" + c.name + "' is not installed (list it with 'apps')");
    auto info = rt::make<NSMutableDictionary>();
    if (c.title) info->setObjectForKey(rt::make<NSString>(*c.title).get(), "title");
    if (c.artwork) {
        // The word builtin draws a generated album cover from the title, or from the app
        // identifier when there is no title, and encodes it as PNG; any other value is a file path
        // resolved against scenarioDir.
        std::vector<uint8_t> bytes =
            *c.artwork == "builtin" ? cg::encodePng(sb::artwork::albumCover(c.title.value_or(c.name), 200))
                                    : readLocalFile(localPath(scenarioDir, *c.artwork), "artwork");
        info->setObjectForKey(rt::make<NSData>(std::move(bytes)).get(), "artworkData");
    }
    media->setNowPlayingApplication(app);
    media->changeNowPlayingInfo(info.get());
}

}  // namespace sim
