/*
 * Implements immutable and mutable string-keyed dictionaries over a map of owning references, plus
 * reading and writing them as property list files. Construction helpers fill a Storage and pass it
 * to make. File reads go through the property list reader and accept only a dictionary root, while
 * writes serialise to XML and log the outcome. The mutable subclass changes entries_ in place and
 * releases replaced or removed values only after the map is updated.
 */
#include "foundation/NSDictionary.h"
#include "foundation/PropertyList.h"
#include "platform/AtomicFile.h"
#include "platform/EventLog.h"
#include "platform/FileSystem.h"

#include <stdexcept>

rt::Ref<NSDictionary> NSDictionary::dictionary() { return rt::make<NSDictionary>(); }

namespace {
// Stops at the first null object, as the array factory does. For example, {{a, "k"}, {b, "k"}}
// ends with k mapped to b.
NSDictionary::Storage fromEntries(std::initializer_list<NSDictionary::Entry> entries) {
    NSDictionary::Storage out;
    for (const auto& [object, key] : entries) {
        if (!object) break;
        // A later duplicate key wins, as it does on the platform.
        out.insert_or_assign(std::string(key), rt::Ref<rt::Object>(object));
    }
    return out;
}

// Returns false without touching the file when the object cannot be serialised (toXML gives an
// empty string). Otherwise it records either success or the error text in the event log.
bool writeDictionary(const NSDictionary* dict, std::string_view devicePath, BOOL atomically) {
    std::string xml = foundation::toXML(dict);
    if (xml.empty()) return false;
    auto host = platform::hostPath(devicePath);
    std::string error;
    bool ok = atomically ? platform::writeFileAtomically(host, xml, &error)
                         : platform::writeFileInPlace(host, xml, &error);
    if (ok) platform::logEvent("file.written", std::string(devicePath));
    else platform::logEvent("file.failed", std::string(devicePath) + ": " + error);
    return ok;
}
}  // namespace

rt::Ref<NSDictionary> NSDictionary::dictionaryWithObjectsAndKeys(std::initializer_list<Entry> entries) {
    return rt::make<NSDictionary>(fromEntries(entries));
}

rt::Ref<NSDictionary> NSDictionary::dictionaryWithDictionary(const NSDictionary* other) {
    return rt::make<NSDictionary>(other ? other->entries_ : Storage{});
}

rt::Ref<NSDictionary> NSDictionary::dictionaryWithContentsOfFile(std::string_view devicePath) {
    rt::Ref<rt::Object> root = foundation::readPropertyListFile(platform::hostPath(devicePath));
    // A failed read, or any root that is not a dictionary, gives null.
    return rt::Ref<NSDictionary>(rt::cast<NSDictionary>(root.get()));
}

// A missing key gives null rather than an exception.
rt::Object* NSDictionary::objectForKey(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second.get();
}

// A null key also answers null.
rt::Object* NSDictionary::objectForKey(const NSString* key) const {
    return key ? objectForKey(std::string_view(key->str())) : nullptr;
}

rt::Ref<NSArray> NSDictionary::allKeys() const {
    NSArray::Storage keys;
    // Keys are new string objects built from the stored text, in Storage's iteration order.
    // allValues walks the same order, so on an unchanged dictionary the two arrays line up index
    // by index.
    for (const auto& entry : entries_) keys.push_back(rt::make<NSString>(entry.first));
    return rt::make<NSArray>(std::move(keys));
}

rt::Ref<NSArray> NSDictionary::allValues() const {
    NSArray::Storage values;
    for (const auto& entry : entries_) values.push_back(entry.second);
    return rt::make<NSArray>(std::move(values));
}

BOOL NSDictionary::writeToFileAtomically(std::string_view devicePath, BOOL atomically) const {
    return writeDictionary(this, devicePath, atomically) ? YES : NO;
}

rt::Ref<NSMutableDictionary> NSMutableDictionary::dictionary() { return rt::make<NSMutableDictionary>(); }

rt::Ref<NSMutableDictionary> NSMutableDictionary::dictionaryWithObjectsAndKeys(std::initializer_list<Entry> entries) {
    return rt::make<NSMutableDictionary>(fromEntries(entries));
}

rt::Ref<NSMutableDictionary> NSMutableDictionary::dictionaryWithDictionary(const NSDictionary* other) {
    return rt::make<NSMutableDictionary>(other ? other->entries() : Storage{});
}

// Unlike the immutable version, this copies the parsed entries into a new mutable dictionary, and
// it returns null for a non-dictionary root.
rt::Ref<NSMutableDictionary> NSMutableDictionary::dictionaryWithContentsOfFile(std::string_view devicePath) {
    rt::Ref<rt::Object> root = foundation::readPropertyListFile(platform::hostPath(devicePath));
    auto* dict = rt::cast<NSDictionary>(root.get());
    if (!dict) return nullptr;
    return rt::make<NSMutableDictionary>(dict->entries());
}

void NSMutableDictionary::setObjectForKey(rt::Object* object, std::string_view key) {
    if (!object) throw std::invalid_argument("setObject:forKey: object cannot be nil (key " + std::string(key) + ")");
    // Taking the reference before the lookup keeps the object alive even when it is the very value
    // being replaced under the same key.
    rt::Ref<rt::Object> ref(object);
    auto it = entries_.find(key);
    if (it == entries_.end()) entries_.emplace(std::string(key), std::move(ref));
    else it->second.swap(ref);  // the old value is released after the table is consistent
}

void NSMutableDictionary::setObjectForKey(rt::Object* object, const NSString* key) {
    // A null key throws here, whereas removeObjectForKey with a null key does nothing.
    if (!key) throw std::invalid_argument("setObject:forKey: key cannot be nil");
    setObjectForKey(object, std::string_view(key->str()));
}

void NSMutableDictionary::removeObjectForKey(std::string_view key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    // The value is moved out before the erase, so it is released only once the entry is gone.
    rt::Ref<rt::Object> removed = std::move(it->second);
    entries_.erase(it);
}

void NSMutableDictionary::removeObjectForKey(const NSString* key) {
    if (key) removeObjectForKey(std::string_view(key->str()));
}
