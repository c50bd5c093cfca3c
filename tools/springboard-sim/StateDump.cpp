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

const char* const kControllerViewFields[13] = {
    "_window",          "_iconScrollView",  "_controlsScrollView",  "_volumeSlider",    "_brightnessSlider",
    "_volumeImage",     "_brightnessImage", "_flashButton",         "_lockButton",      "_dateView",
    "_nowPlayingAlbumView", "_mediaControlsView", "_nowPlayingLabel",
};

rt::Object* sharedController() {
    return rt::sendClass<rt::Object*>(rt::getClass("Tandro"), rt::sel("sharedInstance"));
}

namespace {

using json::Value;

Value rect(CGRect r) {
    return Value::array({r.origin.x, r.origin.y, r.size.width, r.size.height});
}

Value size(CGSize s) { return Value::array({s.width, s.height}); }
Value point(CGPoint p) { return Value::array({p.x, p.y}); }

Value transform(const CGAffineTransform& t) { return Value::array({t.a, t.b, t.c, t.d, t.tx, t.ty}); }

Value color(const UIColor* c) {
    if (!c) return nullptr;
    RGBA v = c->rgba();
    return Value::array({v.r, v.g, v.b, v.a});
}

Value imageSource(const UIImage* image) {
    if (!image) return nullptr;
    return Value(image->source());
}

Value nullableString(rt::Object* o) {
    if (auto* s = rt::cast<NSString>(o)) return Value(s->str());
    return nullptr;
}

class DumpBuilder {
public:
    explicit DumpBuilder(const device::Device* device) : device_(device) {}

    StateDump build() {
        StateDump dump;
        Value doc = Value::object();
        doc.set("time", platform::now());
        doc.set("device", deviceInfo());
        doc.set("globals", globals());

        // Ids: the tree on screen first, then what the controller holds elsewhere.
        std::vector<UIWindow*> windows = uikit::windowsOnScreen();
        for (UIWindow* w : windows) assign(w);
        rt::Object* controller = sharedController();
        for (const char* field : kControllerViewFields) assign(rt::cast<UIView>(rt::objectIvar(controller, field)));
        if (auto* icons = rt::cast<NSArray>(rt::objectIvar(controller, "_icons")))
            for (const auto& item : *icons) assign(rt::cast<UIView>(item.get()));

        doc.set("controller", controllerInfo(controller));
        Value views = Value::object();
        for (const UIView* v : order_) views.set(ids_[v], viewInfo(v));
        doc.set("views", std::move(views));
        Value windowIds = Value::array();
        for (UIWindow* w : windows) windowIds.push(ids_[w]);
        doc.set("windows", std::move(windowIds));
        doc.set("springboard", springboard());
        doc.set("torch", torch());
        doc.set("alerts", alerts());
        doc.set("log", log());
        dump.document = std::move(doc);
        dump.ids = ids_;
        return dump;
    }

private:
    void assign(const UIView* v) {
        if (!v || ids_.count(v)) return;
        // Appended rather than `"v" + ...`, in which GCC 12 at -O3 sees a false overlapping copy.
        std::string id = "v";
        id += std::to_string(order_.size() + 1);
        ids_[v] = std::move(id);
        order_.push_back(v);
        for (const auto& sub : v->subviews()) assign(sub.get());
    }

    Value id(const UIView* v) {
        if (!v) return nullptr;
        auto it = ids_.find(v);
        if (it == ids_.end()) return nullptr;
        return Value(it->second);
    }

    Value deviceInfo() {
        Value d = Value::object();
        UIScreen* screen = UIScreen::mainScreen();
        UIDevice* dev = UIDevice::currentDevice();
        d.set("profile", device_ ? Value(device_->profile().name) : Value());
        d.set("model", dev ? Value(dev->model()) : Value());
        d.set("systemVersion", dev ? Value(dev->systemVersion()) : Value());
        d.set("screen", size(screen->bounds().size));
        d.set("scale", screen->scale());
        return d;
    }

    void* librarySymbol(const char* name) {
        if (!device_) return nullptr;
        for (const auto& lib : device_->libraries())
            if (lib.handle && lib.devicePath.size() >= 12 &&
                lib.devicePath.compare(lib.devicePath.size() - 12, 12, "Tandro.dylib") == 0)
                return dlsym(lib.handle, name);
        return nullptr;
    }

    Value globals() {
        Value g = Value::object();
        auto* version = static_cast<int32_t*>(librarySymbol("deviceVersion"));
        auto* type = static_cast<int32_t*>(librarySymbol("deviceType"));
        auto* slider = static_cast<rt::Class**>(librarySymbol("$SBSwitcherVolumeSlider"));
        g.set("deviceVersion", version ? Value(int(*version)) : Value());
        g.set("deviceType", type ? Value(int(*type)) : Value());
        g.set("$SBSwitcherVolumeSlider", slider && *slider ? Value((*slider)->name()) : Value());
        return g;
    }

    Value controllerInfo(rt::Object* controller) {
        if (!controller) return nullptr;
        Value c = Value::object();
        auto flag = [&](const char* name) -> Value {
            auto v = rt::readIvar<signed char>(controller, name);
            return v ? Value(*v != 0) : Value();
        };
        c.set("open", flag("open"));
        c.set("animating", flag("animating"));
        auto perPage = rt::readIvar<unsigned>(controller, "_iconsPerPage");
        c.set("_iconsPerPage", perPage ? Value(*perPage) : Value());
        c.set("_flashSession", rt::objectIvar(controller, "_flashSession") != nullptr);
        for (const char* field : kControllerViewFields)
            c.set(field, id(rt::cast<UIView>(rt::objectIvar(controller, field))));
        if (auto* icons = rt::cast<NSArray>(rt::objectIvar(controller, "_icons"))) {
            Value list = Value::array();
            for (const auto& item : *icons) list.push(id(rt::cast<UIView>(item.get())));
            c.set("_icons", std::move(list));
        } else {
            c.set("_icons", nullptr);
        }
        return c;
    }

    static std::string selectorName(rt::SEL s) { return s ? s->name : std::string(); }

    Value viewInfo(const UIView* v) {
        Value r = Value::object();
        r.set("class", v->className());
        r.set("frame", rect(v->frame()));
        r.set("transform", transform(v->transform()));
        r.set("hidden", v->isHidden() != 0);
        r.set("userInteractionEnabled", v->isUserInteractionEnabled() != 0);
        r.set("superview", id(v->superview()));
        Value subs = Value::array();
        for (const auto& s : v->subviews()) subs.push(id(s.get()));
        r.set("subviews", std::move(subs));
        if (v->backgroundColor()) r.set("backgroundColor", color(v->backgroundColor()));
        if (auto* w = dynamic_cast<const UIWindow*>(v)) r.set("level", w->windowLevel());
        if (auto* iv = dynamic_cast<const UIImageView*>(v)) r.set("image", imageSource(iv->image()));
        if (auto* b = dynamic_cast<const UIButton*>(v))
            r.set("backgroundImage", imageSource(b->backgroundImageForState(UIControlStateNormal)));
        if (auto* l = dynamic_cast<const UILabel*>(v)) r.set("text", l->text());
        if (auto* sv = dynamic_cast<const UIScrollView*>(v)) {
            r.set("contentSize", size(sv->contentSize()));
            r.set("contentOffset", point(sv->contentOffset()));
        }
        if (auto* s = dynamic_cast<const UISlider*>(v)) r.set("value", double(s->value()));
        if (auto* iv = dynamic_cast<const SBIconView*>(v)) {
            std::string identifier;
            if (auto* appIcon = dynamic_cast<const SBApplicationIcon*>(iv->sbIcon()))
                if (appIcon->application()) identifier = appIcon->application()->identifier();
            r.set("icon", identifier.empty() ? Value() : Value(identifier));
        }
        if (auto* c = dynamic_cast<const UIControl*>(v)) {
            Value actions = Value::array();
            for (const auto& ta : c->targetActions()) {
                Value a = Value::object();
                a.set("events", ta.events);
                a.set("action", selectorName(ta.action));
                actions.push(std::move(a));
            }
            r.set("actions", std::move(actions));
        }
        if (!v->gestureRecognizers().empty()) {
            Value gestures = Value::array();
            for (const auto& g : v->gestureRecognizers()) {
                Value e = Value::object();
                e.set("class", g->className());
                unsigned touches = 1;
                if (auto* tap = rt::cast<UITapGestureRecognizer>(g.get())) touches = unsigned(tap->numberOfTouchesRequired());
                else if (auto* lp = rt::cast<UILongPressGestureRecognizer>(g.get()))
                    touches = unsigned(lp->numberOfTouchesRequired());
                e.set("touches", touches);
                e.set("action", g->targets().empty() ? Value() : Value(selectorName(g->targets().front().action)));
                gestures.push(std::move(e));
            }
            r.set("gestures", std::move(gestures));
        }
        return r;
    }

    Value springboard() {
        Value s = Value::object();
        SpringBoard* board = SpringBoard::shared();
        SBApplication* front = board ? board->frontApplication() : nullptr;
        s.set("front", front ? Value(front->identifier()) : Value());
        Value running = Value::array();
        if (board)
            for (SBApplication* app : board->runningApplications()) running.push(app->identifier());
        s.set("running", std::move(running));
        SBAppSwitcherController* switcher = SBAppSwitcherController::sharedInstance();
        s.set("topApp", switcher && !switcher->topAppDisplayID().empty() ? Value(switcher->topAppDisplayID()) : Value());
        SBOrientationLockManager* orientation = SBOrientationLockManager::sharedInstance();
        s.set("orientationLocked", orientation ? Value(orientation->isLocked() != 0) : Value());
        s.set("brightness", UIScreen::mainScreen()->brightness());
        SBAwayController* away = SBAwayController::sharedAwayController();
        s.set("locked", away ? Value(away->isLocked()) : Value());
        SBMediaController* media = SBMediaController::sharedInstance();
        rt::Object* info = media ? media->_nowPlayingInfo() : nullptr;
        if (media && (info || media->nowPlayingApplication())) {
            Value np = Value::object();
            SBApplication* app = media->nowPlayingApplication();
            np.set("app", app ? Value(app->identifier()) : Value());
            auto* dict = rt::cast<NSDictionary>(info);
            np.set("title", dict ? nullableString(dict->objectForKey("title")) : Value());
            np.set("artwork", dict && dict->objectForKey("artworkData") != nullptr);
            np.set("playing", media->isPlaying());
            s.set("nowPlaying", std::move(np));
        } else {
            s.set("nowPlaying", nullptr);
        }
        return s;
    }

    Value torch() {
        Value t = Value::object();
        AVCaptureDevice* camera = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
        t.set("present", camera != nullptr && camera->hasTorch() != 0);
        if (camera && camera->hasTorch()) {
            const char* mode = camera->torchMode() == AVCaptureTorchModeOn     ? "on"
                               : camera->torchMode() == AVCaptureTorchModeAuto ? "auto"
                                                                               : "off";
            t.set("mode", mode);
        } else {
            t.set("mode", nullptr);
        }
        return t;
    }

    Value alerts() {
        Value list = Value::array();
        for (const auto& a : uikit::alertsOnScreen()) {
            Value e = Value::object();
            e.set("title", a.title);
            e.set("message", a.message);
            Value buttons = Value::array();
            for (const auto& b : a.buttons) buttons.push(b);
            e.set("buttons", std::move(buttons));
            list.push(std::move(e));
        }
        return list;
    }

    Value log() {
        Value list = Value::array();
        for (const auto& e : platform::events()) {
            Value entry = Value::object();
            entry.set("time", e.time);
            entry.set("kind", e.kind);
            entry.set("detail", e.detail);
            list.push(std::move(entry));
        }
        return list;
    }

    const device::Device* device_;
    std::map<const UIView*, std::string> ids_;
    std::vector<const UIView*> order_;
};

}  // namespace

StateDump buildStateDump(const device::Device* device) { return DumpBuilder(device).build(); }

}  // namespace sim
