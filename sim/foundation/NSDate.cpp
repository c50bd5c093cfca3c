/*
 * Builds dates stored as seconds since the reference date, converting from Unix-epoch seconds by
 * subtracting the fixed offset between the two epochs.
 */
#include "foundation/NSDate.h"

#include <chrono>

rt::Ref<NSDate> NSDate::date() {
    using namespace std::chrono;
    double sinceEpoch = duration<double>(system_clock::now().time_since_epoch()).count();
    return dateWithTimeIntervalSince1970(sinceEpoch);
}

rt::Ref<NSDate> NSDate::dateWithTimeIntervalSinceReferenceDate(double seconds) {
    return rt::make<NSDate>(seconds);
}

rt::Ref<NSDate> NSDate::dateWithTimeIntervalSince1970(double seconds) {
    return rt::make<NSDate>(seconds - 978307200.0);
}
