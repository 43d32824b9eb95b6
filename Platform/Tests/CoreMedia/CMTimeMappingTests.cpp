// Mapping times from one range onto another, and clamping a time into a range.
#include <gtest/gtest.h>

#include <limits>

#include "Platform/CoreMedia/CMTimeMapping.h"

namespace platform {
namespace {

// Checks range mapping and clamping against tables of cases, each row holding the inputs and the
// expected result. Small builders make the times and ranges, a loop passes each row to the
// function under test, and a trace identifies the row when it fails. Mapping results may match by
// value when they are exact, while clamping results must match field by field. A last test covers
// default mappings, equality and the printed form.
constexpr int64_t kMaxValue = std::numeric_limits<int64_t>::max();
constexpr CMTimeScale kNano = 1000000000;
// Flags given to the constructor are the whole set, so the valid bit must be listed beside the
// rounding bit.
constexpr uint32_t kRounded = kCMTimeFlags_Valid | kCMTimeFlags_HasBeenRounded;

constexpr CMTime T(int64_t value, CMTimeScale timescale) { return CMTime(value, timescale); }
CMTimeRange R(const CMTime& start, const CMTime& duration) { return CMTimeRangeMake(start, duration); }
// The second argument is a length, not an end: seconds(10, 10) runs from 10 s to 20 s.
CMTimeRange seconds(int64_t start, int64_t duration) { return R(T(start, 1), T(duration, 1)); }

struct MapCase {
    const char* name;
    CMTime time;
    CMTimeRange from;
    CMTimeRange to;
    CMTime expected;  // field by field; an exact result may come at another timescale
};

TEST(CMTimeMapping, MapsLinearlyAndExactly) {
    const CMTimeRange clip = R(T(1200, 600), T(1800, 600));
    // The values of these two durations multiply to a 126-bit number, so mapping one end exactly
    // onto the other fails if an intermediate product is cut to 64 bits or passed through a
    // double.
    const CMTimeRange huge = R(T(0, 1), T(kMaxValue, kCMTimeMaxTimescale));
    const CMTimeRange hugeTarget = R(T(0, 1), T(kMaxValue - 2, kCMTimeMaxTimescale - 1));
    // The offset from the source start is scaled by the ratio of durations and added to the target
    // start: 15 s in 10 to 20 s, mapped onto 100 to 120 s, gives 100 + 5 × 20 / 10 = 110 s. In
    // "rounds once, at the end", 1/7 s is 306783378.14 ticks of the maximum timescale and 3 ns is
    // 6.44, so the sum 306783384.59 rounds to 306783385. Rounding each part first would give
    // 306783384.
    const MapCase cases[] = {
        {"same range keeps the time", T(3700, 1000), clip, clip, T(3700, 1000)},
        {"shift", T(15, 1), seconds(10, 10), seconds(100, 10), T(105, 1)},
        {"halve", T(3, 1), seconds(0, 10), seconds(0, 5), T(3, 2)},
        {"stretch and shift", T(15, 1), seconds(10, 10), seconds(100, 20), T(110, 1)},
        {"start onto start", T(10, 1), seconds(10, 10), seconds(100, 20), T(100, 1)},
        {"end onto end", T(20, 1), seconds(10, 10), seconds(100, 20), T(120, 1)},
        {"extrapolates after", T(25, 1), seconds(10, 10), seconds(100, 20), T(130, 1)},
        {"extrapolates before", T(5, 1), seconds(10, 10), seconds(100, 20), T(90, 1)},
        {"a third stays exact", T(1, 1), seconds(0, 3), seconds(0, 1), T(1, 3)},
        {"rounds beyond the maximum timescale", T(1, kNano), seconds(0, 3), seconds(0, 1),
         CMTime(1, kCMTimeMaxTimescale, kRounded)},
        {"wide ratio: the end onto the end", T(kMaxValue, kCMTimeMaxTimescale), huge, hugeTarget,
         T(kMaxValue - 2, kCMTimeMaxTimescale - 1)},
        {"timescales whose multiple passes the maximum", T(2500000000, kNano), R(T(0, 600), T(6000, 600)),
         R(T(3000, 600), T(12000, 600)), T(6000, 600)},
        {"rounds once, at the end", T(3, kNano), R(T(0, 600), T(1, 1)), R(T(1, 7), T(1, 1)),
         CMTime(306783385, kCMTimeMaxTimescale, kRounded)},
        {"infinite time", kCMTimePositiveInfinity, seconds(0, 3), seconds(0, 1), kCMTimePositiveInfinity},
        {"indefinite time", kCMTimeIndefinite, seconds(0, 3), seconds(0, 1), kCMTimeIndefinite},
        {"invalid time", kCMTimeInvalid, seconds(0, 3), seconds(0, 1), kCMTimeInvalid},
        {"empty source", T(1, 1), seconds(0, 0), seconds(0, 1), kCMTimeInvalid},
        {"empty target", T(1, 1), seconds(0, 3), seconds(0, 0), kCMTimeInvalid},
        {"invalid source", T(1, 1), kCMTimeRangeInvalid, seconds(0, 1), kCMTimeInvalid},
        {"open-ended source", T(1, 1), R(T(0, 1), kCMTimePositiveInfinity), seconds(0, 1), kCMTimeInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CMTime mapped = CMTimeMapTimeFromRangeToRange(c.time, c.from, c.to);
        // Equality by value is enough only for exact numeric results. A rounded expectation must
        // match in value, timescale and flag, and a special one such as infinity must be
        // identical.
        EXPECT_TRUE(CMTimeIdentical(mapped, c.expected) || (mapped == c.expected && !c.expected.hasBeenRounded() &&
                                                             !mapped.hasBeenRounded() && c.expected.isNumeric()))
            << mapped.description() << " expected " << c.expected.description();
    }
}

struct ClampCase {
    CMTime time;
    CMTimeRange range;
    CMTime expected;
};

TEST(CMTimeMapping, ClampsIntoTheRange) {
    const CMTimeRange oneToTwo = seconds(1, 1);
    // A clamped time takes the bound's own timescale, so 5/2 becomes 2/1 and not 4/2. An empty
    // range has nothing to clamp into, which makes the result invalid even for a time equal to its
    // start.
    const ClampCase cases[] = {
        {T(0, 1), oneToTwo, T(1, 1)},
        {T(5, 2), oneToTwo, T(2, 1)},
        {T(3, 2), oneToTwo, T(3, 2)},   // inside: unchanged
        {T(2, 1), oneToTwo, T(2, 1)},   // the end itself
        {T(1, 1), oneToTwo, T(1, 1)},
        {kCMTimeNegativeInfinity, oneToTwo, T(1, 1)},
        {kCMTimePositiveInfinity, oneToTwo, T(2, 1)},
        {kCMTimeInvalid, oneToTwo, kCMTimeInvalid},
        {T(1, 1), seconds(1, 0), kCMTimeInvalid},
        {T(1, 1), kCMTimeRangeInvalid, kCMTimeInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time.description() << " into " << c.range.description());
        const CMTime clamped = CMTimeClampToRange(c.time, c.range);
        EXPECT_TRUE(CMTimeIdentical(clamped, c.expected)) << clamped.description();
    }
}

TEST(CMTimeMapping, DefaultsAndText) {
    const CMTimeMapping mapping;
    EXPECT_TRUE(mapping.source.isEmpty());
    EXPECT_TRUE(mapping.target.isEmpty());
    const CMTimeMapping made = CMTimeMappingMake(seconds(0, 1), seconds(2, 1));
    // The source is written as 0/5 and 5/5 here, so equality of mappings has to compare times by
    // value and not by field.
    EXPECT_EQ(made, CMTimeMapping(R(T(0, 5), T(5, 5)), seconds(2, 1)));
    EXPECT_EQ(testing::PrintToString(made), "{{0/1 (0 s), 1/1 (1 s)} -> {2/1 (2 s), 1/1 (1 s)}}");
}

}  // namespace
}  // namespace platform
