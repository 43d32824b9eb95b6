#pragma once
// A span of media time: a start and a non-negative duration. The end (start + duration) is
// not part of the range, so an empty range contains no time.
#include <iosfwd>
#include <string>

#include "Platform/CoreMedia/CMTime.h"

namespace platform {

struct CMTimeRange {
    CMTime start;     // zero
    CMTime duration;  // zero

    constexpr CMTimeRange() = default;
    constexpr CMTimeRange(const CMTime& s, const CMTime& d) : start(s), duration(d) {}

    // Start and duration valid, the duration not negative (zero and +infinity are fine) and
    // of epoch 0.
    bool isValid() const;
    bool isInvalid() const { return !isValid(); }
    // Valid with a zero duration.
    bool isEmpty() const;
    // start + duration; invalid for an invalid range.
    CMTime end() const;
    // start ≤ time < end; false for an invalid range and for an invalid or indefinite time.
    bool containsTime(const CMTime& time) const;

    static constexpr CMTimeRange zero() { return CMTimeRange(kCMTimeZero, kCMTimeZero); }
    static constexpr CMTimeRange invalid() { return CMTimeRange(kCMTimeInvalid, kCMTimeInvalid); }

    // Text for test messages: "{start, duration}".
    std::string description() const;
};

inline constexpr CMTimeRange kCMTimeRangeZero = CMTimeRange::zero();
inline constexpr CMTimeRange kCMTimeRangeInvalid = CMTimeRange::invalid();

CMTimeRange CMTimeRangeMake(const CMTime& start, const CMTime& duration);
// The range from start up to (not including) end: duration = end − start.
CMTimeRange CMTimeRangeFromTimeToTime(const CMTime& start, const CMTime& end);
CMTime CMTimeRangeGetEnd(const CMTimeRange& range);
bool CMTimeRangeContainsTime(const CMTimeRange& range, const CMTime& time);
// Start and duration equal by CMTimeCompare (timescales and rounding flags do not matter).
bool CMTimeRangeEqual(const CMTimeRange& a, const CMTimeRange& b);
inline bool operator==(const CMTimeRange& a, const CMTimeRange& b) { return CMTimeRangeEqual(a, b); }

void PrintTo(const CMTimeRange& range, std::ostream* os);
std::ostream& operator<<(std::ostream& os, const CMTimeRange& range);

}  // namespace platform
