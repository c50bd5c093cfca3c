#pragma once
// An instant, as seconds since the platform's reference date (2001-01-01 00:00:00 UTC).

#include "runtime/Runtime.h"

class NSDate : public rt::Object {
    RT_OBJECT(NSDate, rt::Object)
public:
    NSDate() = default;
    explicit NSDate(double sinceReferenceDate) : seconds_(sinceReferenceDate) {}

    // The host's wall clock: dates are what a clock on the wall shows, not the virtual run loop.
    static rt::Ref<NSDate> date();
    static rt::Ref<NSDate> dateWithTimeIntervalSinceReferenceDate(double seconds);
    static rt::Ref<NSDate> dateWithTimeIntervalSince1970(double seconds);

    double timeIntervalSinceReferenceDate() const { return seconds_; }
    double timeIntervalSince1970() const { return seconds_ + 978307200.0; }

private:
    double seconds_ = 0;
};
