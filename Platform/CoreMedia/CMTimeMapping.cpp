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

UInt128 unsignedValue(const CMTime& time) { return magnitude(Int128(time.value)); }

// a ÷ b in lowest terms, b > 0.
void reduce(UInt128& a, UInt128& b) {
    const UInt128 common = gcd(a, b);
    if (common > 1) a /= common, b /= common;
}

// toStart + (time − fromStart) × toDuration ÷ fromDuration as one exact fraction. Every step
// stays in lowest terms, so the result's denominator comes out reduced: the offset and the
// ratio fit 128 bits, their product and the sum 256.
WideFraction mapExactly(const CMTime& time, const CMTimeRange& from, const CMTimeRange& to) {
    // The offset a ÷ b, from a common denominator of the two timescales.
    const UInt128 tts = UInt128(time.timescale), fts = UInt128(from.start.timescale);
    const UInt128 common = gcd(tts, fts);
    const Int128 offset = Int128(time.value) * Int128(fts / common) - Int128(from.start.value) * Int128(tts / common);
    const bool offsetNegative = offset < 0;
    UInt128 a = magnitude(offset);  // below 2^95
    UInt128 b = tts / common * fts;  // below 2^62
    reduce(a, b);
    // The ratio c ÷ g of the durations (both positive).
    UInt128 c = unsignedValue(to.duration) * UInt128(from.duration.timescale);  // below 2^94
    UInt128 g = unsignedValue(from.duration) * UInt128(to.duration.timescale);
    reduce(c, g);
    // Their product, cross-reduced so it is in lowest terms too.
    const UInt128 ag = gcd(a, g), cb = gcd(c, b);
    const UInt256 productNumerator = multiply(a / ag, c / cb);
    const UInt256 productDenominator = multiply(b / cb, g / ag);
    // Plus the start s ÷ t: with k = gcd(t, D), N/D + s/t = (N·(t/k) + s·(D/k)) ÷ (t·D/k), and
    // the only factors that sum can share with its denominator are those of k.
    UInt128 s = unsignedValue(to.start), t = UInt128(to.start.timescale);
    reduce(s, t);
    const bool startNegative = to.start.value < 0;
    const uint64_t k = static_cast<uint64_t>(gcd(t, UInt128(remainder(productDenominator, static_cast<uint64_t>(t)))));
    UInt256 dOverK, unused;
    divide(productDenominator, UInt256(k), dOverK, unused);
    const UInt256 first = multiply(productNumerator, static_cast<uint64_t>(t / k));
    const UInt256 second = multiply(dOverK, static_cast<uint64_t>(s));
    WideFraction result;
    if (offsetNegative == startNegative) {
        result.negative = offsetNegative;
        result.numerator = add(first, second);
    } else if (second < first) {
        result.negative = offsetNegative;
        result.numerator = subtract(first, second);
    } else {
        result.negative = startNegative;
        result.numerator = subtract(second, first);
    }
    if (result.numerator.isZero()) result.negative = false;
    result.denominator = multiply(dOverK, static_cast<uint64_t>(t));
    const uint64_t shared = static_cast<uint64_t>(gcd(UInt128(k), UInt128(remainder(result.numerator, k))));
    if (shared > 1) {
        divide(result.numerator, UInt256(shared), result.numerator, unused);
        divide(result.denominator, UInt256(shared), result.denominator, unused);
    }
    return result;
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
    if (time.epoch != fromRange.start.epoch || time.epoch != toRange.start.epoch) return kCMTimeInvalid;
    const bool rounded = time.hasBeenRounded() || fromRange.start.hasBeenRounded() || fromRange.duration.hasBeenRounded() ||
                         toRange.start.hasBeenRounded() || toRange.duration.hasBeenRounded();
    return timeFromFraction(mapExactly(time, fromRange, toRange), toRange.start.timescale, rounded, toRange.start.epoch);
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
