/*
 * Scales 128-bit fractions to a timescale by exact integer division. mulDiv yields quotient and
 * remainder, scaleRounded turns them into a signed 64-bit value by the chosen rounding method, and
 * timeFromRational repeats that at ever smaller timescales until the value fits. Divisors must be
 * above zero and below 2^127.
 */
#include "Platform/CoreMedia/CMTimeRational.h"

namespace platform::cmtime_detail {

int bitLength(UInt128 x) {
    const auto high = static_cast<uint64_t>(x >> 64);
    // __builtin_clzll is undefined for 0, so each half is tested before it is counted; 0 has
    // length 0 and 5 has length 3.
    if (high != 0) return 128 - __builtin_clzll(high);
    const auto low = static_cast<uint64_t>(x);
    return low != 0 ? 64 - __builtin_clzll(low) : 0;
}

UInt128 gcd(UInt128 a, UInt128 b) {
    while (b != 0) {
        const UInt128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

namespace {

// floor(a × b ÷ c) and its remainder, exactly; 0 < c < 2^127. False when the quotient does not
// fit 128 bits.
bool mulDiv(UInt128 a, UInt128 b, UInt128 c, UInt128& quotient, UInt128& remainder) {
    // Splitting off whole multiples of c leaves partA below c. For 7 × 5 ÷ 3, wholeA × b is 10 and
    // the loop divides 1 × 5 into 1 remainder 2, giving 11 remainder 2.
    const UInt128 wholeA = a / c;
    const UInt128 partA = a % c;
    UInt128 whole;
    if (__builtin_mul_overflow(wholeA, b, &whole)) return false;
    // partA × b ÷ c, one bit of b at a time; the running remainder stays below c < 2^127, so
    // doubling it and adding partA (< c) never leaves 128 bits.
    UInt128 q = 0;
    UInt128 r = 0;
    for (int bit = bitLength(b) - 1; bit >= 0; --bit) {
        q <<= 1;
        r <<= 1;
        if (r >= c) {
            r -= c;
            ++q;
        }
        if (((b >> bit) & 1) != 0) {
            r += partA;
            if (r >= c) {
                r -= c;
                ++q;
            }
        }
    }
    if (__builtin_add_overflow(whole, q, &quotient)) return false;
    remainder = r;
    return true;
}

}  // namespace

Scaled scaleRounded(Int128 n, UInt128 d, UInt128 t, CMTimeRoundingMethod method) {
    const bool negative = n < 0;
    UInt128 q;
    UInt128 r;
    if (!mulDiv(magnitude(n), t, d, q, r)) return {false, 0, true};
    bool up = false;
    switch (method) {
        // r >= d - r is 2r >= d without the doubling. The work is on the magnitude, so −5/2 has q
        // = 2, r = 1 and becomes −3.
        case CMTimeRoundingMethod::roundHalfAwayFromZero: up = r != 0 && r >= d - r; break;
        case CMTimeRoundingMethod::roundTowardZero: up = false; break;
        case CMTimeRoundingMethod::roundAwayFromZero:
        case CMTimeRoundingMethod::quickTime: up = r != 0; break;
        case CMTimeRoundingMethod::roundTowardPositiveInfinity: up = r != 0 && !negative; break;
        case CMTimeRoundingMethod::roundTowardNegativeInfinity: up = r != 0 && negative; break;
    }
    if (up) ++q;
    if (q > kInt64Max) return {false, 0, true};
    const auto value = static_cast<int64_t>(q);
    return {true, negative ? -value : value, r != 0};
}

CMTime timeFromRational(Int128 n, UInt128 d, CMTimeScale timescale, bool rounded, CMTimeEpoch epoch,
                        UInt128 multiplier) {
    // Each pass divides the original fraction again, so rounding errors do not add up. Odd
    // timescales are truncated when halved: 5, 2, 1.
    for (CMTimeScale ts = timescale; ts > 0; ts /= 2) {
        const Scaled s = scaleRounded(n, d, multiplier * static_cast<UInt128>(ts),
                                      CMTimeRoundingMethod::roundHalfAwayFromZero);
        if (s.fits) {
            const uint32_t flags = kCMTimeFlags_Valid | ((s.inexact || rounded) ? kCMTimeFlags_HasBeenRounded : 0u);
            return CMTime(s.value, ts, flags, epoch);
        }
    }
    return n < 0 ? kCMTimeNegativeInfinity : kCMTimePositiveInfinity;
}

}  // namespace platform::cmtime_detail
