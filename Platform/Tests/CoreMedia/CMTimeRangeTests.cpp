// Time ranges: validity, emptiness, the end, and which times a range contains.
#include <gtest/gtest.h>

#include "Platform/CoreMedia/CMTimeRange.h"

namespace platform {
namespace {

// Builds the value directly through the constructor, with the default flags and epoch, so the
// tables below can state exact timescales.
constexpr CMTime T(int64_t value, CMTimeScale timescale) { return CMTime(value, timescale); }
constexpr CMTimeScale kNano = 1000000000;

// One row of the table. The end is compared field by field, so its timescale matters as well as
// its value.
struct RangeCase {
    const char* name;
    CMTimeRange range;
    bool valid;
    bool empty;
    CMTime end;
};

// Emptiness needs a valid range: the invalid rows expect empty to be false, so isEmpty() alone
// cannot tell a usable range from an invalid one.
TEST(CMTimeRange, ValidityEmptinessAndEnd) {
    // The end is start plus duration at a common timescale: 1/2 + 1/3 becomes 3/6 + 2/6 = 5/6. The
    // zero duration 0/600 still takes part, so a start of 1/1 gives an end of 600/600, not 1/1.
    const RangeCase cases[] = {
        {"default", CMTimeRange(), true, true, T(0, 1)},
        {"zero constant", kCMTimeRangeZero, true, true, T(0, 1)},
        {"one to three", CMTimeRangeMake(T(1, 1), T(2, 1)), true, false, T(3, 1)},
        {"mixed timescales", CMTimeRangeMake(T(1, 2), T(1, 3)), true, false, T(5, 6)},
        {"empty at one", CMTimeRangeMake(T(1, 1), T(0, 600)), true, true, T(600, 600)},
        {"open ended", CMTimeRangeMake(T(0, 1), kCMTimePositiveInfinity), true, false, kCMTimePositiveInfinity},
        {"negative duration", CMTimeRangeMake(T(1, 1), T(-1, 1)), false, false, kCMTimeInvalid},
        {"negative infinite duration", CMTimeRangeMake(T(1, 1), kCMTimeNegativeInfinity), false, false, kCMTimeInvalid},
        {"invalid start", CMTimeRangeMake(kCMTimeInvalid, T(1, 1)), false, false, kCMTimeInvalid},
        {"invalid duration", CMTimeRangeMake(T(1, 1), kCMTimeInvalid), false, false, kCMTimeInvalid},
        {"invalid constant", kCMTimeRangeInvalid, false, false, kCMTimeInvalid},
        {"duration of another epoch", CMTimeRangeMake(T(0, 1), CMTime(1, 1, kCMTimeFlags_Valid, 1)), false, false,
         kCMTimeInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.range.isValid(), c.valid);
        EXPECT_EQ(c.range.isInvalid(), !c.valid);
        EXPECT_EQ(c.range.isEmpty(), c.empty);
        const CMTime end = CMTimeRangeGetEnd(c.range);
        EXPECT_TRUE(CMTimeIdentical(end, c.end)) << end.description() << " expected " << c.end.description();
    }
}

struct ContainsCase {
    CMTimeRange range;
    CMTime time;
    bool expected;
};

TEST(CMTimeRange, ContainsFromStartUpToButNotIncludingEnd) {
    // Starts at 1 s and lasts 1 s, so the excluded end is 2 s.
    const CMTimeRange oneToTwo = CMTimeRangeMake(T(1, 1), T(1, 1));
    const CMTimeRange fromZero = CMTimeRangeMake(T(0, 1), kCMTimePositiveInfinity);
    // The rows press on both edges: 1999999999/1e9 is one nanosecond before the end and inside,
    // 2/1 is the end itself and outside, and 999/1000 is a millisecond too early. An empty range
    // does not contain even its own start.
    const ContainsCase cases[] = {
        {oneToTwo, T(1, 1), true},
        {oneToTwo, T(3, 2), true},
        {oneToTwo, T(1999999999, kNano), true},
        {oneToTwo, T(2, 1), false},
        {oneToTwo, T(999, 1000), false},
        {oneToTwo, kCMTimeInvalid, false},
        {oneToTwo, kCMTimeIndefinite, false},
        {oneToTwo, kCMTimePositiveInfinity, false},
        {oneToTwo, kCMTimeNegativeInfinity, false},
        {CMTimeRangeMake(T(1, 1), T(0, 1)), T(1, 1), false},
        {CMTimeRangeMake(T(1, 1), T(-1, 1)), T(1, 1), false},
        {kCMTimeRangeInvalid, T(0, 1), false},
        {fromZero, T(1000000000000, 1), true},
        {fromZero, kCMTimePositiveInfinity, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range.description() << " contains " << c.time.description());
        EXPECT_EQ(c.range.containsTime(c.time), c.expected);
        // The member and the free function must give the same answer.
        EXPECT_EQ(CMTimeRangeContainsTime(c.range, c.time), c.expected);
    }
}

TEST(CMTimeRange, FromTimeToTimeAndEquality) {
    // The duration is 3/2 − 1/2 = 2/2, kept at the shared timescale and not reduced to 1/1.
    const CMTimeRange range = CMTimeRangeFromTimeToTime(T(1, 2), T(3, 2));
    EXPECT_TRUE(CMTimeIdentical(range.start, T(1, 2)));
    EXPECT_TRUE(CMTimeIdentical(range.duration, T(2, 2)));
    // Range equality goes by time value, not by fields: 500/1000 equals 1/2, and 1/1 equals 2/2.
    EXPECT_EQ(range, CMTimeRangeMake(T(500, 1000), T(1, 1)));
    EXPECT_FALSE(range == CMTimeRangeMake(T(1, 2), T(2, 1)));
    EXPECT_TRUE(kCMTimeRangeInvalid == CMTimeRange::invalid());
    EXPECT_EQ(testing::PrintToString(range), "{1/2 (0.5 s), 2/2 (1 s)}");
}

}  // namespace
}  // namespace platform
