/*
 * Gives structural equality and a readable one-line description for the runtime's property-list
 * kinds of object. isEqual dispatches on the first object's class and uses that type's own
 * comparison, recursing into arrays item by item and into dictionaries by key lookup. An object of
 * any other class is equal only to itself. describe quotes strings, prints numbers, shows data as
 * hex and dates as seconds, puts arrays in parentheses and dictionaries in braces, and shows
 * anything else by class name and address.
 */
#include "foundation/Equality.h"
#include "foundation/Foundation.h"

#include <cstdio>

namespace foundation {

bool isEqual(const rt::Object* a, const rt::Object* b) {
    // The same pointer, including two nulls, is equal; this is also the only way two objects of
    // other classes compare equal.
    if (a == b) return true;
    if (!a || !b) return false;
    auto* ma = const_cast<rt::Object*>(a);
    auto* mb = const_cast<rt::Object*>(b);
    if (auto* s = rt::cast<NSString>(ma)) return s->isEqualToString(rt::cast<NSString>(mb));
    if (auto* n = rt::cast<NSNumber>(ma)) return n->isEqualToNumber(rt::cast<NSNumber>(mb));
    if (auto* d = rt::cast<NSData>(ma)) return d->isEqualToData(rt::cast<NSData>(mb));
    if (auto* d = rt::cast<NSDate>(ma)) {
        auto* o = rt::cast<NSDate>(mb);
        // Dates compare by exact equality of their doubles, with no tolerance.
        return o && d->timeIntervalSinceReferenceDate() == o->timeIntervalSinceReferenceDate();
    }
    if (auto* x = rt::cast<NSArray>(ma)) {
        auto* y = rt::cast<NSArray>(mb);
        // Arrays must match in count and then item by item, in order.
        if (!y || x->count() != y->count()) return false;
        for (NSUInteger i = 0; i < x->count(); ++i)
            if (!isEqual(x->items()[i].get(), y->items()[i].get())) return false;
        return true;
    }
    if (auto* x = rt::cast<NSDictionary>(ma)) {
        auto* y = rt::cast<NSDictionary>(mb);
        if (!y || x->count() != y->count()) return false;
        // With equal counts, looking up each of x's keys in y covers both dictionaries.
        for (const auto& [key, value] : *x)
            if (!isEqual(value.get(), y->objectForKey(key))) return false;
        return true;
    }
    return false;
}

namespace {
void quote(std::string& out, const std::string& s) {
    out += '"';
    for (char c : s) {
        // A quote or backslash gets a backslash before it, and a newline becomes \n; every other
        // character passes through, so a"b becomes "a\"b".
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') { out += "\\n"; continue; }
        out += c;
    }
    out += '"';
}

void describeInto(std::string& out, const rt::Object* object, int depth) {
    auto* o = const_cast<rt::Object*>(object);
    if (!o) { out += "nil"; return; }
    // Nesting deeper than 64 levels prints "..." instead of the contents.
    if (depth > 64) { out += "..."; return; }
    char buf[64];
    if (auto* s = rt::cast<NSString>(o)) return quote(out, s->str());
    if (auto* n = rt::cast<NSNumber>(o)) {
        // Booleans are tested before the integer kind, so they print as YES or NO rather than 1 or
        // 0.
        if (n->isBoolean()) out += n->boolValue() ? "YES" : "NO";
        else if (n->kind() == NSNumber::Kind::Integer) out += std::to_string(n->longLongValue());
        else { std::snprintf(buf, sizeof buf, "%.17g", n->doubleValue()); out += buf; }
        return;
    }
    if (auto* d = rt::cast<NSData>(o)) {
        out += '<';
        for (std::size_t i = 0; i < d->length(); ++i) {
            // Two lowercase hex digits per byte: the bytes 0x0A and 0xFF give <0aff>.
            std::snprintf(buf, sizeof buf, "%02x", d->bytes()[i]);
            out += buf;
        }
        out += '>';
        return;
    }
    if (auto* d = rt::cast<NSDate>(o)) {
        std::snprintf(buf, sizeof buf, "date(%.3f)", d->timeIntervalSinceReferenceDate());
        out += buf;
        return;
    }
    if (auto* a = rt::cast<NSArray>(o)) {
        out += '(';
        bool first = true;
        for (const auto& item : *a) {
            if (!first) out += ", ";
            first = false;
            describeInto(out, item.get(), depth + 1);
        }
        out += ')';
        return;
    }
    if (auto* d = rt::cast<NSDictionary>(o)) {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : *d) {
            if (!first) out += "; ";
            first = false;
            quote(out, key);
            out += " = ";
            describeInto(out, value.get(), depth + 1);
        }
        out += '}';
        return;
    }
    // buf holds 64 characters, so snprintf cuts off a very long class name.
    std::snprintf(buf, sizeof buf, "<%s %p>", o->className(), static_cast<const void*>(o));
    out += buf;
}
}  // namespace

std::string describe(const rt::Object* object) {
    std::string out;
    describeInto(out, object, 0);
    return out;
}

}  // namespace foundation
