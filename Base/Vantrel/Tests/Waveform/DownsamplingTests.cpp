// Amplitudes from decoded samples: block sizes and counts for the shapes callers meet, both
// scales against the block-mean formula, the stretch of short audio, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Core/CustomView/EffecMusic/EffectAudioWaveformDownsampler.h"
#include "WaveformTestSupport.h"

namespace vantrel::testing {
namespace {

using Type = EffectAudioWaveformType;

// The block means by the definition, in double precision.
std::vector<double> referenceMeans(const std::vector<int16_t>& samples, int64_t perPixel, Type type) {
    std::vector<double> means;
    const auto blocks = static_cast<int64_t>(samples.size()) / perPixel;
    for (int64_t k = 0; k < blocks; ++k) {
        double sum = 0;
        for (int64_t j = 0; j < perPixel; ++j) {
            double value = std::abs(static_cast<double>(samples[static_cast<size_t>(k * perPixel + j)]));
            if (type == Type::logarithmic) {
                value = value == 0 ? -50.0 : std::clamp(20.0 * std::log10(value / 32768.0), -50.0, 0.0);
            }
            sum += value;
        }
        means.push_back(sum / static_cast<double>(perPixel));
    }
    return means;
}

struct Shape {
    const char* name;
    int64_t channels;
    int64_t frames;
    int64_t count;
    int64_t expectedPerPixel;
    size_t expectedLength;
};

TEST(WaveformDownsampling, BlockMeansForTheUsualShapesInBothScales) {
    const std::vector<Shape> shapes{
        {"mono second at 441 values", 1, 44100, 441, 100, 441},
        {"stereo 1000 frames at 3 values, 2 samples left over", 2, 1000, 3, 666, 3},
        {"mono 1000 frames at 300 values gives more than asked", 1, 1000, 300, 3, 333},
        {"a block of 4: exact means", 1, 64, 16, 4, 16},
        {"one value for the whole file", 2, 500, 1, 1000, 1},
    };
    for (const auto& shape : shapes) {
        const auto samples = patternSamples(shape.channels * shape.frames);
        const auto info = samplesInfoOf(samples, shape.channels, shape.frames);
        for (Type type : {Type::linear, Type::logarithmic}) {
            SCOPED_TRACE(std::string(shape.name) + (type == Type::linear ? " linear" : " logarithmic"));
            const auto values = downsampleWaveformSamples(info, shape.count, type);
            ASSERT_TRUE(values);
            ASSERT_EQ(values->size(), shape.expectedLength);
            const auto expected = referenceMeans(samples, shape.expectedPerPixel, type);
            for (size_t k = 0; k < values->size(); ++k) {
                // Float sums of up to 1000 terms: a relative error well below 1e-4.
                EXPECT_NEAR((*values)[k], expected[k], std::abs(expected[k]) * 1e-4 + 1e-3) << "value " << k;
            }
        }
    }
}

TEST(WaveformDownsampling, SilenceAndFullScaleSitAtTheEndsOfEachScale) {
    // Blocks of 256: exact means.
    std::vector<int16_t> samples(512, 0);
    std::fill(samples.begin() + 256, samples.end(), int16_t{-32768});
    const auto info = samplesInfoOf(samples, 1, 512);
    EXPECT_EQ(downsampleWaveformSamples(info, 2, Type::linear), (std::vector<float>{0.0f, 32768.0f}));
    EXPECT_EQ(downsampleWaveformSamples(info, 2, Type::logarithmic), (std::vector<float>{-50.0f, 0.0f}));
}

TEST(WaveformDownsampling, ShortAudioIsStretchedByLinearInterpolation) {
    // Five samples asked for nine values: one value per sample, then x = 4i/8.
    const auto info = samplesInfoOf({0, 100, -300, 300, 1000}, 1, 5);
    const auto values = downsampleWaveformSamples(info, 9, Type::linear);
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, (std::vector<float>{0, 50, 100, 200, 300, 300, 300, 650, 1000}));

    // Channels count: 2 × 2 samples for 5 values still means one value per sample.
    const auto stereo = downsampleWaveformSamples(samplesInfoOf({-8, 8, 0, 16}, 2, 2), 5, Type::linear);
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->size(), 5u);
    EXPECT_EQ(stereo->front(), 8.0f);
    EXPECT_EQ(stereo->back(), 16.0f);

    // A single sample fills every value.
    EXPECT_EQ(downsampleWaveformSamples(samplesInfoOf({-700}, 1, 1), 4, Type::linear),
              (std::vector<float>(4, 700.0f)));
}

TEST(WaveformDownsampling, APartialReadKeepsTheBlockSizeOfTheRequestedRange) {
    // 1000 frames were asked for, 950 arrived: still 3 per pixel, 316 values instead of 333.
    const auto info = samplesInfoOf(patternSamples(950), 1, 1000);
    const auto values = downsampleWaveformSamples(info, 300, Type::linear);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->size(), 316u);
    // Fewer blocks than asked for are stretched to the count.
    const auto half = downsampleWaveformSamples(samplesInfoOf(patternSamples(500), 1, 1000), 100, Type::linear);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->size(), 100u);
}

TEST(WaveformDownsampling, RefusalsAndEmptyResults) {
    const auto info = samplesInfoOf(patternSamples(100), 1, 100);
    EXPECT_FALSE(downsampleWaveformSamples(info, 0, Type::linear));
    EXPECT_FALSE(downsampleWaveformSamples(info, -5, Type::logarithmic));
    EXPECT_FALSE(downsampleWaveformSamples(std::nullopt, 10, Type::linear));

    const auto empty = samplesInfoOf({}, 2, 0);
    const auto none = downsampleWaveformSamples(empty, 10, Type::linear);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    // A stretch past the value limit is refused instead of allocated.
    EXPECT_FALSE(downsampleWaveformSamples(info, kMaxStretchedWaveformValues + 1, Type::linear));
}

TEST(WaveformDownsampling, RepeatedCallsDoNotChangeTheSamples) {
    const auto info = samplesInfoOf(patternSamples(300), 1, 300);
    const auto before = info.buffer;
    const auto first = downsampleWaveformSamples(info, 30, Type::logarithmic);
    downsampleWaveformSamples(info, 7, Type::linear);
    EXPECT_EQ(info.buffer, before);
    EXPECT_EQ(downsampleWaveformSamples(info, 30, Type::logarithmic), first);
}

}  // namespace
}  // namespace vantrel::testing
