/*
 * Checks the colour helpers through their public functions, comparing components with a small
 * tolerance and hexadecimal text exactly. Tables of named cases cover clamping, rounding, null and
 * non-finite input, and the name is printed when a case fails. Two further tests run 500 generated
 * colours through a conversion and back, which reaches combinations the tables do not list.
 */
#include "Core/Extension/UIColor/UIColorExtension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace dorrik {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The null check must come first, as the lines after it dereference the colour. ASSERT_NE returns
// from this helper only, so a calling loop still goes on to its next case.
void expectComponents(const std::shared_ptr<const UIColor>& colour, double red, double green, double blue,
                      double alpha, const std::string& what) {
    ASSERT_NE(colour, nullptr) << what;
    EXPECT_NEAR(colour->red(), red, 1e-9) << what;
    EXPECT_NEAR(colour->green(), green, 1e-9) << what;
    EXPECT_NEAR(colour->blue(), blue, 1e-9) << what;
    EXPECT_NEAR(colour->alpha(), alpha, 1e-9) << what;
}

// The reading itself is the platform's (its table is in Platform/Tests/UIKit); this is the
// entry point: one case of each row and the fallback, as colours.
TEST(ColorWithHex, GivesTheColourOfTheHexReading) {
    expectComponents(colorWithHex("#FF000080"), 1, 0, 0, 128 / 255.0, "eight digits");
    expectComponents(colorWithHex(" #F5F5F5\n"), 245 / 255.0, 245 / 255.0, 245 / 255.0, 1, "six digits, trimmed");
    // Each short digit is doubled, so "#abc" reads as AA, BB, CC: 170, 187 and 204.
    expectComponents(colorWithHex("#abc"), 170 / 255.0, 187 / 255.0, 204 / 255.0, 1, "three digits");
    expectComponents(colorWithHex("#12345"), 1 / 255.0, 1 / 255.0, 0, 1 / 255.0, "the fallback");
}

TEST(ColorWithHex, RoundTripsThroughHexString) {
    // The fixed seed repeats the same 32-bit values on each run, so a failure can be reproduced.
    // Each value fills all eight digits, alpha included.
    std::mt19937 random(20240101);
    for (int i = 0; i < 500; ++i) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(random()));
        const std::string upper = std::string("#") + digits;
        std::string lower = upper;
        // Passing a negative char to tolower is undefined, hence the cast to unsigned char.
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(hexString(colorWithHex(upper)), upper);
        EXPECT_EQ(hexString(colorWithHex(lower)), upper);
    }
}

// The four components are the input and `text` is the exact output expected.
struct HexStringCase {
    const char* name;
    double red, green, blue, alpha;
    const char* text;
};

TEST(HexString, RoundsHalvesAwayFromZeroAndKeepsOddValuesDefined) {
    // For the negative half, -0.5 × 255 is -127.5, which rounds to -128 and prints as FFFFFF80.
    // The huge value saturates at the largest int64_t, whose low 32 bits are all ones.
    const HexStringCase cases[] = {
        {"opaque white", 1, 1, 1, 1, "#FFFFFFFF"},
        {"half rounds up", 0.5, 0, 0, 1, "#800000FF"},
        {"transparent black", 0, 0, 0, 0, "#00000000"},
        {"above one keeps its digits", 1.5, 0, 0, 1, "#17F0000FF"},
        {"negative half rounds away", -0.5, 0, 0, 1, "#FFFFFF800000FF"},
        {"NaN counts as zero", kNaN, 1, 1, 1, "#00FFFFFF"},
        {"infinities count as zero", kInfinity, -kInfinity, 0, 1, "#000000FF"},
        {"huge saturates", 1e300, 0, 0, 1, "#FFFFFFFF0000FF"},
        {"huge negative saturates", -1e300, 0, 0, 1, "#000000FF"},  // low 32 bits of the minimum are 0
    };
    for (const auto& item : cases) {
        auto colour = UIColor::make(item.red, item.green, item.blue, item.alpha);
        EXPECT_EQ(hexString(colour), item.text) << item.name;
        EXPECT_EQ(hexStringFrom(colour), item.text) << item.name;
    }
    EXPECT_EQ(hexString(nullptr), "#00000000");
}

// `ratio` is the input; the four components are the expected mixture.
struct BlendCase {
    const char* name;
    double ratio;
    double red, green, blue, alpha;
};

TEST(BlendedWith, MixesEveryComponentWithAClampedRatio) {
    // The two colours differ in every component, so a component left unmixed would show. At a
    // quarter, blue is 0.75 × 0.2 + 0.25 × 0.6 = 0.3.
    auto from = UIColor::make(1, 0, 0.2, 1);
    auto to = UIColor::make(0, 1, 0.6, 0);
    const BlendCase cases[] = {
        {"zero gives this colour", 0, 1, 0, 0.2, 1},
        {"one gives the other", 1, 0, 1, 0.6, 0},
        {"a quarter", 0.25, 0.75, 0.25, 0.3, 0.75},
        {"above one clamps", 2, 0, 1, 0.6, 0},
        {"below zero clamps", -1, 1, 0, 0.2, 1},
        {"NaN counts as zero", kNaN, 1, 0, 0.2, 1},
        {"infinity clamps", kInfinity, 0, 1, 0.6, 0},
    };
    for (const auto& item : cases)
        expectComponents(blendedWith(from, to, item.ratio), item.red, item.green, item.blue, item.alpha, item.name);
    // Components are mixed without weighting by alpha, so half of a null colour halves red, blue
    // and alpha alike.
    expectComponents(blendedWith(from, nullptr, 0.5), 0.5, 0, 0.1, 0.5, "no other colour counts as zeros");
    expectComponents(blendedWith(nullptr, to, 0.5), 0, 0.5, 0.3, 0, "no colour counts as zeros");
}

TEST(AdjustedBrightness, ChangesBrightnessWithinItsRangeOnly) {
    auto orange = UIColor::make(0.9, 0.45, 0.09, 0.7);  // brightness 0.9
    // 0.9 + 0.3 is cut to 1, and the other components scale by the same 1 / 0.9: 0.45 becomes 0.5
    // and 0.09 becomes 0.1.
    expectComponents(adjustedBrightness(orange, 0.3), 1, 0.5, 0.1, 0.7, "clamped at 1, hue and saturation kept");
    expectComponents(adjustedBrightness(orange, -2), 0, 0, 0, 0.7, "clamped at 0: black of the same alpha");
    expectComponents(adjustedBrightness(orange, -0.45), 0.45, 0.225, 0.045, 0.7, "halved");
    expectComponents(adjustedBrightness(orange, kNaN), 0.9, 0.45, 0.09, 0.7, "NaN changes nothing");
    expectComponents(adjustedBrightness(UIColor::make(0.5, 0.5, 0.5, 1), 0.2), 0.7, 0.7, 0.7, 1, "grey stays grey");
    expectComponents(adjustedBrightness(UIColor::make(0, 0, 0, 1), 0.5), 0.5, 0.5, 0.5, 1, "black brightens to grey");
}

// A change of 0 still goes through HSB and back, so this exercises both conversions. The
// components lie in [0, 1), so the brightness clamp does not alter them.
TEST(AdjustedBrightness, NoChangeKeepsColoursOfEveryHue) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 500; ++i) {
        const double r = unit(random), g = unit(random), b = unit(random), a = unit(random);
        expectComponents(adjustedBrightness(UIColor::make(r, g, b, a), 0), r, g, b, a, "random colour");
    }
}

}  // namespace
}  // namespace dorrik
