#pragma once
// Collections of strong references keyed by string. Keys are kept in sorted order, so anything
// written out is deterministic.

#include "coregraphics/CGGeometry.h"
#include "foundation/NSArray.h"
#include "foundation/NSString.h"
#include "runtime/Runtime.h"

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

class NSDictionary : public rt::Object {
    RT_OBJECT(NSDictionary, rt::Object)
public:
    using Storage = std::map<std::string, rt::Ref<rt::Object>, std::less<>>;
    // Object first, key second, as the platform's variadic constructor takes them.
    using Entry = std::pair<rt::Object*, std::string_view>;

    NSDictionary() = default;
    explicit NSDictionary(Storage entries) : entries_(std::move(entries)) {}

    static rt::Ref<NSDictionary> dictionary();
    // `dictionaryWithObjectsAndKeys({{value, "key"}, ...})`; a null value ends the list, as nil
    // does on the platform.
    static rt::Ref<NSDictionary> dictionaryWithObjectsAndKeys(std::initializer_list<Entry> entries);
    static rt::Ref<NSDictionary> dictionaryWithDictionary(const NSDictionary* other);
    // Null when the device path is missing, unreadable, not a property list or not a dictionary
    // at the root.
    static rt::Ref<NSDictionary> dictionaryWithContentsOfFile(std::string_view devicePath);

    NSUInteger count() const { return entries_.size(); }
    rt::Object* objectForKey(std::string_view key) const;
    rt::Object* objectForKey(const NSString* key) const;
    rt::Ref<NSArray> allKeys() const;
    rt::Ref<NSArray> allValues() const;

    // Writes the dictionary as an XML property list. With `atomically` the file is replaced in one
    // step (see platform::AtomicFile); a path that is a symbolic link is refused either way. NO on
    // any failure, which the event log records with the step that failed.
    BOOL writeToFileAtomically(std::string_view devicePath, BOOL atomically) const;

    Storage::const_iterator begin() const { return entries_.begin(); }
    Storage::const_iterator end() const { return entries_.end(); }
    const Storage& entries() const { return entries_; }

protected:
    Storage entries_;
};

class NSMutableDictionary : public NSDictionary {
    RT_OBJECT(NSMutableDictionary, NSDictionary)
public:
    NSMutableDictionary() = default;
    explicit NSMutableDictionary(Storage entries) : NSDictionary(std::move(entries)) {}

    static rt::Ref<NSMutableDictionary> dictionary();
    static rt::Ref<NSMutableDictionary> dictionaryWithObjectsAndKeys(std::initializer_list<Entry> entries);
    static rt::Ref<NSMutableDictionary> dictionaryWithDictionary(const NSDictionary* other);
    // The file's root dictionary, itself mutable (what it holds is as read).
    static rt::Ref<NSMutableDictionary> dictionaryWithContentsOfFile(std::string_view devicePath);

    // A null object throws std::invalid_argument, as the platform does.
    void setObjectForKey(rt::Object* object, std::string_view key);
    void setObjectForKey(rt::Object* object, const NSString* key);
    void removeObjectForKey(std::string_view key);
    void removeObjectForKey(const NSString* key);
    void removeAllObjects() { entries_.clear(); }
};
