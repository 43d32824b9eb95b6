/*
 * Answers questions about a range from its start and duration alone: the end is recomputed on each
 * call, and the member queries check isValid first. The ranking of epochs and special values is
 * left to CMTimeCompare.
 */
#include "Platform/CoreMedia/CMTimeRange.h"

#include <ostream>

namespace platform {

namespace {

// Valid and usable by the arithmetic: numeric, infinite or indefinite.
bool isUsable(const CMTime& t) {
    return t.isNumeric() || t.isPositiveInfinity() || t.isNegativeInfinity() || t.isIndefinite();
}

}  // namespace

bool CMTimeRange::isValid() const {
    // The epoch test must hold for the sign test to mean anything, since CMTimeCompare ranks epoch
    // before value: −1/1 in epoch 1 would compare above zero.
    return isUsable(start) && isUsable(duration) && duration.epoch == 0 && CMTimeCompare(duration, kCMTimeZero) >= 0;
}

bool CMTimeRange::isEmpty() const { return isValid() && CMTimeCompare(duration, kCMTimeZero) == 0; }

CMTime CMTimeRange::end() const { return isValid() ? CMTimeAdd(start, duration) : kCMTimeInvalid; }

bool CMTimeRange::containsTime(const CMTime& time) const {
    // Indefinite sorts between finite times and +infinity, so without this test a range from a
    // finite start to an infinite end would contain it.
    if (!isValid() || !isUsable(time) || time.isIndefinite()) return false;
    return CMTimeCompare(start, time) <= 0 && CMTimeCompare(time, end()) < 0;
}

std::string CMTimeRange::description() const {
    std::string text = "{";
    text.append(start.description()).append(", ").append(duration.description()).append("}");
    return text;
}

CMTimeRange CMTimeRangeMake(const CMTime& start, const CMTime& duration) { return CMTimeRange(start, duration); }

CMTimeRange CMTimeRangeFromTimeToTime(const CMTime& start, const CMTime& end) {
    // From 5 to 3 the duration is −2, which makes the range invalid; nothing is swapped.
    return CMTimeRange(start, CMTimeSubtract(end, start));
}

CMTime CMTimeRangeGetEnd(const CMTimeRange& range) { return range.end(); }

bool CMTimeRangeContainsTime(const CMTimeRange& range, const CMTime& time) { return range.containsTime(time); }

bool CMTimeRangeEqual(const CMTimeRange& a, const CMTimeRange& b) {
    return CMTimeCompare(a.start, b.start) == 0 && CMTimeCompare(a.duration, b.duration) == 0;
}

void PrintTo(const CMTimeRange& range, std::ostream* os) { *os << range.description(); }

std::ostream& operator<<(std::ostream& os, const CMTimeRange& range) { return os << range.description(); }

}  // namespace platform
