// The one-time notice after the first unlock following installation. The preferences file is the
// notice's whole state: "showMsg" true (or no file yet) means it is still to be shown.

#include "startup/Hooks.h"

#include "host/Toolkit.h"

#include <cctype>

namespace {

constexpr const char* kPreferencesPath = "/var/mobile/Library/Preferences/com.kestovar.tandro.plist";
constexpr const char* kShowKey = "showMsg";

// How a stored value reads as a boolean. Numbers (booleans among them) are true when non-zero.
// A string reads as the platform reads one ("YES", "true", a non-zero leading digit); anything else
// (a date, data, an array, a dictionary) reads as false, which leaves the file alone for good.
BOOL readsAsTrue(rt::Object* value) {
    if (auto* n = rt::cast<NSNumber>(value)) return n->boolValue();
    if (auto* s = rt::cast<NSString>(value)) {
        const std::string& t = s->str();
        size_t i = 0;
        while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        while (i < t.size() && t[i] == '0') ++i;
        if (i == t.size()) return NO;
        char c = t[i];
        return (c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9')) ? YES : NO;
    }
    return NO;
}

}  // namespace

namespace tandro {

void showFirstUnlockNotice() {
    // Built on every call, shown or not.
    rt::Ref<UIAlertView> alert = rt::make<UIAlertView>();
    alert->setTitle("Tandro");
    alert->setMessage(
        "Enable Tandro with activator to show a menu where you can scroll through your apps and access "
        "various other goodies! Happy launching! :)");
    alert->setDelegate(nullptr);
    alert->addButtonWithTitle("Dismiss");

    if (NSFileManager::defaultManager()->fileExistsAtPath(kPreferencesPath)) {
        rt::Ref<NSMutableDictionary> preferences = NSMutableDictionary::dictionaryWithContentsOfFile(kPreferencesPath);
        if (!preferences || !readsAsTrue(preferences->objectForKey(kShowKey))) return;
        alert->show();
        preferences->setObjectForKey(NSNumber::numberWithBool(NO), kShowKey);
        preferences->writeToFileAtomically(kPreferencesPath, YES);
    } else {
        alert->show();
        rt::Ref<NSDictionary> preferences =
            NSDictionary::dictionaryWithObjectsAndKeys({{NSNumber::numberWithBool(NO).get(), kShowKey}});
        preferences->writeToFileAtomically(kPreferencesPath, YES);
    }
}

}  // namespace tandro
