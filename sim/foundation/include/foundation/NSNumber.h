#pragma once
// A boxed number that remembers whether it was made from a boolean, an integer or a real, so a
// property list written back keeps the kinds it was read with.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

#include <cstdint>

class NSNumber : public rt::Object {
    RT_OBJECT(NSNumber, rt::Object)
public:
    enum class Kind { Boolean, Integer, Real };

    NSNumber() = default;

    static rt::Ref<NSNumber> numberWithBool(BOOL value);
    static rt::Ref<NSNumber> numberWithInt(int value);
    static rt::Ref<NSNumber> numberWithLongLong(long long value);
    static rt::Ref<NSNumber> numberWithDouble(double value);

    Kind kind() const { return kind_; }
    bool isBoolean() const { return kind_ == Kind::Boolean; }

    // Non-zero reads as YES, whatever the kind.
    BOOL boolValue() const;
    // Reals are truncated toward zero and clamped to the int range.
    int intValue() const;
    long long longLongValue() const;
    double doubleValue() const;

    // Same numeric value; a boolean equals 0 or 1.
    bool isEqualToNumber(const NSNumber* other) const;

private:
    Kind kind_ = Kind::Integer;
    int64_t integer_ = 0;
    double real_ = 0;
};
