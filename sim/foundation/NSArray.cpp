/*
 * Implements immutable and mutable object arrays over a vector of owning references (Storage) that
 * never holds a null. Factory functions build a Storage and hand it to the constructor, which
 * rejects nulls, while the mutable subclass edits items_ directly. Removal methods move dropped
 * references into a local first, so each release happens only after items_ is consistent again.
 * Lookups compare either through the shared equality helper or by pointer identity, and filtering
 * runs a predicate over each element in order.
 */
#include "foundation/NSArray.h"
#include "foundation/Equality.h"

#include <stdexcept>
#include <string>

namespace {
// Builds the message from the operation name, the bad index and the count. For example, index 5
// with count 3 in objectAtIndex: reads "objectAtIndex:: index 5 beyond bounds (count 3)".
[[noreturn]] void outOfRange(const char* op, NSUInteger index, NSUInteger count) {
    throw std::out_of_range(std::string(op) + ": index " + std::to_string(index) +
                            " beyond bounds (count " + std::to_string(count) + ")");
}
// Throws before any reference is taken, so a null never reaches items_.
rt::Ref<rt::Object> nonNull(const char* op, rt::Object* object) {
    if (!object) throw std::invalid_argument(std::string(op) + ": object cannot be nil");
    return rt::Ref<rt::Object>(object);
}
// Copies pointers up to the first null, so {a, nullptr, b} yields an array holding only a.
NSArray::Storage fromList(const char* op, std::initializer_list<rt::Object*> objects) {
    NSArray::Storage out;
    for (rt::Object* o : objects) {
        // A null ends the list, as the platform's nil terminator does.
        if (!o) break;
        out.emplace_back(o);
    }
    (void)op;
    return out;
}
}  // namespace

// Checks every element after the move, so any path through this constructor, including copied or
// filtered storage, keeps the no-null rule.
NSArray::NSArray(Storage items) : items_(std::move(items)) {
    for (const auto& item : items_)
        if (!item) throw std::invalid_argument("NSArray: object cannot be nil");
}

rt::Ref<NSArray> NSArray::array() { return rt::make<NSArray>(); }

rt::Ref<NSArray> NSArray::arrayWithObjects(std::initializer_list<rt::Object*> objects) {
    return rt::make<NSArray>(fromList("arrayWithObjects:", objects));
}

// A null source yields an empty array rather than an error.
rt::Ref<NSArray> NSArray::arrayWithArray(const NSArray* other) {
    return rt::make<NSArray>(other ? other->items_ : Storage{});
}

// Index equal to count is already out of range and throws std::out_of_range.
rt::Object* NSArray::objectAtIndex(NSUInteger index) const {
    if (index >= items_.size()) outOfRange("objectAtIndex:", index, items_.size());
    return items_[index].get();
}

// Linear scan that returns the index of the first equal element, or NSNotFound when none matches
// or the array is empty.
NSUInteger NSArray::indexOfObject(const rt::Object* object) const {
    for (NSUInteger i = 0; i < items_.size(); ++i)
        if (foundation::isEqual(items_[i].get(), object)) return i;
    return NSNotFound;
}

// Same scan, but it compares addresses, so an equal yet distinct object is not found.
NSUInteger NSArray::indexOfObjectIdenticalTo(const rt::Object* object) const {
    for (NSUInteger i = 0; i < items_.size(); ++i)
        if (items_[i].get() == object) return i;
    return NSNotFound;
}

// Returns a new array holding the elements for which the predicate answers YES, in their original
// order; the receiver is not changed.
rt::Ref<NSArray> NSArray::filteredArrayUsingPredicate(const NSPredicate* predicate) const {
    if (!predicate) throw std::invalid_argument("filteredArrayUsingPredicate: predicate cannot be nil");
    Storage kept;
    for (const auto& item : items_)
        if (predicate->evaluateWithObject(item.get())) kept.push_back(item);
    return rt::make<NSArray>(std::move(kept));
}

rt::Ref<NSMutableArray> NSMutableArray::array() { return rt::make<NSMutableArray>(); }

rt::Ref<NSMutableArray> NSMutableArray::arrayWithArray(const NSArray* other) {
    return rt::make<NSMutableArray>(other ? other->items() : Storage{});
}

rt::Ref<NSMutableArray> NSMutableArray::arrayWithObjects(std::initializer_list<rt::Object*> objects) {
    return rt::make<NSMutableArray>(fromList("arrayWithObjects:", objects));
}

void NSMutableArray::addObject(rt::Object* object) { items_.push_back(nonNull("addObject:", object)); }

// Index may equal count, which appends. The nil check runs before the bounds check, so a null
// object throws invalid_argument even when the index is also bad.
void NSMutableArray::insertObjectAtIndex(rt::Object* object, NSUInteger index) {
    auto ref = nonNull("insertObject:atIndex:", object);
    if (index > items_.size()) outOfRange("insertObject:atIndex:", index, items_.size());
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(ref));
}

void NSMutableArray::removeObject(const rt::Object* object) {
    // Hold the removed elements until the vector is consistent: releasing one may run code that
    // looks at this array.
    Storage removed;
    // Each element is moved into exactly one of the two vectors, so after the swap items_ holds
    // the survivors in their old order.
    Storage kept;
    for (auto& item : items_)
        (foundation::isEqual(item.get(), object) ? removed : kept).push_back(std::move(item));
    items_.swap(kept);
}

void NSMutableArray::removeObjectAtIndex(NSUInteger index) {
    if (index >= items_.size()) outOfRange("removeObjectAtIndex:", index, items_.size());
    // Moving the element out first keeps it alive past the erase, so its release happens with the
    // vector already shortened.
    rt::Ref<rt::Object> removed = std::move(items_[index]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

void NSMutableArray::removeLastObject() {
    // An empty array is a no-op, not an error.
    if (items_.empty()) return;
    rt::Ref<rt::Object> removed = std::move(items_.back());
    items_.pop_back();
}

void NSMutableArray::removeAllObjects() {
    // Swapping into a local empties items_ before any element is released at the end of the
    // function.
    Storage removed;
    removed.swap(items_);
}

void NSMutableArray::replaceObjectAtIndexWithObject(NSUInteger index, rt::Object* object) {
    auto ref = nonNull("replaceObjectAtIndex:withObject:", object);
    if (index >= items_.size()) outOfRange("replaceObjectAtIndex:withObject:", index, items_.size());
    // The swap leaves the old element in ref, which releases it on return, after the slot already
    // holds the new object.
    items_[index].swap(ref);
}

void NSMutableArray::filterUsingPredicate(const NSPredicate* predicate) {
    if (!predicate) throw std::invalid_argument("filterUsingPredicate: predicate cannot be nil");
    // Decide on a snapshot, then swap in the result, so a predicate that reads this array sees it
    // whole and an exception from the predicate leaves it unchanged.
    Storage kept;
    for (const auto& item : items_)
        if (predicate->evaluateWithObject(item.get())) kept.push_back(item);
    // Moving the old contents into dropped, rather than overwriting them, defers their release
    // until items_ already holds the kept set.
    Storage dropped;
    dropped.swap(items_);
    items_.swap(kept);
}
