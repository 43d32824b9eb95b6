#pragma once
// Exact 128-bit helpers behind the media-time arithmetic: a multiply-divide with the
// platform's rounding methods, and the rule that halves a timescale until a value fits.
// Used only inside Platform/CoreMedia.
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

// The time n × multiplier ÷ d seconds at timescale `timescale`, halves away from zero; while the
// value does not fit 64 bits the timescale is halved (integer division); past timescale 1 the
// result is ±infinity. `rounded` sets the rounding flag whatever the remainder.
CMTime timeFromRational(Int128 n, UInt128 d, CMTimeScale timescale, bool rounded, CMTimeEpoch epoch,
                        UInt128 multiplier = 1);

}  // namespace platform::cmtime_detail
