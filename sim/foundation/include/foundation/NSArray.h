#pragma once
// Ordered collections of strong references. Elements are never null. Misuse the platform reports
// with an exception (an index past the end, a null element) throws std::out_of_range or
// std::invalid_argument naming the operation.

#include "coregraphics/CGGeometry.h"
#include "foundation/NSPredicate.h"
#include "foundation/NSString.h"
#include "runtime/Runtime.h"

#include <initializer_list>
#include <vector>

class NSArray : public rt::Object {
    RT_OBJECT(NSArray, rt::Object)
public:
    using Storage = std::vector<rt::Ref<rt::Object>>;

    NSArray() = default;
    explicit NSArray(Storage items);

    static rt::Ref<NSArray> array();
    static rt::Ref<NSArray> arrayWithObjects(std::initializer_list<rt::Object*> objects);
    static rt::Ref<NSArray> arrayWithArray(const NSArray* other);

    NSUInteger count() const { return items_.size(); }
    rt::Object* objectAtIndex(NSUInteger index) const;
    rt::Object* firstObject() const { return items_.empty() ? nullptr : items_.front().get(); }
    rt::Object* lastObject() const { return items_.empty() ? nullptr : items_.back().get(); }
    // Compares with `foundation::isEqual`; NSNotFound when absent.
    NSUInteger indexOfObject(const rt::Object* object) const;
    NSUInteger indexOfObjectIdenticalTo(const rt::Object* object) const;
    bool containsObject(const rt::Object* object) const { return indexOfObject(object) != NSNotFound; }
    rt::Ref<NSArray> filteredArrayUsingPredicate(const NSPredicate* predicate) const;

    Storage::const_iterator begin() const { return items_.begin(); }
    Storage::const_iterator end() const { return items_.end(); }
    const Storage& items() const { return items_; }

protected:
    Storage items_;
};

class NSMutableArray : public NSArray {
    RT_OBJECT(NSMutableArray, NSArray)
public:
    NSMutableArray() = default;
    explicit NSMutableArray(Storage items) : NSArray(std::move(items)) {}

    static rt::Ref<NSMutableArray> array();
    static rt::Ref<NSMutableArray> arrayWithArray(const NSArray* other);
    static rt::Ref<NSMutableArray> arrayWithObjects(std::initializer_list<rt::Object*> objects);

    void addObject(rt::Object* object);
    void insertObjectAtIndex(rt::Object* object, NSUInteger index);
    // Removes every element equal to `object`; nothing when there is none.
    void removeObject(const rt::Object* object);
    void removeObjectAtIndex(NSUInteger index);
    void removeLastObject();
    void removeAllObjects();
    void replaceObjectAtIndexWithObject(NSUInteger index, rt::Object* object);
    // Keeps, in order, the elements the predicate accepts. The predicate may look at the array
    // but sees it unchanged until the filter is done.
    void filterUsingPredicate(const NSPredicate* predicate);
};
