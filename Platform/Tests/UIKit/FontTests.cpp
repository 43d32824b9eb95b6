/*
 * Checks how a font's weight and size turn into a Pango face and into measurements. Weights are
 * tested from two sides: the size measured for a sample text, and the face that Pango reports
 * after loading the font. Sizes are tested through the metrics, which must grow in proportion, and
 * through unusable values, which must give an empty font. The helper that asks Pango directly
 * holds the text lock while it does so.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Platform/UIKit/TextRenderer.h"
#include "Platform/UIKit/TextRendererPango.h"
#include "Platform/UIKit/UIFont.h"

using namespace platform;

namespace {

const std::string kSample = "Timeline 00:12.5 Wafer";

// The family and style of the face Pango actually loads for a font.
std::string loadedFace(const UIFont& font) {
    // Held until the function returns, so it covers every Pango call below, the releases included.
    const auto lock = text::pangoLock();
    PangoFontDescription* description = text::newDescription(font);
    PangoFont* loaded =
        pango_context_load_font(text::measuringContext(), description);
    // Freed before the null check so that both ways out release it.
    pango_font_description_free(description);
    if (!loaded) return "none";
    PangoFontDescription* actual = pango_font_describe(loaded);
    // The family name belongs to the description, so it is copied into the string before the
    // description is freed.
    std::string face = pango_font_description_get_family(actual);
    face += pango_font_description_get_weight(actual) >= PANGO_WEIGHT_BOLD ? " Bold" : " Book";
    pango_font_description_free(actual);
    g_object_unref(loaded);
    return face;
}

}  // namespace

// Below semibold is the book face, semibold and heavier the bold face; so medium text
// measures exactly like regular text, and semibold like bold.
TEST(UIFont, WeightsPickOneOfTwoFaces) {
    struct Case {
        const char* name;
        UIFont::Weight weight;
        bool bold;
    };
    const Case cases[] = {
        {"ultraLight", UIFont::Weight::ultraLight(), false}, {"light", UIFont::Weight::light(), false},
        {"regular", UIFont::Weight::regular(), false},       {"medium", UIFont::Weight::medium(), false},
        {"semibold", UIFont::Weight::semibold(), true},      {"bold", UIFont::Weight::bold(), true},
        {"heavy", UIFont::Weight::heavy(), true},            {"black", UIFont::Weight::black(), true},
    };
    const CGSize regular = TextRenderer::measure(kSample, *UIFont::systemFontOfSize(11));
    const CGSize bold = TextRenderer::measure(kSample, *UIFont::boldSystemFontOfSize(11));
    // The table below tells the faces apart by size, which works only if the two sizes differ.
    ASSERT_GT(bold.width, regular.width);
    for (const Case& c : cases) {
        const auto font = UIFont::systemFontOfSize(11, c.weight);
        EXPECT_EQ(font->isBold(), c.bold) << c.name;
        EXPECT_EQ(TextRenderer::measure(kSample, *font), c.bold ? bold : regular) << c.name;
        EXPECT_EQ(loadedFace(*font), c.bold ? "DejaVu Sans Bold" : "DejaVu Sans Book") << c.name;
    }
}

TEST(UIFont, MetricsScaleWithTheSize) {
    const auto font = UIFont::systemFontOfSize(8, UIFont::Weight::medium());
    EXPECT_EQ(font->pointSize(), 8);
    EXPECT_GT(font->ascender(), 0);
    EXPECT_LT(font->descender(), 0);
    // The descender is negative, so subtracting it adds the part below the baseline.
    EXPECT_DOUBLE_EQ(font->lineHeight(), font->ascender() - font->descender());
    // One line of text is one line height tall.
    EXPECT_DOUBLE_EQ(TextRenderer::measure("Ag", *font).height, font->lineHeight());

    const auto twice = UIFont::systemFontOfSize(16);
    // Pango measures in whole units of 1 / PANGO_SCALE point, so doubling a rounded value may miss
    // the larger font's value by a unit or two.
    EXPECT_NEAR(twice->lineHeight(), 2 * font->lineHeight(), 2.0 / PANGO_SCALE);
    // Rounding can add up along the line, so the tolerance is two units for each of the 22
    // characters, 44 / 1024 or about 0.04 points.
    EXPECT_NEAR(TextRenderer::measure(kSample, *twice).width, 2 * TextRenderer::measure(kSample, *font).width,
                kSample.size() * 2.0 / PANGO_SCALE);
    EXPECT_EQ(font->withSize(16)->lineHeight(), twice->lineHeight());

    EXPECT_EQ(UIFont::systemFontOfSize(1e12)->pointSize(), 1000);
    // NaN is listed apart from zero and negative sizes because every ordered comparison with it is
    // false, so a check like size <= 0 would not catch it.
    for (CGFloat bad : {0.0, -4.0, std::nan("")}) {
        const auto empty = UIFont::systemFontOfSize(bad);
        EXPECT_EQ(empty->pointSize(), 0);
        EXPECT_EQ(empty->lineHeight(), 0);
        EXPECT_EQ(TextRenderer::measure("abc", *empty), CGSize(0, 0));
    }
}
