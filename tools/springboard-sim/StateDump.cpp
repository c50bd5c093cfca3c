/*
 * Turns the simulated device's live state into one JSON document and a map from each view to its
 * id. A fresh DumpBuilder first gives ids "v1", "v2", … to every view reachable from the windows
 * on screen, then to the controller's view fields and icons. Only after that does it build the
 * sections that refer to views, because id() returns null for any view without an id. Sections
 * read SpringBoard singletons, the controller's instance variables by name and the loaded
 * library's exported symbols, and an absent source becomes JSON null. sharedController and
 * kControllerViewFields are also used to resolve touch targets.
 */
#include "StateDump.h"

#include "avfoundation/AVFoundation.h"
#include "device/Device.h"
#include "foundation/NSArray.h"
#include "foundation/NSData.h"
#include "foundation/NSDictionary.h"
#include "foundation/NSString.h"
#include "platform/Clock.h"
#include "platform/EventLog.h"
#include "springboard/SBAppSwitcherController.h"
#include "springboard/SBApplication.h"
#include "springboard/SBControllers.h"
#include "springboard/SBIcon.h"
#include "springboard/SBIconView.h"
#include "springboard/SBWindow.h"
#include "springboard/SpringBoard.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UIDevice.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UISlider.h"
#include "uikit/UIWindow.h"

#include <dlfcn.h>

#include <cstdint>
#include <functional>

namespace sim {

// build assigns ids to these fields in this order after the windows, which sets the ids of
// controller views that are not on screen. controllerInfo writes one entry for each field.
const char* const kControllerViewFields[13] = {
    "_window",          "_iconScrollView",  "_controlsScrollView",  "_volumeSlider",    "_brightnessSlider",
    "_volumeImage",     "_brightnessImage", "_flashButton",         "_lockButton",      "_dateView",
    "_nowPlayingAlbumView", "_mediaControlsView", "_nowPlayingLabel",
};

// Looks up the class "Tandro" by name and sends it sharedInstance on every call, so the result
// follows whatever library is loaded at that moment.
rt::Object* sharedController() {
    return rt::sendClass<rt::Object*>(rt::getClass("Tandro"), rt::sel("sharedInstance"));
}

namespace {

// A rectangle is written as [x, y, width, height].
Json rect(CGRect r) {
    return Json::array({r.origin.x, r.origin.y, r.size.width, r.size.height});
}

Json size(CGSize s) { return Json::array({s.width, s.height}); }
Json point(CGPoint p) { return Json::array({p.x, p.y}); }

// A transform is written as [a, b, c, d, tx, ty].
Json transform(const CGAffineTransform& t) { return Json::array({t.a, t.b, t.c, t.d, t.tx, t.ty}); }

// No color gives JSON null. Otherwise it is written as [r, g, b, a].
Json color(const UIColor* c) {
    if (!c) return nullptr;
    RGBA v = c->rgba();
    return Json::array({v.r, v.g, v.b, v.a});
}

Json imageSource(const UIImage* image) {
    if (!image) return nullptr;
    return Json(image->source());
}

// Gives a JSON string only when the object is an NSString. Null and any other type give JSON null.
Json nullableString(rt::Object* o) {
    if (auto* s = rt::cast<NSString>(o)) return Json(s->str());
    return nullptr;
}

// Used once for each dump. ids_ and order_ build up during assign and are read by every section,
// so build must run on a fresh builder.
class DumpBuilder {
public:
    explicit DumpBuilder(const device::Device* device) : device_(device) {}

    StateDump build() {
        StateDump dump;
        Json doc = Json::object();
        doc["time"] = platform::now();
        doc["device"] = deviceInfo();
        doc["globals"] = globals();

        // Ids: the tree on screen first, SpringBoard's own windows after the others (so a panel's
        // ids do not depend on what SpringBoard shows), then what the controller holds elsewhere.
        std::vector<UIWindow*> windows, springBoardWindows;
        // SBWindows are set aside so they get ids after all other windows. They are listed under
        // "springboard" rather than the top-level "windows".
        for (UIWindow* w : uikit::windowsOnScreen())
            (dynamic_cast<SBWindow*>(w) ? springBoardWindows : windows).push_back(w);
        for (UIWindow* w : windows) assign(w);
        for (UIWindow* w : springBoardWindows) assign(w);
        // assign skips views that already have ids, so controller views reached through a window
        // keep their tree ids. Only views held off screen get new ids here.
        rt::Object* controller = sharedController();
        for (const char* field : kControllerViewFields) assign(rt::cast<UIView>(rt::objectIvar(controller, field)));
        if (auto* icons = rt::cast<NSArray>(rt::objectIvar(controller, "_icons")))
            for (const auto& item : *icons) assign(rt::cast<UIView>(item.get()));

        // Everything from here on only reads ids. It has to follow the assign calls above, or
        // views would come out as null.
        doc["controller"] = controllerInfo(controller);
        Json views = Json::object();
        // Views are written in assignment order, one entry per id.
        for (const UIView* v : order_) views[ids_[v]] = viewInfo(v);
        doc["views"] = std::move(views);
        Json windowIds = Json::array();
        for (UIWindow* w : windows) windowIds.push_back(ids_[w]);
        doc["windows"] = std::move(windowIds);
        doc["springboard"] = springboard(springBoardWindows);
        doc["torch"] = torch();
        doc["alerts"] = alerts();
        doc["log"] = log();
        dump.document = std::move(doc);
        // The ids are copied out so that callers can map a view back to the id used in the
        // document.
        dump.ids = ids_;
        return dump;
    }

private:
    // Pre-order and depth-first: a view gets its id before its subviews. For a window with two
    // subviews that each hold one child, the ids are window v1, first subview v2, its child v3,
    // second subview v4, its child v5. Ids come from order_.size()+1, so they start at v1 with no
    // gaps, and a view seen twice is not renumbered.
    void assign(const UIView* v) {
        if (!v || ids_.count(v)) return;
        // Appended rather than `"v" + ...`, in which GCC 12 at -O3 sees a false overlapping copy.
        std::string id = "v";
        id += std::to_string(order_.size() + 1);
        ids_[v] = std::move(id);
        order_.push_back(v);
        for (const auto& sub : v->subviews()) assign(sub.get());
    }

    // Null for a null view or for a view that assign never reached.
    Json id(const UIView* v) {
        if (!v) return nullptr;
        auto it = ids_.find(v);
        if (it == ids_.end()) return nullptr;
        return Json(it->second);
    }

    // Profile, model and system version are null when their source is absent. Screen size and
    // scale come from the main screen.
    Json deviceInfo() {
        Json d = Json::object();
        UIScreen* screen = UIScreen::mainScreen();
        UIDevice* dev = UIDevice::currentDevice();
        d["profile"] = device_ ? Json(device_->profile().name) : Json();
        d["model"] = dev ? Json(dev->model()) : Json();
        d["systemVersion"] = dev ? Json(dev->systemVersion()) : Json();
        d["screen"] = size(screen->bounds().size);
        d["scale"] = screen->scale();
        return d;
    }

    // Returns dlsym's result from the first loaded library that has a handle and whose device path
    // ends in the 12 characters "Tandro.dylib". The size check keeps the suffix comparison within
    // the string. It returns null with no device or no matching library.
    void* librarySymbol(const char* name) {
        if (!device_) return nullptr;
        for (const auto& lib : device_->libraries())
            if (lib.handle && lib.devicePath.size() >= 12 &&
                lib.devicePath.compare(lib.devicePath.size() - 12, 12, "Tandro.dylib") == 0)
                return dlsym(lib.handle, name);
        return nullptr;
    }

    // Each global is read through the exported symbol's address, and a missing symbol gives null.
    // The slider global holds a class pointer: it is null when the symbol is missing or holds no
    // class, and otherwise gives the class's name.
    Json globals() {
        Json g = Json::object();
        auto* version = static_cast<int32_t*>(librarySymbol("deviceVersion"));
        auto* type = static_cast<int32_t*>(librarySymbol("deviceType"));
        auto* slider = static_cast<rt::Class**>(librarySymbol("$SBSwitcherVolumeSlider"));
        g["deviceVersion"] = version ? Json(int(*version)) : Json();
        g["deviceType"] = type ? Json(int(*type)) : Json();
        g["$SBSwitcherVolumeSlider"] = slider && *slider ? Json((*slider)->name()) : Json();
        return g;
    }

    // Null with no controller. A flag whose instance variable cannot be read is null, and any
    // nonzero byte counts as true. For _flashSession only its presence is reported. View fields
    // and icons are given as ids, null when a field holds no view.
    Json controllerInfo(rt::Object* controller) {
        if (!controller) return nullptr;
        Json c = Json::object();
        auto flag = [&](const char* name) -> Json {
            auto v = rt::readIvar<signed char>(controller, name);
            return v ? Json(*v != 0) : Json();
        };
        c["open"] = flag("open");
        c["animating"] = flag("animating");
        auto perPage = rt::readIvar<unsigned>(controller, "_iconsPerPage");
        c["_iconsPerPage"] = perPage ? Json(*perPage) : Json();
        c["_flashSession"] = rt::objectIvar(controller, "_flashSession") != nullptr;
        for (const char* field : kControllerViewFields)
            c[field] = id(rt::cast<UIView>(rt::objectIvar(controller, field)));
        if (auto* icons = rt::cast<NSArray>(rt::objectIvar(controller, "_icons"))) {
            Json list = Json::array();
            for (const auto& item : *icons) list.push_back(id(rt::cast<UIView>(item.get())));
            c["_icons"] = std::move(list);
        } else {
            c["_icons"] = nullptr;
        }
        return c;
    }

    // An empty string for a null selector.
    static std::string selectorName(rt::SEL s) { return s ? s->name : std::string(); }

    // Keys common to every view come first, then class-specific keys from independent dynamic_cast
    // checks. A view that matches several casts, such as a button that is also a control, gets the
    // keys of each. backgroundColor appears only when a color is set, and gestures only when there
    // are any. Every control gets an actions array, even an empty one.
    Json viewInfo(const UIView* v) {
        Json r = Json::object();
        r["class"] = v->className();
        r["frame"] = rect(v->frame());
        r["transform"] = transform(v->transform());
        r["hidden"] = v->isHidden() != 0;
        r["userInteractionEnabled"] = v->isUserInteractionEnabled() != 0;
        r["superview"] = id(v->superview());
        Json subs = Json::array();
        for (const auto& s : v->subviews()) subs.push_back(id(s.get()));
        r["subviews"] = std::move(subs);
        if (v->backgroundColor()) r["backgroundColor"] = color(v->backgroundColor());
        if (auto* w = dynamic_cast<const UIWindow*>(v)) r["level"] = w->windowLevel();
        if (auto* iv = dynamic_cast<const UIImageView*>(v)) r["image"] = imageSource(iv->image());
        if (auto* b = dynamic_cast<const UIButton*>(v))
            r["backgroundImage"] = imageSource(b->backgroundImageForState(UIControlStateNormal));
        if (auto* l = dynamic_cast<const UILabel*>(v)) r["text"] = l->text();
        if (auto* sv = dynamic_cast<const UIScrollView*>(v)) {
            r["contentSize"] = size(sv->contentSize());
            r["contentOffset"] = point(sv->contentOffset());
        }
        if (auto* s = dynamic_cast<const UISlider*>(v)) r["value"] = double(s->value());
        // "icon" is the application identifier of an application icon. It is null for other icons,
        // for icons without an application, or when the identifier is empty.
        if (auto* iv = dynamic_cast<const SBIconView*>(v)) {
            std::string identifier;
            if (auto* appIcon = dynamic_cast<const SBApplicationIcon*>(iv->sbIcon()))
                if (appIcon->application()) identifier = appIcon->application()->identifier();
            r["icon"] = identifier.empty() ? Json() : Json(identifier);
        }
        if (auto* c = dynamic_cast<const UIControl*>(v)) {
            Json actions = Json::array();
            for (const auto& ta : c->targetActions()) {
                Json a = Json::object();
                a["events"] = ta.events;
                a["action"] = selectorName(ta.action);
                actions.push_back(std::move(a));
            }
            r["actions"] = std::move(actions);
        }
        if (!v->gestureRecognizers().empty()) {
            Json gestures = Json::array();
            for (const auto& g : v->gestureRecognizers()) {
                Json e = Json::object();
                e["class"] = g->className();
                // Recognizers that are neither tap nor long press are reported as needing one
                // touch.
                unsigned touches = 1;
                if (auto* tap = rt::cast<UITapGestureRecognizer>(g.get())) touches = unsigned(tap->numberOfTouchesRequired());
                else if (auto* lp = rt::cast<UILongPressGestureRecognizer>(g.get()))
                    touches = unsigned(lp->numberOfTouchesRequired());
                e["touches"] = touches;
                // Only the first target's action is reported, or null when there are no targets.
                e["action"] = g->targets().empty() ? Json() : Json(selectorName(g->targets().front().action));
                gestures.push_back(std::move(e));
            }
            r["gestures"] = std::move(gestures);
        }
        return r;
    }

    // Each SpringBoard singleton may be absent, and its fields then become null. "running" becomes
    // an empty array instead.
    Json springboard(const std::vector<UIWindow*>& ownWindows) {
        Json s = Json::object();
        SpringBoard* board = SpringBoard::shared();
        SBApplication* front = board ? board->frontApplication() : nullptr;
        s["front"] = front ? Json(front->identifier()) : Json();
        Json running = Json::array();
        if (board)
            for (SBApplication* app : board->runningApplications()) running.push_back(app->identifier());
        s["running"] = std::move(running);
        SBAppSwitcherController* switcher = SBAppSwitcherController::sharedInstance();
        s["topApp"] = switcher && !switcher->topAppDisplayID().empty() ? Json(switcher->topAppDisplayID()) : Json();
        SBOrientationLockManager* orientation = SBOrientationLockManager::sharedInstance();
        s["orientationLocked"] = orientation ? Json(orientation->isLocked() != 0) : Json();
        s["brightness"] = UIScreen::mainScreen()->brightness();
        SBAwayController* away = SBAwayController::sharedAwayController();
        s["locked"] = away ? Json(away->isLocked()) : Json();
        SBMediaController* media = SBMediaController::sharedInstance();
        rt::Object* info = media ? media->_nowPlayingInfo() : nullptr;
        // nowPlaying is an object when the media controller has either now-playing info or a
        // now-playing app. The title needs the info to be a dictionary with an NSString title.
        // "artwork" only reports whether the artworkData key is present.
        if (media && (info || media->nowPlayingApplication())) {
            Json np = Json::object();
            SBApplication* app = media->nowPlayingApplication();
            np["app"] = app ? Json(app->identifier()) : Json();
            auto* dict = rt::cast<NSDictionary>(info);
            np["title"] = dict ? nullableString(dict->objectForKey("title")) : Json();
            np["artwork"] = dict && dict->objectForKey("artworkData") != nullptr;
            np["playing"] = media->isPlaying();
            s["nowPlaying"] = std::move(np);
        } else {
            s["nowPlaying"] = nullptr;
        }
        if (switcher) {
            Json bar = Json::object();
            bar["shown"] = switcher->isSwitcherShown();
            bar["closeBoxes"] = switcher->showsCloseBoxes();
            Json apps = Json::array();
            // Only visible icon views whose icon is an application icon with an application are
            // listed.
            for (const auto& view : switcher->iconViews()) {
                auto* icon = rt::cast<SBApplicationIcon>(view->sbIcon());
                if (!view->isHidden() && icon && icon->application()) apps.push_back(icon->application()->identifier());
            }
            bar["apps"] = std::move(apps);
            s["switcher"] = std::move(bar);
        } else {
            s["switcher"] = nullptr;
        }
        Json windowIds = Json::array();
        for (UIWindow* w : ownWindows) windowIds.push_back(id(w));
        s["windows"] = std::move(windowIds);
        return s;
    }

    // "present" is true only for a camera that has a torch, and mode is null otherwise. Any mode
    // other than on or auto is reported as "off".
    Json torch() {
        Json t = Json::object();
        AVCaptureDevice* camera = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
        t["present"] = camera != nullptr && camera->hasTorch() != 0;
        if (camera && camera->hasTorch()) {
            const char* mode = camera->torchMode() == AVCaptureTorchModeOn     ? "on"
                               : camera->torchMode() == AVCaptureTorchModeAuto ? "auto"
                                                                               : "off";
            t["mode"] = mode;
        } else {
            t["mode"] = nullptr;
        }
        return t;
    }

    // One entry per alert on screen, in the order alertsOnScreen gives them, with the button
    // titles in their own order.
    Json alerts() {
        Json list = Json::array();
        for (const auto& a : uikit::alertsOnScreen()) {
            Json e = Json::object();
            e["title"] = a.title;
            e["message"] = a.message;
            Json buttons = Json::array();
            for (const auto& b : a.buttons) buttons.push_back(b);
            e["buttons"] = std::move(buttons);
            list.push_back(std::move(e));
        }
        return list;
    }

    // Copies every platform event with its time, kind and detail.
    Json log() {
        Json list = Json::array();
        for (const auto& e : platform::events()) {
            Json entry = Json::object();
            entry["time"] = e.time;
            entry["kind"] = e.kind;
            entry["detail"] = e.detail;
            list.push_back(std::move(entry));
        }
        return list;
    }

    const device::Device* device_;
    // Maps each view given an id to that id. It always holds exactly the views in order_.
    std::map<const UIView*, std::string> ids_;
    // The views in the order they got ids, so entry i holds "v" followed by i+1.
    std::vector<const UIView*> order_;
};

}  // namespace

// A fresh builder on every call, so each dump numbers its views again from v1.
StateDump buildStateDump(const device::Device* device) { return DumpBuilder(device).build(); }

}  // namespace sim
