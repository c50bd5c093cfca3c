/*
 * Reads and writes property lists in binary, XML and text form. readPropertyList picks a format
 * from the leading bytes and sends text to the OpenStep parser. Binary and XML first pass size and
 * structure checks, then go to libplist, whose tree Converter turns into runtime objects under the
 * same depth and object limits. Writing runs the other way: toNode builds a libplist tree from
 * runtime objects, and serialise hands it to libplist's XML or binary writer. Trees are held by
 * PlistPtr while in use, so error returns free them too.
 */
#include "foundation/PropertyList.h"
#include "foundation/PlistInternal.h"
#include "foundation/Foundation.h"
#include "platform/ReadFile.h"

#include <plist/plist.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace foundation {

namespace {

// Deleter that lets unique_ptr own a libplist node.
struct PlistFree {
    void operator()(void* p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Compares raw bytes, so the prefix may hold non-ASCII bytes; input shorter than the prefix never
// matches.
bool startsWith(std::span<const uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// Converts a parsed tree, taking it apart as it goes (see the array case). The checks before
// parsing bound it already; these bounds keep the conversion safe on its own.
struct Converter {
    explicit Converter(const PlistLimits& l) : limits(l) {}
    const PlistLimits& limits;
    // Counts the nodes and dictionary keys converted so far, checked against limits.maxObjects.
    uint64_t objects = 0;
    // Holds the first failure; an empty string means none yet.
    std::string error;

    rt::Ref<rt::Object> fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return nullptr;
    }

    // Converts one node at the given depth and returns null with error set on failure. Array items
    // and dictionary entries are removed from the caller's tree as they are converted.
    rt::Ref<rt::Object> convert(plist_t node, unsigned depth) {
        if (depth > limits.maxDepth) return fail("nesting deeper than " + std::to_string(limits.maxDepth));
        if (++objects > limits.maxObjects) return fail("more than " + std::to_string(limits.maxObjects) + " objects");
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t v = 0;
            plist_get_bool_val(node, &v);
            return NSNumber::numberWithBool(v ? YES : NO);
        }
        case PLIST_UINT: {
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            // Stored as the 64-bit pattern; signed is what property lists mean by it.
            return NSNumber::numberWithLongLong(static_cast<long long>(v));
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return NSNumber::numberWithDouble(v);
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            uint64_t length = 0;
            const char* p = plist_get_string_ptr(node, &length);
            // A missing string pointer gives an empty string; otherwise the given length of bytes
            // is passed through validUTF8.
            return rt::make<NSString>(p ? detail::validUTF8({p, static_cast<size_t>(length)}) : std::string());
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* p = plist_get_data_ptr(node, &length);
            // A null data pointer yields empty data.
            return NSData::dataWithBytesLength(p, p ? static_cast<size_t>(length) : 0);
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // Seconds and microseconds combine into one double; for example, sec 10 and usec
            // 500000 give 10.5.
            return NSDate::dateWithTimeIntervalSinceReferenceDate(sec + usec / 1e6);
        }
        case PLIST_UID: {
            uint64_t v = 0;
            plist_get_uid_val(node, &v);
            NSDictionary::Storage uid;
            // A UID becomes a one-entry dictionary whose single key is CF$UID.
            uid.emplace("CF$UID", NSNumber::numberWithLongLong(static_cast<long long>(v)));
            return rt::make<NSDictionary>(std::move(uid));
        }
        case PLIST_ARRAY: {
            // Consumed from the front: this libplist finds an item by index, and iterates, by
            // walking the list from its start, so reading the n-th item costs n steps; taking
            // the first and removing it keeps a long array linear instead of quadratic.
            NSArray::Storage items;
            items.reserve(plist_array_get_size(node));
            for (;;) {
                plist_t child = plist_array_get_item(node, 0);
                // An empty or fully consumed array returns no item, which ends the loop.
                if (!child) break;
                auto v = convert(child, depth + 1);
                // A failed child aborts the whole conversion, with error already set.
                if (!v) return nullptr;
                items.push_back(std::move(v));
                plist_array_remove_item(node, 0);
            }
            return rt::make<NSArray>(std::move(items));
        }
        case PLIST_DICT: {
            NSDictionary::Storage entries;
            for (;;) {
                plist_dict_iter it = nullptr;
                // A fresh iterator each round starts at the current first entry, which is the next
                // unread one because each read entry is removed below.
                plist_dict_new_iter(node, &it);
                if (!it) return fail("dictionary unreadable");
                char* key = nullptr;
                plist_t child = nullptr;
                plist_dict_next_item(node, it, &key, &child);
                std::free(it);
                if (!child || !key) {
                    std::free(key);
                    break;
                }
                std::string k = detail::validUTF8(key);
                // Keys count toward maxObjects as well, on top of each value's own count.
                ++objects;  // the key
                auto v = convert(child, depth + 1);
                if (!v) {
                    std::free(key);
                    return nullptr;
                }
                // With duplicate keys the first is removed, which is the one just read.
                plist_dict_remove_item(node, key);
                std::free(key);
                entries.insert_or_assign(std::move(k), std::move(v));
            }
            return rt::make<NSDictionary>(std::move(entries));
        }
        default:
            return fail("unsupported value type");
        }
    }
};

// Builds libplist's tree for writing; null with `error` set for anything a property list cannot
// hold, including a container that contains itself (caught as excessive depth).
plist_t toNode(const rt::Object* object, unsigned depth, std::string& error) {
    auto* o = const_cast<rt::Object*>(object);
    // Writing takes no limits argument, so the default maximum depth applies.
    if (depth > PlistLimits{}.maxDepth) {
        error = "nesting deeper than " + std::to_string(PlistLimits{}.maxDepth);
        return nullptr;
    }
    if (!o) {
        error = "null value";
        return nullptr;
    }
    if (auto* s = rt::cast<NSString>(o)) return plist_new_string(s->UTF8String());
    if (auto* n = rt::cast<NSNumber>(o)) {
        switch (n->kind()) {
        case NSNumber::Kind::Boolean: return plist_new_bool(n->boolValue() ? 1 : 0);
        // A negative integer goes out as its 64-bit pattern, the reverse of how the PLIST_UINT
        // case reads it back. So -1 is written as 0xFFFFFFFFFFFFFFFF and read back as -1.
        case NSNumber::Kind::Integer: return plist_new_uint(static_cast<uint64_t>(n->longLongValue()));
        case NSNumber::Kind::Real: return plist_new_real(n->doubleValue());
        }
    }
    if (auto* d = rt::cast<NSData>(o))
        return plist_new_data(reinterpret_cast<const char*>(d->bytes()), d->length());
    if (auto* d = rt::cast<NSDate>(o)) {
        double t = d->timeIntervalSinceReferenceDate();
        double sec = std::floor(t);
        // Written as a negation so that a NaN date also counts as out of range.
        if (!(sec >= INT32_MIN && sec <= INT32_MAX)) {
            error = "date out of range";
            return nullptr;
        }
        // Microseconds are the rounded fraction past the floored second, kept below a million by
        // the %. For example, t = -0.25 gives sec -1 and 750000 microseconds.
        return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(std::lround((t - sec) * 1e6)) % 1000000);
    }
    if (auto* a = rt::cast<NSArray>(o)) {
        PlistPtr node(plist_new_array());
        for (const auto& item : *a) {
            plist_t child = toNode(item.get(), depth + 1, error);
            // On failure the partly built array is freed by PlistPtr, and error already names the
            // cause.
            if (!child) return nullptr;
            plist_array_append_item(node.get(), child);
        }
        return node.release();
    }
    if (auto* d = rt::cast<NSDictionary>(o)) {
        PlistPtr node(plist_new_dict());
        // Entries go out in the dictionary's iteration order.
        for (const auto& [key, value] : *d) {
            plist_t child = toNode(value.get(), depth + 1, error);
            if (!child) return nullptr;
            plist_dict_set_item(node.get(), key.c_str(), child);
        }
        return node.release();
    }
    // Any other class is refused, with its class name in the message.
    error = std::string("a ") + o->className() + " cannot be stored in a property list";
    return nullptr;
}

}  // namespace

namespace detail {

// Binary is detected on the raw bytes, and XML after skipping a byte-order mark and leading
// whitespace; anything else is taken as text. For example, "  <?xml" is XML, while "{a=1;}" falls
// through to OpenStep.
PlistFormat detectFormat(std::span<const uint8_t> bytes) {
    std::span<const uint8_t> text = bytes;
    if (startsWith(text, "\xEF\xBB\xBF")) text = text.subspan(3);
    size_t lead = 0;
    while (lead < text.size() && (text[lead] == ' ' || text[lead] == '\t' || text[lead] == '\r' || text[lead] == '\n'))
        ++lead;
    auto body = text.subspan(lead);
    // The binary magic must sit at offset 0; a byte-order mark or whitespace before it makes the
    // input count as text.
    if (startsWith(bytes, "bplist")) return PlistFormat::Binary;
    if (startsWith(body, "<?") || startsWith(body, "<!") || startsWith(body, "<plist")) return PlistFormat::XML;
    return PlistFormat::OpenStep;
}

}  // namespace detail

// On success error is cleared and format set; on failure refuse sets both. Either pointer may be
// null.
rt::Ref<rt::Object> readPropertyList(std::span<const uint8_t> bytes, std::string* error,
                                     const PlistLimits& limits, PlistFormat* format) {
    auto refuse = [&](std::string why) -> rt::Ref<rt::Object> {
        if (error) *error = std::move(why);
        if (format) *format = PlistFormat::None;
        return nullptr;
    };
    // The size limit is checked before anything else, so oversized input is refused without being
    // examined as any format.
    if (bytes.size() > limits.maxBytes)
        return refuse("property list of " + std::to_string(bytes.size()) + " bytes exceeds the limit of " +
                      std::to_string(limits.maxBytes));
    if (bytes.empty()) return refuse("empty property list");
    // libplist takes a 32-bit length.
    if (bytes.size() > UINT32_MAX) return refuse("property list too large");

    PlistFormat kind = detail::detectFormat(bytes);

    rt::Ref<rt::Object> root;
    if (kind == PlistFormat::OpenStep) {
        std::string why;
        root = detail::parseOpenStep(bytes, limits, &why);
        if (!root) return refuse(why);
    } else {
        std::string why;
        if (kind == PlistFormat::Binary) {
            // Only version 00 of the binary format is accepted.
            if (!startsWith(bytes, "bplist00")) return refuse("binary property list: unsupported version");
            why = detail::checkBinaryPlist(bytes, limits);
        } else {
            why = detail::checkXMLPlist(bytes, limits);
        }
        // A non-empty message from the checks refuses the input before libplist parses it.
        if (!why.empty()) return refuse(why);
        plist_t parsed = nullptr;
        auto* chars = reinterpret_cast<const char*>(bytes.data());
        auto length = static_cast<uint32_t>(bytes.size());
        if (kind == PlistFormat::Binary) plist_from_bin(chars, length, &parsed);
        else plist_from_xml(chars, length, &parsed);
        PlistPtr tree(parsed);
        // A null tree means libplist could not parse the input.
        if (!tree) return refuse(kind == PlistFormat::Binary ? "binary property list: malformed"
                                                             : "XML property list: malformed");
        Converter c(limits);
        // Conversion takes the tree apart, and tree frees whatever remains when this scope ends,
        // on success or failure.
        root = c.convert(tree.get(), 1);
        if (!root) return refuse(c.error);
    }
    if (format) *format = kind;
    if (error) error->clear();
    return root;
}

// Same reader over the bytes of a string; the view must stay valid for the call.
rt::Ref<rt::Object> readPropertyList(std::string_view bytes, std::string* error, const PlistLimits& limits,
                                     PlistFormat* format) {
    return readPropertyList(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error,
                            limits, format);
}

// Reads at most limits.maxBytes from a regular file and prefixes any error with the host path.
rt::Ref<rt::Object> readPropertyListFile(const std::filesystem::path& hostPath, std::string* error,
                                         const PlistLimits& limits) {
    auto refuse = [&](const std::string& why) -> rt::Ref<rt::Object> {
        if (error) *error = hostPath.string() + ": " + why;
        return nullptr;
    };
    std::string why;
    auto bytes = platform::readRegularFile(hostPath, limits.maxBytes, &why);
    if (!bytes) return refuse(why);
    auto root = readPropertyList(std::span<const uint8_t>(*bytes), &why, limits);
    if (!root) return refuse(why);
    if (error) error->clear();
    return root;
}

namespace {
// Converts with one of libplist's serialisers and its matching free.
template <class Serialise, class Free>
std::string serialise(const rt::Object* root, std::string* error, Serialise serialiseNode, Free freeOutput,
                      const char* failure) {
    std::string why;
    PlistPtr node(toNode(root, 1, why));
    if (!node) {
        if (error) *error = why;
        return {};
    }
    char* data = nullptr;
    uint32_t length = 0;
    // A null data pointer after the call is treated as failure and reported with the given
    // message.
    serialiseNode(node.get(), &data, &length);
    if (!data) {
        if (error) *error = failure;
        return {};
    }
    std::string out(data, length);
    // The output is copied into out first, then released with the serialiser's matching free
    // function.
    freeOutput(data);
    return out;
}
}  // namespace

// Returns an empty string on failure, which writeDictionary treats as an error.
std::string toXML(const rt::Object* root, std::string* error) {
    return serialise(root, error, plist_to_xml, plist_to_xml_free, "XML conversion failed");
}

std::string toBinary(const rt::Object* root, std::string* error) {
    return serialise(root, error, plist_to_bin, plist_to_bin_free, "binary conversion failed");
}

}  // namespace foundation
