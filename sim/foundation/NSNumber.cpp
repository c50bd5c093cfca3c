/*
 * Boxes a boolean, integer or double together with a kind tag. Booleans and integers fill both
 * integer_ and real_, while the real factory sets only real_. Readers branch on the kind: they
 * convert reals to integers with clamping and integers to doubles directly.
 */
#include "foundation/NSNumber.h"

#include <cmath>
#include <limits>

rt::Ref<NSNumber> NSNumber::numberWithBool(BOOL value) {
    auto n = rt::make<NSNumber>();
    n->kind_ = Kind::Boolean;
    n->integer_ = value ? 1 : 0;
    n->real_ = static_cast<double>(n->integer_);
    return n;
}

rt::Ref<NSNumber> NSNumber::numberWithInt(int value) { return numberWithLongLong(value); }

rt::Ref<NSNumber> NSNumber::numberWithLongLong(long long value) {
    auto n = rt::make<NSNumber>();
    n->kind_ = Kind::Integer;
    n->integer_ = value;
    n->real_ = static_cast<double>(value);
    return n;
}

rt::Ref<NSNumber> NSNumber::numberWithDouble(double value) {
    auto n = rt::make<NSNumber>();
    n->kind_ = Kind::Real;
    n->real_ = value;
    return n;
}

BOOL NSNumber::boolValue() const {
    if (kind_ == Kind::Real) return real_ != 0 ? YES : NO;  // NaN is non-zero
    return integer_ != 0 ? YES : NO;
}

long long NSNumber::longLongValue() const {
    // Booleans and integers return the stored value unchanged.
    if (kind_ != Kind::Real) return integer_;
    // Out-of-range and NaN conversions are undefined in C++; clamp instead.
    if (std::isnan(real_)) return 0;
    // 9.2233720368547758e18 is 2^63, the first double past the long long range. So 1e19 gives the
    // maximum, -1e19 gives the minimum, and 3.9 truncates to 3.
    if (real_ >= 9.2233720368547758e18) return std::numeric_limits<long long>::max();
    if (real_ <= -9.2233720368547758e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(real_);
}

int NSNumber::intValue() const {
    long long v = longLongValue();
    // Saturates rather than wraps, so 5000000000 gives INT_MAX.
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double NSNumber::doubleValue() const { return kind_ == Kind::Real ? real_ : static_cast<double>(integer_); }

bool NSNumber::isEqualToNumber(const NSNumber* other) const {
    if (!other) return false;
    // Two non-reals compare exactly as integers, which keeps precision above 2^53 and makes
    // boolean YES equal integer 1. If either side is a real, the comparison uses doubles, so NaN
    // never compares equal.
    if (kind_ != Kind::Real && other->kind_ != Kind::Real) return integer_ == other->integer_;
    return doubleValue() == other->doubleValue();
}
