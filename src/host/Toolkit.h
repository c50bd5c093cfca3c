#pragma once
// What the system uses of the view toolkit, Foundation and the camera: ordinary typed calls on the
// platform's own classes, plus the few idioms every Part repeats.

#include "avfoundation/AVFoundation.h"
#include "foundation/Foundation.h"
#include "uikit/UIKit.h"

#include <string>
#include <string_view>

namespace host {

// The picture at a device path, or null when the file is missing or does not decode; a view given
// null shows nothing.
inline rt::Ref<UIImage> imageAtPath(std::string_view devicePath) { return UIImage::imageWithContentsOfFile(devicePath); }

// A possibly-null object seen as a view (SpringBoard's views are views of the toolkit), or null.
inline UIView* asView(rt::Object* object) { return rt::cast<UIView>(object); }

// The text of a string object; empty for null or anything that is not a string.
inline std::string textOf(rt::Object* object) {
    auto* s = rt::cast<NSString>(object);
    return s ? s->str() : std::string();
}

// A value of a dictionary by key; null when the dictionary is null, not a dictionary or lacks it.
inline rt::Object* valueForKey(rt::Object* dictionary, std::string_view key) {
    auto* d = rt::cast<NSDictionary>(dictionary);
    return d ? d->objectForKey(key) : nullptr;
}

}  // namespace host
