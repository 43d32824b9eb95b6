/*
 * Does arithmetic, comparison, rescaling and printing for rational media times without going
 * through floating point for the results. An operation first sorts its operands with kindOf and
 * settles the special values, so the numeric code after that can rely on a positive timescale.
 * Finite values are then worked out exactly in 128-bit integers and brought back to a 64-bit value
 * and 32-bit timescale in one last step, which sets the rounding flag if precision was lost. The
 * functions share no mutable state, so calls can come in any order.
 */
#include "Platform/CoreMedia/CMTime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>

#include "Platform/CoreMedia/CMTimeRational.h"

namespace platform {

using namespace cmtime_detail;

namespace {

// In the order CMTimeCompare uses.
enum class Kind { negativeInfinity, numeric, indefinite, positiveInfinity, invalid };

// The special values are tested before the timescale because their constants carry timescale 0;
// with the checks swapped, both infinities and indefinite would read as invalid.
Kind kindOf(const CMTime& t) {
    if (t.isInvalid()) return Kind::invalid;
    if (t.isPositiveInfinity()) return Kind::positiveInfinity;
    if (t.isNegativeInfinity()) return Kind::negativeInfinity;
    if (t.isIndefinite()) return Kind::indefinite;
    if (t.timescale <= 0) return Kind::invalid;
    return Kind::numeric;
}

int infinitySign(Kind k) {
    return k == Kind::positiveInfinity ? 1 : k == Kind::negativeInfinity ? -1 : 0;
}

// The constants have epoch 0 and no rounding flag, so a result that becomes infinite drops both
// from its operands.
CMTime infinity(bool positive) { return positive ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity; }

uint32_t numericFlags(bool rounded) { return kCMTimeFlags_Valid | (rounded ? kCMTimeFlags_HasBeenRounded : 0u); }

// Number of zero bits below the lowest set one; x ≠ 0.
int trailingZeros(UInt128 x) {
    const auto low = static_cast<uint64_t>(x);
    return low != 0 ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<uint64_t>(x >> 64));
}

// A double as an exact integer mantissa and a power of two: x = mantissa × 2^exponent.
void decompose(double x, int64_t& mantissa, int& exponent) {
    int e = 0;
    const double fraction = std::frexp(x, &e);
    mantissa = static_cast<int64_t>(std::ldexp(fraction, 53));
    exponent = e - 53;
}

CMTime addOrSubtract(const CMTime& a, const CMTime& b, bool subtract) {
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    if (ka == Kind::invalid || kb == Kind::invalid) return kCMTimeInvalid;
    const int ia = infinitySign(ka);
    // Flipping b's sign turns subtraction into addition for infinities: +inf − +inf gives signs 1
    // and -1, which disagree and yield invalid, while +inf − −inf gives +inf.
    const int ib = infinitySign(kb) * (subtract ? -1 : 1);
    if (ia != 0 && ib != 0) return ia == ib ? infinity(ia > 0) : kCMTimeInvalid;
    if (ia != 0) return infinity(ia > 0);
    if (ib != 0) return infinity(ib > 0);
    if (ka == Kind::indefinite || kb == Kind::indefinite) return kCMTimeIndefinite;
    // Epochs are compared after the special values, so an infinite or indefinite operand decides
    // the result whatever its epoch.
    if (a.epoch != b.epoch) return kCMTimeInvalid;

    const bool rounded = a.hasBeenRounded() || b.hasBeenRounded();
    const Int128 sign = subtract ? -1 : 1;
    if (a.timescale == b.timescale) {
        // Widening before the sum keeps two large 64-bit values from overflowing; a sum that fits
        // keeps the shared timescale as it is.
        const Int128 n = Int128(a.value) + sign * Int128(b.value);
        if (fitsInt64(n)) return CMTime(static_cast<int64_t>(n), a.timescale, numericFlags(rounded), a.epoch);
        return timeFromRational(n, UInt128(a.timescale), a.timescale, rounded, a.epoch);
    }
    // Both values over the least common multiple of the timescales: exact, at most 2^95.
    const auto g = static_cast<int64_t>(gcd(UInt128(a.timescale), UInt128(b.timescale)));
    // Each factor lifts one value to the common timescale. For 1/600 + 1/1000, g is 200, the
    // factors are 5 and 3, the common timescale is 3000 and the sum is 8/3000.
    const int64_t factorA = b.timescale / g;
    const int64_t factorB = a.timescale / g;
    const int64_t lcm = int64_t(a.timescale) * factorA;
    const Int128 n = Int128(a.value) * factorA + sign * Int128(b.value) * factorB;
    if (lcm <= kCMTimeMaxTimescale) {
        if (fitsInt64(n)) return CMTime(static_cast<int64_t>(n), static_cast<CMTimeScale>(lcm), numericFlags(rounded), a.epoch);
        return timeFromRational(n, UInt128(lcm), static_cast<CMTimeScale>(lcm), rounded, a.epoch);
    }
    // The common timescale does not fit 32 bits here, so the exact fraction is handed over with
    // the largest timescale as the target.
    return timeFromRational(n, UInt128(lcm), kCMTimeMaxTimescale, rounded, a.epoch);
}

void appendSeconds(std::string& out, double seconds) {
    char buffer[64];
    // to_chars writes the shortest text that reads back as the same double, ignores the locale and
    // adds no terminator, hence the append up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    out.append(buffer, result.ptr);
}

}  // namespace

double CMTime::seconds() const {
    switch (kindOf(*this)) {
        case Kind::numeric: return static_cast<double>(value) / static_cast<double>(timescale);
        case Kind::positiveInfinity: return std::numeric_limits<double>::infinity();
        case Kind::negativeInfinity: return -std::numeric_limits<double>::infinity();
        case Kind::indefinite:
        case Kind::invalid: break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

std::string CMTime::description() const {
    switch (kindOf(*this)) {
        case Kind::invalid: return "invalid";
        case Kind::positiveInfinity: return "+infinity";
        case Kind::negativeInfinity: return "-infinity";
        case Kind::indefinite: return "indefinite";
        case Kind::numeric: break;
    }
    std::string out = std::to_string(value) + "/" + std::to_string(timescale) + " (";
    appendSeconds(out, seconds());
    out += " s";
    if (hasBeenRounded()) out += ", rounded";
    out += ")";
    if (epoch != 0) out += " epoch " + std::to_string(epoch);
    return out;
}

CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale) {
    if (timescale <= 0) return kCMTimeInvalid;
    return CMTime(value, timescale);
}

CMTime CMTimeMakeWithSeconds(double seconds, CMTimeScale preferredTimescale) {
    if (preferredTimescale <= 0 || std::isnan(seconds)) return kCMTimeInvalid;
    if (std::isinf(seconds)) return infinity(seconds > 0);
    if (seconds == 0) return CMTime(0, preferredTimescale);

    int64_t mantissa = 0;
    int exponent = 0;
    decompose(seconds, mantissa, exponent);
    Int128 n = mantissa;
    UInt128 d = 1;
    if (exponent >= 0) {
        // At least 2^63 even at timescale 1.
        if (bitLength(magnitude(n)) + exponent > 63) return infinity(seconds > 0);
        n *= Int128(1) << exponent;
    } else if (exponent > -127) {
        d = UInt128(1) << -exponent;
    } else {
        // Below 2^-74 s: zero at every timescale.
        return CMTime(0, preferredTimescale, numericFlags(true));
    }
    // Each pass rounds afresh from the exact n / d, so errors do not build up. For 1e18 s at 600
    // the timescale goes 300, 150, 75, 37, 18, 9, and the value first fits at 9, as 9e18/9.
    for (CMTimeScale ts = preferredTimescale; ts > 0; ts /= 2) {
        const Scaled s = scaleRounded(n, d, UInt128(ts), CMTimeRoundingMethod::roundHalfAwayFromZero);
        if (!s.fits) continue;
        // The flag asks whether the double survives the round trip, not whether the product was
        // whole: 0.1 s at 600 gives 60/600 unflagged, while 0.001 s gives 1/600 flagged.
        const bool rounded = static_cast<double>(s.value) / static_cast<double>(ts) != seconds;
        return CMTime(s.value, ts, numericFlags(rounded));
    }
    return infinity(seconds > 0);
}

double CMTimeGetSeconds(const CMTime& time) { return time.seconds(); }

int CMTimeCompare(const CMTime& a, const CMTime& b) {
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    // This relies on the declaration order of Kind; moving an enumerator changes how times sort.
    // Two specials of the same kind compare equal.
    if (ka != kb) return ka < kb ? -1 : 1;
    if (ka != Kind::numeric) return 0;
    // A later epoch ranks higher whatever the values are.
    if (a.epoch != b.epoch) return a.epoch < b.epoch ? -1 : 1;
    if (a.timescale == b.timescale) return a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
    // Positive timescales keep the direction of the inequality, and the products stay within 2^94.
    // 1/2 against 2/4 compares 4 with 4, so they are equal here though CMTimeIdentical tells them
    // apart.
    const Int128 left = Int128(a.value) * b.timescale;
    const Int128 right = Int128(b.value) * a.timescale;
    return left < right ? -1 : left > right ? 1 : 0;
}

bool CMTimeIdentical(const CMTime& a, const CMTime& b) {
    return a.value == b.value && a.timescale == b.timescale && a.flags == b.flags && a.epoch == b.epoch;
}

CMTime CMTimeAdd(const CMTime& a, const CMTime& b) { return addOrSubtract(a, b, false); }

CMTime CMTimeSubtract(const CMTime& a, const CMTime& b) { return addOrSubtract(a, b, true); }

CMTime CMTimeMultiply(const CMTime& time, int64_t multiplier) {
    switch (kindOf(time)) {
        case Kind::invalid: return kCMTimeInvalid;
        case Kind::indefinite: return kCMTimeIndefinite;
        case Kind::positiveInfinity:
        case Kind::negativeInfinity:
            if (multiplier == 0) return kCMTimeInvalid;
            // Equal signs give +infinity and unequal ones −infinity, so −inf times -2 compares
            // false with false and comes out positive.
            return infinity((infinitySign(kindOf(time)) > 0) == (multiplier > 0));
        case Kind::numeric: break;
    }
    const Int128 n = Int128(time.value) * multiplier;
    if (fitsInt64(n)) return CMTime(static_cast<int64_t>(n), time.timescale, numericFlags(time.hasBeenRounded()), time.epoch);
    return timeFromRational(n, UInt128(time.timescale), time.timescale, time.hasBeenRounded(), time.epoch);
}

CMTime CMTimeMultiplyByFloat64(const CMTime& time, double multiplier) {
    const Kind kind = kindOf(time);
    if (kind == Kind::invalid || std::isnan(multiplier)) return kCMTimeInvalid;
    if (kind == Kind::indefinite) return kCMTimeIndefinite;
    if (kind != Kind::numeric) {
        if (multiplier == 0) return kCMTimeInvalid;
        return infinity((infinitySign(kind) > 0) == (multiplier > 0));
    }
    if (std::isinf(multiplier)) {
        if (time.value == 0) return kCMTimeInvalid;
        return infinity((time.value > 0) == (multiplier > 0));
    }
    // Returning here for zero also guarantees a nonzero numerator below, which trailingZeros
    // requires.
    if (multiplier == 0 || time.value == 0) return CMTime(0, time.timescale, numericFlags(time.hasBeenRounded()), time.epoch);

    // The exact product |value| × mantissa × 2^exponent ÷ timescale, with the powers of two
    // the numerator holds cancelled first.
    int64_t mantissa = 0;
    int exponent = 0;
    decompose(multiplier, mantissa, exponent);
    const bool negative = (time.value < 0) != (mantissa < 0);
    UInt128 n = magnitude(Int128(time.value)) * magnitude(Int128(mantissa));  // below 2^116
    UInt128 d = UInt128(time.timescale);
    bool rounded = time.hasBeenRounded();
    if (exponent < 0) {
        // Cancelling first keeps the divisor small. For 100/600 × 0.5, n is 100 × 2^52 and the
        // exponent -53; all 53 twos cancel, leaving 50 over 600.
        const int cancelled = std::min(-exponent, trailingZeros(n));
        n >>= cancelled;
        exponent += cancelled;
    }
    if (exponent >= 0) {
        // At least 2^127 ÷ 2^31 even at timescale 1.
        if (bitLength(n) + exponent > 127) return infinity(!negative);
        n <<= exponent;
    } else if (bitLength(d) - exponent <= 127) {
        d <<= -exponent;
    } else {
        // The divisor would leave 128 bits: drop low bits of both instead. The product is
        // below 2^-11 and inexact here (its denominator holds 2^96); a sticky bit keeps it from
        // reading as a fraction it is not. What is dropped is below 2^-127 s, so it can only
        // tip the choice between two answers whose errors differ by less than that.
        const int drop = bitLength(d) - exponent - 127;
        // Shifting a 128-bit integer by 128 or more is undefined, so that case is handled apart.
        const UInt128 kept = drop >= 128 ? 0 : n >> drop;
        const bool lost = drop >= 128 || (kept << drop) != n;
        n = lost ? (kept | 1) : kept;
        rounded = rounded || lost;
        d <<= 127 - bitLength(d);
    }

    // The closest time over every timescale; the time's own timescale where it is as close.
    Approximation closest;
    if (!closestFraction(n, d, kInt64Max, UInt128(kCMTimeMaxTimescale), closest)) return infinity(!negative);
    UInt128 value = closest.numerator;
    UInt128 timescale = closest.denominator;
    const UInt128 own = UInt128(time.timescale);
    // Goes back to the time's own timescale when that loses nothing: a closest answer of 1/12 for
    // a time at 600 becomes 50/600. The 64-bit limit is checked because the larger timescale needs
    // a larger value.
    if (own % timescale == 0 && value * (own / timescale) <= kInt64Max) {
        value *= own / timescale;
        timescale = own;
    }
    const auto signedValue = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    return CMTime(signedValue, static_cast<CMTimeScale>(timescale), numericFlags(rounded || !closest.exact), time.epoch);
}

CMTime CMTimeConvertScale(const CMTime& time, CMTimeScale newTimescale, CMTimeRoundingMethod method) {
    if (newTimescale <= 0) return kCMTimeInvalid;
    const Kind kind = kindOf(time);
    if (kind == Kind::invalid) return kCMTimeInvalid;
    // An unchanged timescale returns the time with its flags intact, and also means the quickTime
    // choice below sees two different timescales.
    if (kind != Kind::numeric || newTimescale == time.timescale) return time;
    const bool quickTime = method == CMTimeRoundingMethod::quickTime;
    if (quickTime) {
        method = newTimescale < time.timescale ? CMTimeRoundingMethod::roundTowardZero
                                               : CMTimeRoundingMethod::roundAwayFromZero;
    }
    Scaled s = scaleRounded(time.value, UInt128(time.timescale), UInt128(newTimescale), method);
    if (!s.fits) return infinity(time.value > 0);
    // Truncation may have taken a small negative time to zero: -1/600 at timescale 30 is -0.05,
    // which becomes -1/30 and is flagged, whereas 1/600 becomes 0/30.
    if (quickTime && time.value < 0 && s.value == 0) {
        s.value = -1;
        s.inexact = true;
    }
    return CMTime(s.value, newTimescale, numericFlags(s.inexact || time.hasBeenRounded()), time.epoch);
}

// Comparing b against a with a strict test returns a on ties. Since invalid ranks highest, the
// minimum of an invalid and a valid time is the valid one, and the maximum is the invalid one.
CMTime CMTimeMinimum(const CMTime& a, const CMTime& b) { return CMTimeCompare(b, a) < 0 ? b : a; }

CMTime CMTimeMaximum(const CMTime& a, const CMTime& b) { return CMTimeCompare(b, a) > 0 ? b : a; }

CMTime CMTimeAbsoluteValue(const CMTime& time) {
    const Kind kind = kindOf(time);
    if (kind == Kind::negativeInfinity) return kCMTimePositiveInfinity;
    if (kind == Kind::invalid) return kCMTimeInvalid;
    if (kind != Kind::numeric || time.value >= 0) return time;
    // Negated in 128 bits because the lowest 64-bit value has no positive counterpart; that one
    // value takes the timeFromRational path, and the others keep their flags and timescale.
    const Int128 n = -Int128(time.value);
    if (fitsInt64(n)) return CMTime(static_cast<int64_t>(n), time.timescale, time.flags, time.epoch);
    return timeFromRational(n, UInt128(time.timescale), time.timescale, time.hasBeenRounded(), time.epoch);
}

void PrintTo(const CMTime& time, std::ostream* os) { *os << time.description(); }

std::ostream& operator<<(std::ostream& os, const CMTime& time) { return os << time.description(); }

}  // namespace platform
