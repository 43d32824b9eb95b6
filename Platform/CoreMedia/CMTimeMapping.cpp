/*
 * Moves a time from one range onto another in three steps: subtract the source start, scale the
 * offset by the ratio of the durations, add the target start. The ratio is held as a reduced
 * 128-bit fraction, so the scaling rounds only once a timescale is chosen. Clamping needs only
 * comparisons and the computed end of the range.
 */
#include "Platform/CoreMedia/CMTimeMapping.h"

#include <ostream>

#include "Platform/CoreMedia/CMTimeRational.h"

namespace platform {

using namespace cmtime_detail;

namespace {

// A valid range has a duration of at least zero, so non-empty and numeric means strictly positive,
// which scaleOffset needs to divide and to cast to unsigned.
bool isFiniteNonEmpty(const CMTimeRange& range) {
    return range.isValid() && !range.isEmpty() && range.start.isNumeric() && range.duration.isNumeric();
}

// offset × toDuration ÷ fromDuration, both durations positive and numeric.
CMTime scaleOffset(const CMTime& offset, const CMTime& fromDuration, const CMTime& toDuration) {
    if (CMTimeCompare(fromDuration, toDuration) == 0) return offset;
    UInt128 p = UInt128(toDuration.value) * UInt128(fromDuration.timescale);  // below 2^94
    UInt128 q = UInt128(fromDuration.value) * UInt128(toDuration.timescale);
    const UInt128 g = gcd(p, q);
    p /= g;
    q /= g;
    const UInt128 d = UInt128(offset.timescale) * q;  // below 2^125
    Int128 n;
    if (!__builtin_mul_overflow(Int128(offset.value), Int128(p), &n)) {
        // Exact in lowest terms when the denominator is a valid timescale.
        const UInt128 common = gcd(magnitude(n), d);
        const UInt128 reducedD = d / common;
        n /= Int128(common);
        const auto ts = reducedD <= UInt128(kCMTimeMaxTimescale) ? static_cast<CMTimeScale>(reducedD) : kCMTimeMaxTimescale;
        return timeFromRational(n, reducedD, ts, offset.hasBeenRounded(), offset.epoch);
    }
    // A numerator beyond 128 bits: keep the ratio apart and stay at the offset's timescale.
    return timeFromRational(offset.value, d, offset.timescale, offset.hasBeenRounded(), offset.epoch, p);
}

}  // namespace

std::string CMTimeMapping::description() const {
    std::string text = "{";
    text.append(source.description()).append(" -> ").append(target.description()).append("}");
    return text;
}

CMTimeMapping CMTimeMappingMake(const CMTimeRange& source, const CMTimeRange& target) {
    return CMTimeMapping(source, target);
}

CMTime CMTimeMapTimeFromRangeToRange(const CMTime& time, const CMTimeRange& fromRange, const CMTimeRange& toRange) {
    if (!isFiniteNonEmpty(fromRange) || !isFiniteNonEmpty(toRange)) return kCMTimeInvalid;
    if (time.isPositiveInfinity() || time.isNegativeInfinity() || time.isIndefinite()) return time;
    if (!time.isNumeric()) return kCMTimeInvalid;
    const CMTime offset = CMTimeSubtract(time, fromRange.start);
    // A time in another epoch than the start gives an invalid offset, and an overflow an infinite
    // one; neither can be scaled.
    if (!offset.isNumeric()) return offset;
    return CMTimeAdd(toRange.start, scaleOffset(offset, fromRange.duration, toRange.duration));
}

CMTime CMTimeClampToRange(const CMTime& time, const CMTimeRange& range) {
    if (!range.isValid() || range.isEmpty()) return kCMTimeInvalid;
    // Infinite and indefinite times go on to the comparisons. Against a finite range in epoch 0,
    // +infinity and indefinite clamp to the end and −infinity to the start.
    if (!time.isNumeric() && !time.isPositiveInfinity() && !time.isNegativeInfinity() && !time.isIndefinite()) {
        return kCMTimeInvalid;
    }
    if (CMTimeCompare(time, range.start) < 0) return range.start;
    const CMTime end = range.end();
    if (CMTimeCompare(time, end) > 0) return end;
    return time;
}

void PrintTo(const CMTimeMapping& mapping, std::ostream* os) { *os << mapping.description(); }

std::ostream& operator<<(std::ostream& os, const CMTimeMapping& mapping) { return os << mapping.description(); }

}  // namespace platform
