#pragma once
// A pairing of a source time range with a target time range, and the linear mapping of times
// from one range onto another.
#include <iosfwd>
#include <string>

#include "Platform/CoreMedia/CMTimeRange.h"

namespace platform {

struct CMTimeMapping {
    CMTimeRange source;  // zero range
    CMTimeRange target;  // zero range

    constexpr CMTimeMapping() = default;
    constexpr CMTimeMapping(const CMTimeRange& s, const CMTimeRange& t) : source(s), target(t) {}

    // Text for test messages: "{source -> target}".
    std::string description() const;
};

CMTimeMapping CMTimeMappingMake(const CMTimeRange& source, const CMTimeRange& target);
inline bool operator==(const CMTimeMapping& a, const CMTimeMapping& b) {
    return a.source == b.source && a.target == b.target;
}

// toRange.start + (time − fromRange.start) × toRange.duration ÷ fromRange.duration, so the start
// and end of fromRange land on the start and end of toRange; times outside fromRange are
// extrapolated, not clamped. Computed exactly and rounded once: exact when the result has a
// timescale up to kCMTimeMaxTimescale (then at a multiple of toRange.start's timescale where
// one holds it), otherwise rounded half away from zero at kCMTimeMaxTimescale (halved while
// the value does not fit). Flagged rounded when that rounding happened or any operand was.
// Invalid when the time is invalid, of another epoch, or either range is invalid, empty or
// not finite; an infinite or indefinite time comes back unchanged.
CMTime CMTimeMapTimeFromRangeToRange(const CMTime& time, const CMTimeRange& fromRange, const CMTimeRange& toRange);

// The nearest time within the range: before the start gives the start, after the end gives
// the end (which is itself outside the range), a time inside comes back unchanged. Invalid for
// an invalid time and for an invalid or empty range.
CMTime CMTimeClampToRange(const CMTime& time, const CMTimeRange& range);

void PrintTo(const CMTimeMapping& mapping, std::ostream* os);
std::ostream& operator<<(std::ostream& os, const CMTimeMapping& mapping);

}  // namespace platform
