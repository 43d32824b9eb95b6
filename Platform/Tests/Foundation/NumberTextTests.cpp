/*
 * Checks doubleDescription from two sides: a table fixes the exact text for chosen doubles, and a
 * second test parses the text back with strtod and expects the same number. The table pins the
 * format, the read-back covers values whose digits are tedious to spell out.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "Platform/Foundation/NumberText.h"

using platform::doubleDescription;

TEST(NumberText, DoubleDescriptionTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        // Whole numbers get ".0"; fractions keep their shortest digits.
        {12, "12.0"},
        {0.25, "0.25"},
        {-40, "-40.0"},
        {0, "0.0"},
        {-0.0, "-0.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-3.5, "-3.5"},
        {123456.789, "123456.789"},
        // The edges of the plain range.
        {0.0001, "0.0001"},
        {-0.0001, "-0.0001"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e15, "1000000000000000.0"},
        // Outside it, one exponent form: shortest digits, signed exponent of two digits or more.
        {0.00009999999999999999, "9.999999999999999e-05"},
        {1e-5, "1e-05"},
        {-1.5e-5, "-1.5e-05"},
        {2.5e-7, "2.5e-07"},
        {1e16, "1e+16"},
        {-1.25e17, "-1.25e+17"},
        {1e100, "1e+100"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {nan, "nan"},
        {-nan, "nan"},
        {inf, "inf"},
        {-inf, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(doubleDescription(c.value), c.text) << c.text;
}

TEST(NumberText, EveryFiniteTextReadsBackExactly) {
    // Several of these carry rounding in their last digits, so a few digits are not enough: 0.3 -
    // 0.1 is 0.19999999999999998, not 0.2.
    const double values[] = {0.1, 1.0 / 3, -2.0 / 3, 4.35, 1e-4 * 3, 6.02214076e23, 1e-300, 8.5e15, 0.3 - 0.1};
    for (double value : values) {
        const std::string text = doubleDescription(value);
        // Plain equality, not a tolerance: one digit too few would read back as a neighbouring
        // double.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
}
