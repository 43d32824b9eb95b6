// Media-time rules: construction with rounding and timescale halving, exact comparison and
// the order of special values, arithmetic at mixed timescales, conversion and the text form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Platform/CoreMedia/CMTime.h"

namespace platform {
namespace {

// Drives the time functions and operators from tables of inputs and expected results, with special
// values in the same tables as finite ones or in their own. Results that are times are compared
// field by field, because plain equality ignores the rounding flag and accepts another timescale.
// Two comparison tests share one ordered list of groups, first checking each pair and then sorting
// shuffled copies.
constexpr int64_t kMaxValue = std::numeric_limits<int64_t>::max();
constexpr CMTimeScale kNano = 1000000000;
// The valid bit must be included, since a time whose flags are 0 counts as invalid whatever its
// value and timescale are.
constexpr uint32_t kRounded = kCMTimeFlags_Valid | kCMTimeFlags_HasBeenRounded;

// Leaves the rounding flag clear, so using it for an expected result also asserts that the result
// was exact.
constexpr CMTime T(int64_t value, CMTimeScale timescale) { return CMTime(value, timescale); }
constexpr CMTime Rounded(int64_t value, CMTimeScale timescale) { return CMTime(value, timescale, kRounded); }

// A valid flag over a zero timescale: only built by hand, treated as invalid.
constexpr CMTime kMalformed = CMTime(1, 0);

// Field-by-field, so that a timescale or a rounding flag that differs fails.
void expectIdentical(const CMTime& actual, const CMTime& expected) {
    EXPECT_TRUE(CMTimeIdentical(actual, expected))
        << "actual " << actual.description() << ", expected " << expected.description();
}

// The "no limit" duration of the editor: Int64.max ÷ 1000 seconds at timescale 1e9.
CMTime noLimit() { return CMTimeMakeWithSeconds(static_cast<double>(kMaxValue / 1000), kNano); }

// One conversion from a double; the expected time also fixes the timescale left after any halving.
struct SecondsCase {
    double seconds;
    CMTimeScale timescale;
    CMTime expected;
};

TEST(CMTimeConstruction, MakeWithSecondsRoundsHalvesAndFlags) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The product is rounded from its exact value: the double 0.15 lies slightly below 0.15, so at
    // timescale 10 it gives 1, though a plain double multiplication would yield 1.5 and round to
    // 2. A value too large for 64 bits halves the timescale until it fits: 1e10 s at 1e9 would
    // need 1e19, so it becomes 5e18 at 5e8. At timescale 1 no halving is left and 9.3e18 turns
    // into infinity. A timescale of zero or less is invalid even for infinite seconds.
    const SecondsCase cases[] = {
        {0.5, 2, T(1, 2)},
        {0, 600, T(0, 600)},
        {0.1, 10, T(1, 10)},                  // read back as 0.1 exactly: not flagged
        {1.0 / 3, 1000, Rounded(333, 1000)},
        {2.5, 1, Rounded(3, 1)},              // halves away from zero
        {-2.5, 1, Rounded(-3, 1)},
        {0.5, 1, Rounded(1, 1)},
        {-0.5, 1, Rounded(-1, 1)},
        {1.25, 2, Rounded(3, 2)},
        {0.0005, 1000, Rounded(1, 1000)},
        {0.15, 10, Rounded(1, 10)},           // the exact product is just below 1.5
        {1e-10, 1000, Rounded(0, 1000)},
        {5e-324, kNano, Rounded(0, kNano)},
        {1e10, kNano, T(5000000000000000000, 500000000)},  // one halving
        {4.7e18, 2, T(4700000000000000000, 1)},
        {static_cast<double>(kMaxValue / 1000), kNano, T(8789873551122601528, 953)},  // twenty halvings
        {9.3e18, 1, kCMTimePositiveInfinity},
        {-9.3e18, 1, kCMTimeNegativeInfinity},
        {1e300, 600, kCMTimePositiveInfinity},
        {inf, 600, kCMTimePositiveInfinity},
        {-inf, 600, kCMTimeNegativeInfinity},
        {nan, 600, kCMTimeInvalid},
        {1, 0, kCMTimeInvalid},
        {1, -600, kCMTimeInvalid},
        {inf, 0, kCMTimeInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.timescale);
        // Comparing by field catches a wrong timescale or flag that equality by value would let
        // through.
        expectIdentical(CMTimeMakeWithSeconds(c.seconds, c.timescale), c.expected);
    }
}

TEST(CMTimeConstruction, DefaultsAndMake) {
    expectIdentical(CMTime(), kCMTimeZero);
    EXPECT_TRUE(CMTime().isNumeric());
    expectIdentical(CMTimeMake(3, 4), T(3, 4));
    // The factory turns a bad timescale into the invalid constant itself, unlike the constructor,
    // which keeps the fields it is given, as kMalformed relies on.
    expectIdentical(CMTimeMake(3, 0), kCMTimeInvalid);
    expectIdentical(CMTimeMake(3, -4), kCMTimeInvalid);

    // 9223372036854775 is odd and above 2^53, so the double holds 9223372036854776. Halving 1e9
    // twenty times, dropping remainders, leaves timescale 953, where that whole number of seconds
    // is still exact. Hence the flag stays clear and the seconds read back unchanged.
    const CMTime limit = noLimit();
    EXPECT_TRUE(limit.isNumeric());
    EXPECT_FALSE(limit.hasBeenRounded());
    EXPECT_EQ(limit.seconds(), static_cast<double>(kMaxValue / 1000));
}

TEST(CMTimeConstruction, SecondsOfEveryKind) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(T(1, 2).seconds(), 0.5);
    EXPECT_EQ(T(-3, 4).seconds(), -0.75);
    EXPECT_EQ(CMTimeGetSeconds(T(1500, 1000)), 1.5);
    EXPECT_EQ(kCMTimePositiveInfinity.seconds(), inf);
    EXPECT_EQ(kCMTimeNegativeInfinity.seconds(), -inf);
    EXPECT_TRUE(std::isnan(kCMTimeInvalid.seconds()));
    EXPECT_TRUE(std::isnan(kCMTimeIndefinite.seconds()));
    // The zero timescale has to be caught before dividing, as 1 / 0 in floating point would give
    // infinity instead of NaN.
    EXPECT_TRUE(std::isnan(kMalformed.seconds()));
}

// The expected sign is that of a against b; the loop derives the reversed comparison and both
// operators from it.
struct CompareCase {
    CMTime a;
    CMTime b;
    int expected;
};

TEST(CMTimeComparison, ExactAcrossTimescales) {
    // The close pairs differ by less than a double can show. Int64.max leaves remainder 1 when
    // divided by 3, so Int64.max / 3 exceeds the truncated quotient by a third of a second and
    // must compare greater. The 1000-scale pair is 9223372036854776 s against 9223372036854775.807
    // s.
    const CompareCase cases[] = {
        {T(1, 2), T(500, 1000), 0},
        {Rounded(1, 2), T(1, 2), 0},          // the rounding flag is ignored
        {T(1, 3), T(333, 1000), 1},
        {T(-1, 2), T(1, 3), -1},
        {T(-1, 3), T(-333, 1000), -1},
        {T(0, 1), T(0, kNano), 0},
        // Equal as doubles; the cross products need more than 64 bits.
        {noLimit(), T(kMaxValue, 1000), 1},
        {T(kMaxValue, 3), T(kMaxValue / 3, 1), 1},
        {T(kMaxValue, kCMTimeMaxTimescale), T(kMaxValue - 1, kCMTimeMaxTimescale - 1), -1},
        {T(-kMaxValue, kNano), T(kMaxValue, kCMTimeMaxTimescale), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.description() << " vs " << c.b.description());
        EXPECT_EQ(CMTimeCompare(c.a, c.b), c.expected);
        // Swapping the operands must flip the sign, or sorting could depend on which element is
        // passed first.
        EXPECT_EQ(CMTimeCompare(c.b, c.a), -c.expected);
        EXPECT_EQ(c.a == c.b, c.expected == 0);
        EXPECT_EQ(c.a < c.b, c.expected < 0);
    }
}

TEST(CMTimeComparison, IdentityIsFieldByField) {
    EXPECT_TRUE(CMTimeIdentical(T(1, 2), T(1, 2)));
    EXPECT_FALSE(CMTimeIdentical(T(1, 2), T(500, 1000)));
    EXPECT_FALSE(CMTimeIdentical(T(1, 2), Rounded(1, 2)));
    // The last argument is the epoch, which counts for identity even when value, timescale and
    // flags agree.
    EXPECT_FALSE(CMTimeIdentical(T(1, 2), CMTime(1, 2, kCMTimeFlags_Valid, 1)));
}

// The order of kinds, lowest first; every entry of a group compares equal to the others.
std::vector<std::vector<CMTime>> orderedGroups() {
    return {
        {kCMTimeNegativeInfinity},
        {T(-kMaxValue, 1)},
        {T(-1, 2), T(-500, 1000)},
        {T(0, 1), T(0, kNano), Rounded(0, 7)},
        {T(1, kNano)},
        {T(1, 3)},
        {T(1, 2), T(500, 1000)},
        {noLimit()},
        {T(kMaxValue, 1)},
        {kCMTimeIndefinite},
        {kCMTimePositiveInfinity},
        {kCMTimeInvalid, kMalformed, CMTime(5, 3, 0)},
    };
}

// Compares each pair in both directions, and each time with itself. Indefinite sorts above finite
// times but below positive infinity, and invalid times come last and tie with one another whatever
// their fields hold.
TEST(CMTimeComparison, SpecialsOrderAsAStrictWeakOrder) {
    const auto groups = orderedGroups();
    for (size_t i = 0; i < groups.size(); ++i) {
        for (size_t j = 0; j < groups.size(); ++j) {
            for (const CMTime& a : groups[i]) {
                for (const CMTime& b : groups[j]) {
                    SCOPED_TRACE(testing::Message() << a.description() << " vs " << b.description());
                    // Position in the list is the whole expectation: an earlier group is less, and
                    // two members of one group are equal.
                    const int expected = i < j ? -1 : i > j ? 1 : 0;
                    EXPECT_EQ(CMTimeCompare(a, b), expected);
                }
            }
        }
    }
}

// std::stable_sort requires a strict weak order, and its behaviour is undefined without one, so
// this runs the operator the way callers use it.
TEST(CMTimeComparison, SortsMixedTimesIntoGroupOrder) {
    const auto groups = orderedGroups();
    // The group index travels with each time so that the result can be checked without calling the
    // comparison under test again.
    std::vector<std::pair<size_t, CMTime>> items;
    for (size_t i = 0; i < groups.size(); ++i) {
        for (const CMTime& t : groups[i]) items.emplace_back(i, t);
    }
    // A constant seed makes a failing sequence of shuffles repeatable with the same standard
    // library.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(items.begin(), items.end(), random);
        // Sorting a copy leaves the shuffled order in place, so the next round shuffles further
        // from there.
        auto sorted = items;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
        // Members of one group are equal and may end in any relative order, so neighbouring
        // indices only must not decrease.
        for (size_t k = 1; k < sorted.size(); ++k) EXPECT_LE(sorted[k - 1].first, sorted[k].first);
    }
}

// The operator character picks the call: '+' adds, and anything else subtracts.
struct ArithmeticCase {
    CMTime a;
    char op;
    CMTime b;
    CMTime expected;
};

TEST(CMTimeArithmetic, AddAndSubtractFiniteTimes) {
    const CMTime limit = noLimit();
    // Different timescales meet at their least common multiple, capped at the maximum timescale,
    // and the exact sum is rounded once. For 1 ns + 1/600 s the parts are 2.15 and 3579139.41
    // ticks, giving 3579142, where rounding each first would give 3579141. Overflow halves the
    // timescale: Int64.max + 1 is 2^63, which fits as 2^62 at half the scale. With the large limit
    // the cap halves down to 511, where one nanosecond is lost and only the flag records it.
    const ArithmeticCase cases[] = {
        {T(1, 2), '+', T(1, 2), T(2, 2)},                      // a shared timescale stays
        {T(1, 2), '+', T(1, 3), T(5, 6)},
        {T(1, 600), '+', T(1, 1000), T(8, 3000)},              // least common multiple
        {T(1, 2), '-', T(1, 3), T(1, 6)},
        {T(1, 3), '-', T(1, 2), T(-1, 6)},
        // The multiple 3e9 is above the maximum timescale.
        {T(1, kNano), '+', T(1, 600), Rounded(3579142, kCMTimeMaxTimescale)},
        {T(-1, kNano), '-', T(1, 600), Rounded(-3579142, kCMTimeMaxTimescale)},
        // Overflow halves the timescale.
        {T(kMaxValue, kNano), '+', T(1, kNano), T(4611686018427387904, 500000000)},
        {T(kMaxValue, kNano), '+', T(kMaxValue, kNano), T(kMaxValue, 500000000)},
        {T(kMaxValue, 3), '+', T(1, 3), Rounded(3074457345618258603, 1)},
        // The capped timescale 2^31 − 1 overflows too and halves down to 511.
        {limit, '-', T(1, kNano), Rounded(4713143110832790536, 511)},
        {T(kMaxValue, 1), '+', T(1, 1), kCMTimePositiveInfinity},
        {T(-kMaxValue, 1), '-', T(2, 1), kCMTimeNegativeInfinity},
        // The rounding flag carries over.
        {Rounded(1, 3), '+', T(1, 3), Rounded(2, 3)},
        {T(1, 3), '-', Rounded(1, 3), Rounded(0, 3)},
        // Finite times of different epochs do not mix.
        {CMTime(1, 2, kCMTimeFlags_Valid, 1), '+', T(1, 2), kCMTimeInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.description() << ' ' << c.op << ' ' << c.b.description());
        expectIdentical(c.op == '+' ? c.a + c.b : c.a - c.b, c.expected);
    }
}

// One pair of operands with both results, since the order of the operands matters for the
// difference.
struct SpecialCase {
    CMTime a;
    CMTime b;
    CMTime sum;
    CMTime difference;
};

TEST(CMTimeArithmetic, SpecialOperands) {
    const CMTime one = T(1, 1);
    const CMTime inv = kCMTimeInvalid, pos = kCMTimePositiveInfinity, neg = kCMTimeNegativeInfinity,
                 ind = kCMTimeIndefinite;
    // Invalid wins over everything, then infinity over indefinite, then indefinite over finite
    // times. Subtraction acts like adding the negated operand, so 1 minus positive infinity is
    // negative infinity. Opposite infinities cannot be added and equal ones cannot be subtracted;
    // both give invalid. The last row shows that a rounded operand leaves no rounding flag on an
    // infinite result.
    const SpecialCase cases[] = {
        {inv, one, inv, inv},
        {one, inv, inv, inv},
        {inv, pos, inv, inv},
        {kMalformed, one, inv, inv},
        {pos, neg, inv, pos},
        {pos, pos, pos, inv},
        {neg, neg, neg, inv},
        {neg, pos, inv, neg},
        {one, pos, pos, neg},
        {pos, one, pos, pos},
        {one, neg, neg, pos},
        {ind, pos, pos, neg},
        {neg, ind, neg, neg},
        {ind, one, ind, ind},
        {one, ind, ind, ind},
        {ind, ind, ind, ind},
        {Rounded(1, 3), pos, pos, neg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.description() << " and " << c.b.description());
        expectIdentical(CMTimeAdd(c.a, c.b), c.sum);
        expectIdentical(CMTimeSubtract(c.a, c.b), c.difference);
    }
}

// An integer factor keeps the timescale unless the product overflows.
struct MultiplyCase {
    CMTime time;
    int64_t multiplier;
    CMTime expected;
};

TEST(CMTimeArithmetic, MultiplyByInteger) {
    // Halving continues until the product fits: Int64.max × 3 is still too large at timescale 500,
    // and at 250 it is 6917529027641081855.25, so the quarter is dropped and the flag set. The
    // smallest int64 has no positive counterpart in 64 bits, so -1/2 times it needs a wider
    // product, 2^63 over 2, which becomes 2^62 at timescale 1. Infinity times zero has no value
    // and gives invalid.
    const MultiplyCase cases[] = {
        {T(3, 10), 4, T(12, 10)},
        {T(3, 10), -3, T(-9, 10)},
        {T(5, 7), 0, T(0, 7)},
        {T(int64_t(1) << 62, 1000), 2, T(int64_t(1) << 62, 500)},
        {T(kMaxValue, 1000), 3, Rounded(6917529027641081855, 250)},
        {T(-1, 2), std::numeric_limits<int64_t>::min(), T(int64_t(1) << 62, 1)},
        {T(kMaxValue, 1), 2, kCMTimePositiveInfinity},
        {T(kMaxValue, 1), -2, kCMTimeNegativeInfinity},
        {Rounded(1, 3), 2, Rounded(2, 3)},
        {kCMTimePositiveInfinity, -1, kCMTimeNegativeInfinity},
        {kCMTimeNegativeInfinity, -2, kCMTimePositiveInfinity},
        {kCMTimePositiveInfinity, 0, kCMTimeInvalid},
        {kCMTimeIndefinite, 5, kCMTimeIndefinite},
        {kCMTimeInvalid, 2, kCMTimeInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time.description() << " * " << c.multiplier);
        expectIdentical(c.time * c.multiplier, c.expected);
    }
}

// Unlike an integer factor, a double may need a finer timescale than the time has.
struct FloatMultiplyCase {
    CMTime time;
    double multiplier;
    CMTime expected;
};

TEST(CMTimeArithmetic, MultiplyByDouble) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The factor counts at its exact binary value. The double 0.1 is not one tenth, so 1 s × 0.1
    // gives 1/10 with the rounding flag, although making a time from 0.1 s at timescale 10 does
    // not set it. The smallest positive time is about 4.66e-10 s: 3e-10 s is closer to that than
    // to zero, while 1e-10 s goes to zero and keeps the original timescale. Zero times infinity is
    // invalid.
    const FloatMultiplyCase cases[] = {
        {T(10, 1000), 1.5, T(15, 1000)},
        // The exact product at another timescale when the time's own cannot hold it.
        {T(1, 2), 0.5, T(1, 4)},
        {T(1, 2), -0.5, T(-1, 4)},
        {T(3, 1), -1.5, T(-9, 2)},
        {T(1, 1000), 0.25, T(1, 4000)},
        // Inexact: the closest time over every timescale, the time's own where it is as close.
        {T(3, 4), 1.0 / 3, Rounded(1, 4)},
        {T(1, 1), 0.1, Rounded(1, 10)},
        {T(1, 3), 1.0 / 3, Rounded(1, 9)},
        {T(1, 1), 1e-10, Rounded(0, 1)},
        {T(1, 1), 3e-10, Rounded(1, kCMTimeMaxTimescale)},
        {T(kMaxValue, 1000), 2.0, T(kMaxValue, 500)},
        {T(1, 1), 1e300, kCMTimePositiveInfinity},
        {T(-1, 1), 1e300, kCMTimeNegativeInfinity},
        {T(7000000000000000000, kNano), 1e-30, Rounded(0, kNano)},
        {T(kMaxValue, 1), 1e-30, Rounded(0, 1)},
        {T(3, 7), 0.0, T(0, 7)},
        {Rounded(1, 3), 1.0, Rounded(1, 3)},
        {T(1, 3), nan, kCMTimeInvalid},
        {T(1, 3), inf, kCMTimePositiveInfinity},
        {T(-1, 3), inf, kCMTimeNegativeInfinity},
        {T(0, 3), inf, kCMTimeInvalid},
        {kCMTimePositiveInfinity, -0.5, kCMTimeNegativeInfinity},
        {kCMTimePositiveInfinity, 0.0, kCMTimeInvalid},
        {kCMTimeIndefinite, 2.0, kCMTimeIndefinite},
        {kCMTimeInvalid, 2.0, kCMTimeInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time.description() << " * " << c.multiplier);
        expectIdentical(CMTimeMultiplyByFloat64(c.time, c.multiplier), c.expected);
    }
}

// The timescale is the one requested for the result, not that of the input.
struct ConvertCase {
    CMTime time;
    CMTimeScale timescale;
    CMTimeRoundingMethod method;
    CMTime expected;
};

TEST(CMTimeArithmetic, ConvertScaleWithRoundingMethods) {
    using M = CMTimeRoundingMethod;
    // The modes part ways on 2/3 s, which is 666.67 ticks at 1000; the negative rows separate
    // rounding toward zero from rounding toward negative infinity. The requested timescale is not
    // halved on overflow, so the result becomes infinite: the large limit needs
    // 9223372036854776000 at 1000, which is 193 above Int64.max. An input that was already rounded
    // keeps its flag even when this conversion is exact.
    const ConvertCase cases[] = {
        {T(1, 2), 1000, M::roundHalfAwayFromZero, T(500, 1000)},
        {Rounded(1, 2), 1000, M::roundHalfAwayFromZero, Rounded(500, 1000)},
        {T(1, 3), 1000, M::roundHalfAwayFromZero, Rounded(333, 1000)},
        {T(2, 3), 1000, M::roundHalfAwayFromZero, Rounded(667, 1000)},
        {T(2, 3), 1000, M::roundTowardZero, Rounded(666, 1000)},
        {T(2, 3), 1000, M::roundAwayFromZero, Rounded(667, 1000)},
        {T(2, 3), 1000, M::roundTowardPositiveInfinity, Rounded(667, 1000)},
        {T(2, 3), 1000, M::roundTowardNegativeInfinity, Rounded(666, 1000)},
        {T(-2, 3), 1000, M::roundHalfAwayFromZero, Rounded(-667, 1000)},
        {T(-2, 3), 1000, M::roundTowardZero, Rounded(-666, 1000)},
        {T(-2, 3), 1000, M::roundAwayFromZero, Rounded(-667, 1000)},
        {T(-2, 3), 1000, M::roundTowardPositiveInfinity, Rounded(-666, 1000)},
        {T(-2, 3), 1000, M::roundTowardNegativeInfinity, Rounded(-667, 1000)},
        {T(1, 2), 1, M::roundHalfAwayFromZero, Rounded(1, 1)},
        {T(-1, 2), 1, M::roundHalfAwayFromZero, Rounded(-1, 1)},
        {T(1, 2), 1, M::roundTowardZero, Rounded(0, 1)},
        {T(1, 3), 1, M::quickTime, Rounded(0, 1)},        // to a smaller scale: toward zero
        {T(-1, 3), 1, M::quickTime, Rounded(-1, 1)},      // but a negative time never becomes zero
        {T(1, 3), 1000, M::quickTime, Rounded(334, 1000)},  // to a larger scale: away from zero
        {T(kMaxValue, 1), 1000, M::roundHalfAwayFromZero, kCMTimePositiveInfinity},
        {T(-kMaxValue, 1), 2, M::roundHalfAwayFromZero, kCMTimeNegativeInfinity},
        {noLimit(), 1000, M::roundHalfAwayFromZero, kCMTimePositiveInfinity},
        {kCMTimePositiveInfinity, 1000, M::roundHalfAwayFromZero, kCMTimePositiveInfinity},
        {kCMTimeIndefinite, 1000, M::roundHalfAwayFromZero, kCMTimeIndefinite},
        {kCMTimeInvalid, 1000, M::roundHalfAwayFromZero, kCMTimeInvalid},
        {T(1, 2), 0, M::roundHalfAwayFromZero, kCMTimeInvalid},
    };
    for (const auto& c : cases) {
        // The method is printed as its number because several rows differ in nothing else.
        SCOPED_TRACE(testing::Message() << c.time.description() << " to " << c.timescale << " by method "
                                        << static_cast<int>(c.method));
        expectIdentical(CMTimeConvertScale(c.time, c.timescale, c.method), c.expected);
    }
}

// The expected times show which operand is returned, including its timescale.
struct MinMaxCase {
    CMTime a;
    CMTime b;
    CMTime minimum;
    CMTime maximum;
};

TEST(CMTimeArithmetic, MinimumMaximumAndAbsoluteValue) {
    // For equal operands both functions return the first, so 1/2 against 500/1000 must come back
    // as 1/2. Invalid sorts highest, so it is the maximum of any pair it appears in, and the
    // minimum ignores it when the other time is valid.
    const MinMaxCase cases[] = {
        {T(1, 2), T(500, 1000), T(1, 2), T(1, 2)},  // equal: the first one
        {T(1, 3), T(1, 2), T(1, 3), T(1, 2)},
        {T(1, 2), kCMTimeInvalid, T(1, 2), kCMTimeInvalid},
        {kCMTimeNegativeInfinity, T(1, 2), kCMTimeNegativeInfinity, T(1, 2)},
        {kCMTimeIndefinite, kCMTimePositiveInfinity, kCMTimeIndefinite, kCMTimePositiveInfinity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.description() << " and " << c.b.description());
        expectIdentical(CMTimeMinimum(c.a, c.b), c.minimum);
        expectIdentical(CMTimeMaximum(c.a, c.b), c.maximum);
    }

    // The magnitude of the smallest int64 is 2^63, which does not fit, so over timescale 2 it
    // becomes 2^62 over 1. The flag of a rounded time survives the change of sign.
    const std::pair<CMTime, CMTime> absolute[] = {
        {T(-3, 4), T(3, 4)},
        {T(3, 4), T(3, 4)},
        {Rounded(-1, 3), Rounded(1, 3)},
        {T(std::numeric_limits<int64_t>::min(), 2), T(int64_t(1) << 62, 1)},
        {kCMTimeNegativeInfinity, kCMTimePositiveInfinity},
        {kCMTimePositiveInfinity, kCMTimePositiveInfinity},
        {kCMTimeIndefinite, kCMTimeIndefinite},
        {kCMTimeInvalid, kCMTimeInvalid},
    };
    for (const auto& [time, expected] : absolute) {
        SCOPED_TRACE(time.description());
        expectIdentical(CMTimeAbsoluteValue(time), expected);
    }
}

TEST(CMTimeText, DescriptionNamesValueTimescaleAndSeconds) {
    // The rounding note appears only when the flag is set, and a valid flag over a zero timescale
    // reads as invalid instead of showing a division by zero.
    const std::pair<CMTime, const char*> cases[] = {
        {T(1, 2), "1/2 (0.5 s)"},
        {Rounded(1, 3), "1/3 (0.3333333333333333 s, rounded)"},
        {T(-3, 1000), "-3/1000 (-0.003 s)"},
        {kCMTimeInvalid, "invalid"},
        {kMalformed, "invalid"},
        {kCMTimePositiveInfinity, "+infinity"},
        {kCMTimeNegativeInfinity, "-infinity"},
        {kCMTimeIndefinite, "indefinite"},
    };
    for (const auto& [time, text] : cases) {
        EXPECT_EQ(time.description(), text);
        // GoogleTest uses this printed form in its failure messages, so it must agree with the
        // description.
        EXPECT_EQ(testing::PrintToString(time), text);
    }
}

}  // namespace
}  // namespace platform
