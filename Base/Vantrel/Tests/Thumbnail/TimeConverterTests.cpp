/*
 * Pins down the arithmetic that turns tile offsets into media times, snaps them to a key-frame
 * grid and prints them as text. A linear converter does the base calculation, and two wrappers
 * change its result, one with a caller's function and one with a time mapping. Many checks use
 * CMTimeIdentical, because the timescale and the rounding flag are part of the expected result;
 * where only the moment matters, plain equality is used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/Extension/CMTimeExtension.h"
#include "Core/Tool/TimeConverter/EffectLinearTimeConverter.h"
#include "Core/Tool/TimeConverter/EffectOuterTimeConverter.h"
#include "Core/Tool/TimeConverter/EffectTimeMappedTimeConverter.h"
#include "Platform/CoreMedia/CMTimeRange.h"

namespace vantrel {
namespace {

using platform::CMTime;

using platform::CMTimeIdentical;
using platform::CMTimeMake;
using platform::CMTimeMakeWithSeconds;
using platform::CMTimeRangeMake;

TEST(TimeConverterTests, LinearTimesUseTheRoundingSecondsConversion) {
    auto converter = EffectLinearTimeConverter::make(2.0, 0.5, 1000);
    // Start plus offset times scale: 2.0 + 3 x 0.5 = 3.5 seconds. The last check of this test runs
    // it backwards, (3.5 - 2.0) / 0.5 = 3.
    EXPECT_TRUE(CMTimeIdentical(converter->timeForOffset(3), CMTimeMake(3500, 1000)));
    EXPECT_EQ(converter->timeResolution(), 1000);
    // 0.1 s per tile: 0.1 × 3 is not exactly 0.3 in doubles, so the time carries the flag
    // and is another boxed time than 300/1000 made exactly.
    auto tenth = EffectLinearTimeConverter::make(0, 0.1, 1000);
    const CMTime third = tenth->timeForOffset(3);
    EXPECT_TRUE(CMTimeIdentical(third, CMTimeMakeWithSeconds(0.1 * 3, 1000)));
    // Equality ignores the rounding flag and identity does not, so the same pair passes here and
    // fails two lines further on.
    EXPECT_EQ(third, CMTimeMake(300, 1000));
    EXPECT_TRUE(third.hasBeenRounded());
    EXPECT_FALSE(CMTimeIdentical(third, CMTimeMake(300, 1000)));
    EXPECT_DOUBLE_EQ(converter->offsetForTime(CMTimeMake(3500, 1000)), 3);
}

TEST(TimeConverterTests, ScalesAtOrBelowAMillisecondAreRaised) {
    // With a scale of zero every offset would give the same time and no offset could be found
    // back, so small and negative scales end up at 0.001.
    for (double scale : {0.0, -4.0, 0.001, 0.0005}) EXPECT_EQ(EffectLinearTimeConverter::make(0, scale, 1000)->scale, 0.001);
    EXPECT_EQ(EffectLinearTimeConverter::make(0, 0.002, 1000)->scale, 0.002);
}

TEST(TimeConverterTests, KeyFrameTimesRoundDownAtTheTimesOwnTimescale) {
    auto converter = EffectLinearTimeConverter::make(0, 1, 1000);
    const CMTime unchanged = CMTimeMake(1741, 1000);
    EXPECT_TRUE(CMTimeIdentical(converter->keyFrameTimeForTime(unchanged), unchanged));  // no step
    converter->keyFrameScale = 0.25;
    struct Row {
        CMTime time;
        CMTime expected;
    };
    // The time is divided by the step, rounded down and multiplied back: 1.74 / 0.25 = 6.96 gives
    // 6 steps, or 1.5 seconds. Rounding goes towards minus infinity and not towards zero, so -0.1
    // becomes -0.25. In the last row 1.9 falls to 1.75, which tenths cannot hold, so the result is
    // 18/10, slightly after the grid point.
    for (const Row& row : {Row{CMTimeMake(1740, 1000), CMTimeMake(1500, 1000)}, Row{CMTimeMake(1750, 1000), CMTimeMake(1750, 1000)},
                           Row{CMTimeMake(-100, 1000), CMTimeMake(-250, 1000)}, Row{CMTimeMake(-250, 1000), CMTimeMake(-250, 1000)},
                           Row{CMTimeMake(7, 4), CMTimeMake(7, 4)},
                           // 1.75 s at the time's own timescale of 10 rounds to 18/10
                           Row{CMTimeMake(19, 10), CMTimeMakeWithSeconds(1.75, 10)}}) {
        const CMTime got = converter->keyFrameTimeForTime(row.time);
        EXPECT_TRUE(CMTimeIdentical(got, row.expected)) << row.time << " gave " << got;
    }
    // Times that are not numbers pass unchanged.
    EXPECT_TRUE(CMTimeIdentical(converter->keyFrameTimeForTime(CMTime::invalid()), CMTime::invalid()));
    EXPECT_TRUE(CMTimeIdentical(converter->keyFrameTimeForTime(CMTime::indefinite()), CMTime::indefinite()));
}

TEST(TimeConverterTests, TheOuterHookActsOnTimesButNotOnKeyFrames) {
    auto inner = EffectLinearTimeConverter::make(0, 1, 1000);
    inner->keyFrameScale = 0.25;
    auto outer = EffectOuterTimeConverter::make(inner);
    outer->keyFrameScale = 10;  // plays no part
    EXPECT_TRUE(CMTimeIdentical(outer->timeForOffset(2), CMTimeMake(2000, 1000)));
    // The hook receives the time already computed by the inner converter, so offset 2 gives 2 + 1
    // = 3 seconds.
    outer->sourceTimeConverter = [](const CMTime& t) { return t + CMTimeMake(1, 1); };
    EXPECT_EQ(outer->timeForOffset(2), CMTimeMake(3, 1));
    // 1.9 falls to 1.75 on the inner grid of 0.25. The outer step of 10 would have given 0, and
    // passing through the hook would have given 2.75.
    EXPECT_TRUE(CMTimeIdentical(outer->keyFrameTimeForTime(CMTimeMake(1900, 1000)), CMTimeMake(1750, 1000)));
    // A strip asks for the key-frame time of the hooked time: the grid applies after the hook.
    EXPECT_TRUE(CMTimeIdentical(outer->keyFrameTimeForTime(outer->timeForOffset(0.6)), CMTimeMake(1500, 1000)));
    EXPECT_EQ(outer->timeResolution(), 1000);
    // An invalid time from the hook is passed on.
    outer->sourceTimeConverter = [](const CMTime&) { return CMTime::invalid(); };
    EXPECT_TRUE(outer->timeForOffset(1).isInvalid());
}

TEST(TimeConverterTests, TheMappedConverterMapsRangesAtTheInnerTimescale) {
    auto inner = EffectLinearTimeConverter::make(0, 1, 1000);
    // Ten seconds are stretched over twenty, so offset 1 lands at 2 seconds and converting 2
    // seconds back gives 1.
    const platform::CMTimeMapping mapping(CMTimeRangeMake(CMTimeMake(0, 1), CMTimeMake(10, 1)),
                                          CMTimeRangeMake(CMTimeMake(0, 1), CMTimeMake(20, 1)));
    auto mapped = EffectTimeMappedTimeConverter::make(inner, mapping);
    EXPECT_TRUE(CMTimeIdentical(mapped->timeForOffset(1), CMTimeMake(2000, 1000)));
    inner->keyFrameScale = 0.25;
    // The grid applies directly to the given time, without going through the mapping: 1.3 falls to
    // 1.25. The next check shows the other difference from the linear converter, as 7/4 comes back
    // at the inner timescale as 1750/1000 instead of keeping its own.
    EXPECT_TRUE(CMTimeIdentical(mapped->keyFrameTimeForTime(CMTimeMake(1300, 1000)), CMTimeMake(1250, 1000)));
    EXPECT_TRUE(CMTimeIdentical(mapped->keyFrameTimeForTime(CMTimeMake(7, 4)), CMTimeMake(1750, 1000)));
    EXPECT_DOUBLE_EQ(mapped->offsetForTime(CMTimeMake(2, 1)), 1);
}

TEST(TimeConverterTests, ResolutionsOutsideTheTimescaleRangeGiveInvalidTimes) {
    // A CMTime timescale is a 32-bit signed number, so 2^31 is the first value too large and 2^31
    // - 1 the last that works. Taking the resolution as 64 bits lets it be checked before it is
    // narrowed.
    for (int64_t resolution : {int64_t{0}, int64_t{-1}, int64_t{1} << 31, std::numeric_limits<int64_t>::max()})
        EXPECT_TRUE(EffectLinearTimeConverter::make(0, 1, resolution)->timeForOffset(1).isInvalid()) << resolution;
    EXPECT_FALSE(EffectLinearTimeConverter::make(0, 1, (int64_t{1} << 31) - 1)->timeForOffset(1).isInvalid());
}

TEST(TimeTextTests, MinutesSecondsAndTenthsWithHoursFromOneHourOn) {
    struct Row {
        CMTime time;
        const char* text;
    };
    // The time is rounded to whole tenths first and split afterwards. 75.25 seconds is 752.5
    // tenths, rounds to 753 and prints as 1:15.3; 59.96 rounds to 600 tenths and so carries into a
    // full minute. Splitting first could print sixty seconds. A real zero has a one-digit minute,
    // while the two-digit "00:00.0" stands for times that cannot be shown as numbers.
    const std::vector<Row> rows = {
        {CMTimeMake(0, 1), "0:00.0"},
        {CMTime::invalid(), "00:00.0"},
        {CMTime::indefinite(), "00:00.0"},
        {CMTime::positiveInfinity(), "00:00.0"},
        {CMTime::negativeInfinity(), "00:00.0"},
        {CMTimeMake(4, 100), "0:00.0"},
        {CMTimeMake(5, 100), "0:00.1"},      // half a tenth rounds up
        {CMTimeMake(7525, 100), "1:15.3"},
        {CMTimeMake(5996, 100), "1:00.0"},
        {CMTimeMake(359994, 100), "59:59.9"},
        {CMTimeMake(359996, 100), "1:00:00.0"},  // the hour applies after rounding
        {CMTimeMake(36000, 1), "10:00:00.0"},
        {CMTimeMake(48 * 3600, 1), "48:00:00.0"},
        {CMTimeMake(-15, 10), "0:-1.-5"},
        {CMTimeMake(-5, 100), "0:00.-1"},      // halves away from zero below zero too
        {CMTimeMake(-4000, 1), "-6:-40.0"},
        {CMTimeMake(INT64_MAX, 1), "00:00.0"},    // tenths beyond 64 bits
        {CMTimeMake(922337203685477580, 1), "00:00.0"},
        {CMTimeMake(INT64_MIN, 1), "00:00.0"},
        {CMTimeMake(92233720368547, 1), "25620477880:09:07.0"},
    };
    for (const auto& row : rows) EXPECT_EQ(formattedString(row.time), row.text) << row.time;
}

}  // namespace
}  // namespace vantrel
