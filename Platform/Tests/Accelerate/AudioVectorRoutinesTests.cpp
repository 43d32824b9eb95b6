// The vector routines against their formulas, with strides and the decibel edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/Accelerate/vDSP.h"

namespace platform {
namespace {

// Checks conversion, absolute value, decibels, clipping and filtered decimation on float vectors.
// The tests pass pointers, strides and a count and compare the output with values worked out from
// the formula. Where stride gaps matter, output vectors start with a marker such as 99 or 7, so a
// write into a gap shows. Results that float can hold exactly are compared for equality, while
// logarithms and the mean of rounded thirds get a tolerance.
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(VectorRoutines, IntegerToFloatCoversTheWholeRangeAndHonoursStrides) {
    const std::vector<short> in{-32768, -1, 0, 1, 32767, 7};
    std::vector<float> out(6, 99.0f);
    // A float has 24 significant bits, so each 16-bit integer converts exactly and equality is
    // right.
    vDSP_vflt16(in.data(), 1, out.data(), 1, in.size());
    EXPECT_EQ(out, (std::vector<float>{-32768.0f, -1.0f, 0.0f, 1.0f, 32767.0f, 7.0f}));

    // Every second input into every third output; the gaps stay untouched.
    std::vector<float> strided(7, 99.0f);
    // Reads inputs 0, 2 and 4 and writes outputs 0, 3 and 6, the last element of the seven.
    vDSP_vflt16(in.data(), 2, strided.data(), 3, 3);
    EXPECT_EQ(strided, (std::vector<float>{-32768.0f, 99, 99, 0.0f, 99, 99, 32767.0f}));
}

TEST(VectorRoutines, AbsoluteValueInPlaceAndStrided) {
    std::vector<float> values{-32768.0f, -0.5f, 0.0f, 3.0f};
    vDSP_vabs(values.data(), 1, values.data(), 1, values.size());
    EXPECT_EQ(values, (std::vector<float>{32768.0f, 0.5f, 0.0f, 3.0f}));

    const std::vector<float> in{-1, 5, -2, 5, -3};
    std::vector<float> out(3, 0.0f);
    vDSP_vabs(in.data(), 2, out.data(), 1, 3);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3}));
}

// Flag 1 takes 20 times the logarithm of value over reference, flag 0 takes 10 times: 3276.8 over
// 32768 is 0.1, hence -20 and -10.
struct DecibelCase {
    float value;
    unsigned int flag;
    float expected;
};

TEST(VectorRoutines, DecibelsFollowTheAmplitudeAndPowerFormulas) {
    const float reference = 32768.0f;
    const std::vector<DecibelCase> cases{
        {32768.0f, 1, 0.0f},
        {16384.0f, 1, 20.0f * std::log10(0.5f)},
        {3276.8f, 1, -20.0f},
        {3276.8f, 0, -10.0f},
        {327.68f, 0, -20.0f},
        {65536.0f, 1, 20.0f * std::log10(2.0f)},
        {0.0f, 1, -kInf},
        {0.0f, 0, -kInf},
    };
    for (const auto& c : cases) {
        float out = 0;
        vDSP_vdbcon(&c.value, 1, &reference, &out, 1, 1, c.flag);
        // Infinity minus infinity is NaN, so a tolerance check would fail even on the right
        // result.
        if (std::isinf(c.expected)) {
            EXPECT_EQ(out, c.expected) << c.value;
        } else {
            EXPECT_NEAR(out, c.expected, 1e-4f) << c.value << " flag " << c.flag;
        }
    }
}

TEST(VectorRoutines, ClippingTurnsMinusInfinityIntoTheFloor) {
    const float reference = 32768.0f;
    std::vector<float> values{0.0f, 32768.0f, 1.0f, 65536.0f};
    // 1.0 gives about -90.3 and 65536 about 6.02 decibels; the clip moves them to -50 and 0.
    vDSP_vdbcon(values.data(), 1, &reference, values.data(), 1, values.size(), 1);
    const float low = -50.0f, high = 0.0f;
    vDSP_vclip(values.data(), 1, &low, &high, values.data(), 1, values.size());
    EXPECT_EQ(values[0], -50.0f);  // log of silence
    EXPECT_EQ(values[1], 0.0f);
    EXPECT_EQ(values[2], -50.0f);  // -90 dB
    EXPECT_EQ(values[3], 0.0f);    // above full scale

    const std::vector<float> in{-9, 100, 0.25f, 100, 9};
    std::vector<float> out(5, 7.0f);
    const float a = -1.0f, b = 1.0f;
    vDSP_vclip(in.data(), 2, &a, &b, out.data(), 2, 3);
    EXPECT_EQ(out, (std::vector<float>{-1, 7, 0.25f, 7, 1}));
}

TEST(VectorRoutines, DecimationSumsEachWindowTimesTheFilter) {
    // Windows of 3 starting every 2 values: they overlap by one.
    const std::vector<float> in{1, 2, 3, 4, 5, 6, 7};
    const std::vector<float> filter{1.0f, 10.0f, 100.0f};
    std::vector<float> out(3, 0.0f);
    // Output 0 is 1 + 20 + 300 = 321; the second window starts at index 2 and gives 3 + 40 + 500.
    vDSP_desamp(in.data(), 2, filter.data(), out.data(), 3, 3);
    EXPECT_EQ(out, (std::vector<float>{321, 543, 765}));

    // A uniform filter over whole blocks gives each block's mean; exact for a block of 4.
    const std::vector<float> blocks{1, 2, 3, 6, 10, 10, 10, 10, 8};
    const std::vector<float> quarter(4, 0.25f);
    std::vector<float> means(2, 0.0f);
    // The trailing 8 belongs to no full block and is left out.
    vDSP_desamp(blocks.data(), 4, quarter.data(), means.data(), 2, 4);
    EXPECT_EQ(means, (std::vector<float>{3, 10}));

    // Other block lengths sum rounded terms: close, not exact.
    const std::vector<float> third(3, 1.0f / 3.0f);
    const std::vector<float> triple{32768, 32768, 32768};
    float mean = 0;
    vDSP_desamp(triple.data(), 3, third.data(), &mean, 1, 3);
    EXPECT_NEAR(mean, 32768.0f, 0.01f);
}

TEST(VectorRoutines, DecimationOfManyOutputsMatchesOneSumPerOutputInOrder) {
    // Seven outputs (four at a time, then the rest), each the in-order float sum.
    std::vector<float> in(7 * 5 + 2);
    for (size_t i = 0; i < in.size(); ++i) in[i] = 0.1f * static_cast<float>(i) - 1.3f;
    const std::vector<float> filter{0.3f, -1.7f, 2.9f, 0.001f, 5.5f, 0.25f, -0.125f};
    std::vector<float> out(7, 0.0f);
    vDSP_desamp(in.data(), 5, filter.data(), out.data(), 7, 7);
    for (size_t n = 0; n < 7; ++n) {
        float expected = 0.0f;
        // Float addition depends on the order, so equality holds only if the routine adds each
        // output's terms in rising p too.
        for (size_t p = 0; p < 7; ++p) expected += in[n * 5 + p] * filter[p];
        EXPECT_EQ(out[n], expected) << n;
    }
}

}  // namespace
}  // namespace platform
