#pragma once
// Rational media time: a 64-bit count over a 32-bit timescale, with the platform's special
// values (invalid, ±infinity, indefinite), exact comparison across timescales and the
// platform's rounding rules for arithmetic.
//
// Rules later code relies on:
// - The default time is zero (0/1, valid), never invalid.
// - Order: −infinity < every finite time < indefinite < +infinity < invalid; invalid == invalid.
//   Finite times compare exactly (128-bit cross products); the rounding flag is ignored.
//   This is a strict weak order, fit for sorting. An invalid time therefore acts as "no bound".
// - Arithmetic keeps a shared timescale exactly; mixed timescales use their least common
//   multiple, capped at kCMTimeMaxTimescale with halves rounded away from zero. A value that
//   does not fit 64 bits halves the timescale (integer division) and rounds again, down to
//   timescale 1; beyond that the result is ±infinity. An operand's rounding flag carries over.
// - A time whose valid flag is set but whose timescale is not positive (only built by hand)
//   is treated as invalid by every operation.
#include <cstdint>
#include <iosfwd>
#include <string>

namespace platform {

using CMTimeValue = int64_t;
using CMTimeScale = int32_t;
using CMTimeEpoch = int64_t;

enum CMTimeFlags : uint32_t {
    kCMTimeFlags_Valid = 1u << 0,
    kCMTimeFlags_HasBeenRounded = 1u << 1,
    kCMTimeFlags_PositiveInfinity = 1u << 2,
    kCMTimeFlags_NegativeInfinity = 1u << 3,
    kCMTimeFlags_Indefinite = 1u << 4,
};

inline constexpr CMTimeScale kCMTimeMaxTimescale = 0x7fffffff;

enum class CMTimeRoundingMethod {
    roundHalfAwayFromZero,
    roundTowardZero,
    roundAwayFromZero,
    // Toward zero when going to a smaller timescale, away from zero when going to a larger
    // one; a negative time never rounds to zero (it becomes −1 of the new timescale).
    quickTime,
    roundTowardPositiveInfinity,
    roundTowardNegativeInfinity,
};
inline constexpr CMTimeRoundingMethod kCMTimeRoundingMethod_Default = CMTimeRoundingMethod::roundHalfAwayFromZero;

struct CMTime {
    CMTimeValue value = 0;
    CMTimeScale timescale = 1;
    uint32_t flags = kCMTimeFlags_Valid;
    CMTimeEpoch epoch = 0;

    // The default time is zero (0/1, valid), not invalid.
    constexpr CMTime() = default;
    constexpr CMTime(CMTimeValue v, CMTimeScale ts, uint32_t f = kCMTimeFlags_Valid, CMTimeEpoch e = 0)
        : value(v), timescale(ts), flags(f), epoch(e) {}

    constexpr bool isValid() const { return (flags & kCMTimeFlags_Valid) != 0; }
    constexpr bool isInvalid() const { return !isValid(); }
    constexpr bool isPositiveInfinity() const { return isValid() && (flags & kCMTimeFlags_PositiveInfinity) != 0; }
    constexpr bool isNegativeInfinity() const {
        return isValid() && !isPositiveInfinity() && (flags & kCMTimeFlags_NegativeInfinity) != 0;
    }
    constexpr bool isIndefinite() const {
        return isValid() && !isPositiveInfinity() && !isNegativeInfinity() && (flags & kCMTimeFlags_Indefinite) != 0;
    }
    // Valid, neither infinite nor indefinite, with a positive timescale.
    constexpr bool isNumeric() const {
        return isValid() &&
               (flags & (kCMTimeFlags_PositiveInfinity | kCMTimeFlags_NegativeInfinity | kCMTimeFlags_Indefinite)) == 0 &&
               timescale > 0;
    }
    constexpr bool hasBeenRounded() const { return (flags & kCMTimeFlags_HasBeenRounded) != 0; }

    // value ÷ timescale; NaN for invalid and indefinite, ±inf for the infinities.
    double seconds() const;

    static constexpr CMTime zero() { return CMTime(0, 1); }
    static constexpr CMTime invalid() { return CMTime(0, 0, 0); }
    static constexpr CMTime positiveInfinity() { return CMTime(0, 0, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity); }
    static constexpr CMTime negativeInfinity() { return CMTime(0, 0, kCMTimeFlags_Valid | kCMTimeFlags_NegativeInfinity); }
    static constexpr CMTime indefinite() { return CMTime(0, 0, kCMTimeFlags_Valid | kCMTimeFlags_Indefinite); }

    // Text for test messages: "value/timescale (seconds s)" or the special's name.
    std::string description() const;
};

inline constexpr CMTime kCMTimeZero = CMTime::zero();
inline constexpr CMTime kCMTimeInvalid = CMTime::invalid();
inline constexpr CMTime kCMTimePositiveInfinity = CMTime::positiveInfinity();
inline constexpr CMTime kCMTimeNegativeInfinity = CMTime::negativeInfinity();
inline constexpr CMTime kCMTimeIndefinite = CMTime::indefinite();

// A timescale ≤ 0 gives invalid.
CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale);
// value = seconds × timescale (the exact product) rounded half away from zero; flagged rounded
// when value ÷ timescale read back as double differs from seconds. Halves the timescale until
// the value fits; ±infinity past timescale 1. NaN or a timescale ≤ 0 gives invalid.
CMTime CMTimeMakeWithSeconds(double seconds, CMTimeScale preferredTimescale);
double CMTimeGetSeconds(const CMTime& time);

// -1, 0, 1; exact across timescales; −inf < finite < indefinite < +inf < invalid.
int CMTimeCompare(const CMTime& a, const CMTime& b);
// value, timescale, flags and epoch all equal (boxed-time identity).
bool CMTimeIdentical(const CMTime& a, const CMTime& b);

// Specials: invalid in gives invalid; +inf + −inf (and +inf − +inf) gives invalid; otherwise an
// infinite operand gives its infinity (negated for the right operand of a subtraction), also
// against indefinite; indefinite with a finite operand gives indefinite. Finite times of
// different epochs give invalid.
CMTime CMTimeAdd(const CMTime& a, const CMTime& b);
CMTime CMTimeSubtract(const CMTime& a, const CMTime& b);
// Keeps the timescale (halving on overflow). An infinity times a negative number flips its
// sign; an infinity times zero is invalid; indefinite stays indefinite.
CMTime CMTimeMultiply(const CMTime& time, int64_t multiplier);
// The exact product when some timescale holds it (the time's own where it can), otherwise the
// closest time over every timescale, flagged rounded only then (or when the time was). A
// product beyond 64 bits at timescale 1 is ±infinity; a zero multiplier keeps the timescale.
// A NaN multiplier gives invalid; an infinite one gives the signed infinity (invalid for a
// zero time).
CMTime CMTimeMultiplyByFloat64(const CMTime& time, double multiplier);
// The same time at another timescale. Specials come back unchanged; a timescale ≤ 0 gives
// invalid; a value that does not fit 64 bits at the new timescale gives ±infinity.
CMTime CMTimeConvertScale(const CMTime& time, CMTimeScale newTimescale,
                          CMTimeRoundingMethod method = kCMTimeRoundingMethod_Default);
// By the order above; when both compare equal, the first is returned.
CMTime CMTimeMinimum(const CMTime& a, const CMTime& b);
CMTime CMTimeMaximum(const CMTime& a, const CMTime& b);
// −infinity gives +infinity; other specials come back unchanged.
CMTime CMTimeAbsoluteValue(const CMTime& time);

inline bool operator==(const CMTime& a, const CMTime& b) { return CMTimeCompare(a, b) == 0; }
inline bool operator!=(const CMTime& a, const CMTime& b) { return CMTimeCompare(a, b) != 0; }
inline bool operator<(const CMTime& a, const CMTime& b) { return CMTimeCompare(a, b) < 0; }
inline bool operator<=(const CMTime& a, const CMTime& b) { return CMTimeCompare(a, b) <= 0; }
inline bool operator>(const CMTime& a, const CMTime& b) { return CMTimeCompare(a, b) > 0; }
inline bool operator>=(const CMTime& a, const CMTime& b) { return CMTimeCompare(a, b) >= 0; }
inline CMTime operator+(const CMTime& a, const CMTime& b) { return CMTimeAdd(a, b); }
inline CMTime operator-(const CMTime& a, const CMTime& b) { return CMTimeSubtract(a, b); }
inline CMTime operator*(const CMTime& a, int64_t m) { return CMTimeMultiply(a, m); }

// gtest prints times through this.
void PrintTo(const CMTime& time, std::ostream* os);
std::ostream& operator<<(std::ostream& os, const CMTime& time);

}  // namespace platform
