#include "Platform/CoreMedia/CMTimeRational.h"

#include <algorithm>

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
    const UInt128 wholeA = a / c;
    const UInt128 partA = a % c;
    UInt128 whole;
    if (__builtin_mul_overflow(wholeA, b, &whole)) return false;
    UInt128 product;
    if (!__builtin_mul_overflow(partA, b, &product)) {
        if (__builtin_add_overflow(whole, product / c, &quotient)) return false;
        remainder = product % c;
        return true;
    }
    // partA × b ÷ c where the product needs more than 128 bits, one bit of b at a time; the
    // running remainder stays below c < 2^127, so doubling it and adding partA (< c) never
    // leaves 128 bits.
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

CMTime timeFromRational(Int128 n, UInt128 d, CMTimeScale timescale, bool rounded, CMTimeEpoch epoch) {
    const int numeratorBits = bitLength(magnitude(n));
    const int denominatorBits = bitLength(d);
    for (CMTimeScale ts = timescale; ts > 0; ts /= 2) {
        // For n ≠ 0, |n| × ts ÷ d > 2^(bits(n) + bits(ts) − 2 − bits(d)): at 2^63 or more it
        // cannot fit, so timescales that are plainly too large are passed over undivided.
        if (numeratorBits > 0 && numeratorBits + bitLength(static_cast<UInt128>(ts)) - denominatorBits >= 65) continue;
        const Scaled s = scaleRounded(n, d, static_cast<UInt128>(ts),
                                      CMTimeRoundingMethod::roundHalfAwayFromZero);
        if (s.fits) {
            const uint32_t flags = kCMTimeFlags_Valid | ((s.inexact || rounded) ? kCMTimeFlags_HasBeenRounded : 0u);
            return CMTime(s.value, ts, flags, epoch);
        }
    }
    return n < 0 ? kCMTimeNegativeInfinity : kCMTimePositiveInfinity;
}

namespace {

constexpr UInt128 kLow64 = ~uint64_t{0};

// The 128 × 64 product as 192 bits: the low 128 and the high 64.
void multiply128By64(UInt128 a, uint64_t b, UInt128& low, uint64_t& high) {
    const UInt128 lowPart = (a & kLow64) * b;
    const UInt128 highPart = (a >> 64) * b + (lowPart >> 64);
    low = (highPart << 64) | (lowPart & kLow64);
    high = static_cast<uint64_t>(highPart >> 64);
}

UInt256 shiftLeftOne(const UInt256& x) { return UInt256((x.high << 1) | (x.low >> 127), x.low << 1); }

int bitLength256(const UInt256& x) { return x.high != 0 ? 128 + bitLength(x.high) : bitLength(x.low); }

bool bitAt(const UInt256& x, int bit) { return bit >= 128 ? ((x.high >> (bit - 128)) & 1) != 0 : ((x.low >> bit) & 1) != 0; }

}  // namespace

UInt256 multiply(UInt128 a, UInt128 b) {
    UInt128 lowA;
    uint64_t highA;
    multiply128By64(a, static_cast<uint64_t>(b), lowA, highA);  // a × low half of b
    UInt128 lowB;
    uint64_t highB;
    multiply128By64(a, static_cast<uint64_t>(b >> 64), lowB, highB);  // a × high half of b
    // a × b = (highA:lowA) + (highB:lowB) << 64
    UInt256 result(UInt128(highA), lowA);
    return add(result, UInt256((UInt128(highB) << 64) | (lowB >> 64), lowB << 64));
}

UInt256 multiply(const UInt256& a, uint64_t b) {
    UInt128 low;
    uint64_t carry;
    multiply128By64(a.low, b, low, carry);
    return UInt256(a.high * b + carry, low);
}

UInt256 add(const UInt256& a, const UInt256& b) {
    const UInt128 low = a.low + b.low;
    return UInt256(a.high + b.high + (low < a.low ? 1 : 0), low);
}

UInt256 subtract(const UInt256& a, const UInt256& b) {
    const UInt128 low = a.low - b.low;
    return UInt256(a.high - b.high - (a.low < b.low ? 1 : 0), low);
}

void divide(const UInt256& n, const UInt256& d, UInt256& quotient, UInt256& remainder) {
    if (n.fits128() && d.fits128()) {
        quotient = UInt256(n.low / d.low);
        remainder = UInt256(n.low % d.low);
        return;
    }
    quotient = UInt256();
    remainder = UInt256();
    for (int bit = bitLength256(n) - 1; bit >= 0; --bit) {
        remainder = shiftLeftOne(remainder);
        if (bitAt(n, bit)) remainder.low |= 1;
        quotient = shiftLeftOne(quotient);
        if (d <= remainder) {
            remainder = subtract(remainder, d);
            quotient.low |= 1;
        }
    }
}

uint64_t remainder(const UInt256& n, uint64_t d) {
    // Horner over the four 64-bit words, most significant first.
    const uint64_t words[4] = {static_cast<uint64_t>(n.high >> 64), static_cast<uint64_t>(n.high),
                               static_cast<uint64_t>(n.low >> 64), static_cast<uint64_t>(n.low)};
    UInt128 rest = 0;
    for (uint64_t word : words) rest = ((rest << 64) | word) % d;
    return static_cast<uint64_t>(rest);
}

CMTime timeFromFraction(const WideFraction& fraction, CMTimeScale preferredTimescale, bool rounded, CMTimeEpoch epoch) {
    const UInt256& n = fraction.numerator;
    const UInt256& d = fraction.denominator;
    const uint32_t roundedFlag = rounded ? kCMTimeFlags_HasBeenRounded : 0u;
    auto signedValue = [&](UInt128 magnitude) {
        return fraction.negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    };
    const bool denominatorIsATimescale = d.fits128() && d.low <= UInt128(kCMTimeMaxTimescale);
    if (denominatorIsATimescale && n.fits128() && n.low <= kInt64Max) {
        const UInt128 own = d.low;
        if (preferredTimescale > 0) {
            const UInt128 lcm = own / gcd(own, UInt128(preferredTimescale)) * UInt128(preferredTimescale);
            if (lcm <= UInt128(kCMTimeMaxTimescale) && n.low * (lcm / own) <= kInt64Max) {
                return CMTime(signedValue(n.low * (lcm / own)), static_cast<CMTimeScale>(lcm),
                              kCMTimeFlags_Valid | roundedFlag, epoch);
            }
        }
        return CMTime(signedValue(n.low), static_cast<CMTimeScale>(own), kCMTimeFlags_Valid | roundedFlag, epoch);
    }
    const CMTimeScale start = denominatorIsATimescale ? static_cast<CMTimeScale>(d.low) : kCMTimeMaxTimescale;
    for (CMTimeScale ts = start; ts > 0; ts /= 2) {
        UInt256 quotient, rest;
        divide(multiply(n, static_cast<uint64_t>(ts)), d, quotient, rest);
        // Halves away from zero: up when the remainder is at least half the divisor.
        if (!rest.isZero() && subtract(d, rest) <= rest) quotient = add(quotient, UInt256(1));
        if (quotient.fits128() && quotient.low <= kInt64Max) {
            const uint32_t flags = kCMTimeFlags_Valid | ((rounded || !rest.isZero()) ? kCMTimeFlags_HasBeenRounded : 0u);
            return CMTime(signedValue(quotient.low), ts, flags, epoch);
        }
    }
    return fraction.negative ? kCMTimeNegativeInfinity : kCMTimePositiveInfinity;
}

bool closestFraction(UInt128 n, UInt128 d, UInt128 maxNumerator, UInt128 maxDenominator, Approximation& result) {
    // n ÷ d rounded half away from zero must fit.
    const UInt128 whole = n / d;
    const UInt128 part = n % d;
    if (whole > maxNumerator || (whole == maxNumerator && part != 0 && part >= d - part)) return false;

    // Down the Stern–Brocot tree by whole continued-fraction terms. With p0/q0 and p1/q1 the
    // last two convergents, x = (p1·x' + p0) ÷ (q1·x' + q0) for the complete quotient x' = num ÷ den.
    UInt128 p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    UInt128 num = n, den = d;
    for (;;) {
        const UInt128 term = num / den;
        const UInt128 rest = num % den;
        UInt128 t = term;
        if (q1 != 0) t = std::min(t, (maxDenominator - q0) / q1);
        if (p1 != 0) t = std::min(t, (maxNumerator - p0) / p1);
        if (t < term) {
            // The limits cut this term: x lies between the convergent p1/q1 and the
            // intermediate fraction (p0 + t·p1)/(q0 + t·q1), nothing in between is allowed.
            // The intermediate one is closer when x' < 2t + q0/q1.
            const UInt128 pm = p0 + t * p1, qm = q0 + t * q1;
            const UInt256 left = multiply(q1, num);
            const UInt256 right = multiply(2 * t * q1 + q0, den);
            bool intermediate = left < right;
            if (left == right) intermediate = multiply(p1, qm) < multiply(pm, q1);  // a half: the larger
            result.numerator = intermediate ? pm : p1;
            result.denominator = intermediate ? qm : q1;
            result.exact = false;
            return true;
        }
        const UInt128 p2 = t * p1 + p0, q2 = t * q1 + q0;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        if (rest == 0) {
            result.numerator = p1;
            result.denominator = q1;
            result.exact = true;
            return true;
        }
        num = den;
        den = rest;
    }
}

}  // namespace platform::cmtime_detail
