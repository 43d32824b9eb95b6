#pragma once
// Exact helpers behind the media-time arithmetic: a multiply-divide with the platform's
// rounding methods, the rule that halves a timescale until a value fits, unsigned 256-bit
// integers for the few products that outgrow 128 bits, and the closest fraction under the
// value and timescale limits. Used only inside Platform/CoreMedia.
#include <cstdint>

#include "Platform/CoreMedia/CMTime.h"

namespace platform::cmtime_detail {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

inline constexpr UInt128 kInt64Max = static_cast<UInt128>(INT64_MAX);

// Number of significant bits (0 for zero).
int bitLength(UInt128 x);
UInt128 gcd(UInt128 a, UInt128 b);
inline UInt128 magnitude(Int128 n) { return n < 0 ? UInt128(0) - UInt128(n) : UInt128(n); }
inline bool fitsInt64(Int128 n) { return n >= INT64_MIN && n <= INT64_MAX; }

struct Scaled {
    bool fits = false;     // the rounded value fits in ±INT64_MAX
    int64_t value = 0;
    bool inexact = false;  // a non-zero remainder was rounded away
};

// round(n × t ÷ d) by `method` (quickTime is resolved by the caller); 0 < d < 2^127, t > 0.
Scaled scaleRounded(Int128 n, UInt128 d, UInt128 t, CMTimeRoundingMethod method);

// The time n ÷ d seconds at timescale `timescale`, halves away from zero; while the
// value does not fit 64 bits the timescale is halved (integer division); past timescale 1 the
// result is ±infinity. `rounded` sets the rounding flag whatever the remainder.
CMTime timeFromRational(Int128 n, UInt128 d, CMTimeScale timescale, bool rounded, CMTimeEpoch epoch);

// Unsigned 256-bit integers: only the operations exact rational results need.
struct UInt256 {
    UInt128 high = 0;
    UInt128 low = 0;

    constexpr UInt256() = default;
    constexpr UInt256(UInt128 value) : low(value) {}  // NOLINT: widening is always exact
    constexpr UInt256(UInt128 h, UInt128 l) : high(h), low(l) {}

    bool isZero() const { return high == 0 && low == 0; }
    bool fits128() const { return high == 0; }
    friend bool operator==(const UInt256& a, const UInt256& b) { return a.high == b.high && a.low == b.low; }
    friend bool operator<(const UInt256& a, const UInt256& b) { return a.high != b.high ? a.high < b.high : a.low < b.low; }
    friend bool operator<=(const UInt256& a, const UInt256& b) { return !(b < a); }
};

// The full product.
UInt256 multiply(UInt128 a, UInt128 b);
// a × b; the product must fit 256 bits.
UInt256 multiply(const UInt256& a, uint64_t b);
// a + b and a − b (a ≥ b); the sum must fit 256 bits.
UInt256 add(const UInt256& a, const UInt256& b);
UInt256 subtract(const UInt256& a, const UInt256& b);
// Quotient and remainder; d > 0.
void divide(const UInt256& n, const UInt256& d, UInt256& quotient, UInt256& remainder);
// The remainder by a small divisor; d > 0.
uint64_t remainder(const UInt256& n, uint64_t d);

// A signed exact fraction over 256-bit magnitudes, denominator positive.
struct WideFraction {
    bool negative = false;
    UInt256 numerator;
    UInt256 denominator = UInt256(1);
};

// The time numerator ÷ denominator seconds (in lowest terms). Exact when the denominator is a
// valid timescale and the value fits: at the least common multiple of the denominator and
// `preferredTimescale` when that holds it too, else at the denominator. Otherwise rounded half
// away from zero, from the denominator (or kCMTimeMaxTimescale when it is larger) halving the
// timescale while the value does not fit 64 bits; ±infinity past timescale 1.
CMTime timeFromFraction(const WideFraction& fraction, CMTimeScale preferredTimescale, bool rounded, CMTimeEpoch epoch);

// The fraction p ÷ q closest to n ÷ d with p ≤ maxNumerator and 0 < q ≤ maxDenominator (halves
// go to the larger one); none when even n ÷ d rounded to a whole number exceeds maxNumerator.
struct Approximation {
    UInt128 numerator = 0;
    UInt128 denominator = 1;
    bool exact = false;
};
bool closestFraction(UInt128 n, UInt128 d, UInt128 maxNumerator, UInt128 maxDenominator, Approximation& result);

}  // namespace platform::cmtime_detail
