/*
 * Measures and draws text, then judges the drawing by the ink it leaves rather than by stored
 * pictures. A test builds a style, draws into a transparent image, and reduces that image to the
 * box of its inked pixels or to its strongest colour. Expected values are mostly derived from the
 * font's own metrics and from TextRenderer::measure, so they do not hang on exact glyph shapes.
 * Measuring is tested first because the drawing tests build on it, above all the one for
 * shrinking.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "Platform/Testing/PixelProbe.h"
#include "Platform/UIKit/NSString.h"
#include "Platform/UIKit/TextRenderer.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIGraphicsImageRenderer.h"

using namespace platform;

namespace {

// Long enough to overflow the narrow widths used below at every font size tested, with spaces to
// wrap at.
const std::string kLong = "Summer holiday at the seaside, day two";

// The box of pixels with any ink, in points; none for a blank image.
std::optional<CGRect> inkBox(const std::shared_ptr<const UIImage>& image) {
    // Needs an image that was not made opaque, since any alpha above zero counts as ink.
    const CGImage& bitmap = image->cgImage();
    // The box starts inside out, so the first inked pixel sets all four edges. If maxX is still -1
    // at the end, no pixel had ink.
    int minX = bitmap.width(), minY = bitmap.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixelAt(x, y)->a > 0) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxX < 0) return std::nullopt;
    const CGFloat s = image->scale();
    // The maximum is the index of the last inked pixel, so its far edge is one further. At scale
    // 2, ink in columns 4 to 7 gives x 2 and width (7 + 1 - 4) / 2 = 2 points.
    return CGRect{minX / s, minY / s, (maxX + 1 - minX) / s, (maxY + 1 - minY) / s};
}

// Draws the text as a label into `rect` of a canvas of `canvas` points at `scale`.
std::shared_ptr<const UIImage> drawText(const std::string& text, const CGRect& rect, const TextDrawingStyle& style,
                                        CGSize canvas = {200, 60}, CGFloat scale = 2) {
    // The canvas must stay transparent: on an opaque one inkBox would report the whole image.
    return UIGraphicsImageRenderer::make(canvas, {scale, false})->imageActions([&](auto& context) {
        TextRenderer::draw(context.cgContext().cairo(), text, rect, style);
    });
}

// The most opaque pixel's colour (glyph outlines have gaps, so the box centre may be blank).
Pixel strongestInk(const std::shared_ptr<const UIImage>& image) {
    // Later pixels replace this only with a higher alpha, so among equals the first in reading
    // order wins.
    Pixel best{};
    const CGImage& bitmap = image->cgImage();
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (const auto p = bitmap.pixelAt(x, y); p->a > best.a) best = *p;
    return best;
}

// The defaults describe a label of one line that is cut off at its end.
TextDrawingStyle styleOf(CGFloat size, NSLineBreakMode mode = NSLineBreakMode::byTruncatingTail, int64_t lines = 1) {
    TextDrawingStyle style;
    style.font = UIFont::systemFontOfSize(size);
    style.lineBreakMode = mode;
    style.numberOfLines = lines;
    return style;
}

}  // namespace

TEST(TextMeasure, WrapsAtTheWidthAndCountsLines) {
    const auto font = UIFont::systemFontOfSize(12);
    // Without a width there is no wrapping, so the text stays on one line however long it is.
    const CGSize one = TextRenderer::measure(kLong, *font);
    EXPECT_DOUBLE_EQ(one.height, font->lineHeight());
    // Unrounded: labels round up to the pixel grid themselves.
    EXPECT_NE(one.width, std::floor(one.width));

    const CGSize wrapped = TextRenderer::measure(kLong, *font, 100);
    EXPECT_LE(wrapped.width, 100);
    // Recovers the line count from the height. The exact comparison below then proves that the
    // height is a whole multiple of the line height, with no extra spacing.
    const int lines = static_cast<int>(std::lround(wrapped.height / font->lineHeight()));
    EXPECT_GE(lines, 3);
    EXPECT_DOUBLE_EQ(wrapped.height, lines * font->lineHeight());
    // The line limit caps the height; without it the same text takes at least three lines.
    EXPECT_DOUBLE_EQ(TextRenderer::measure(kLong, *font, 100, 2).height, 2 * font->lineHeight());

    // Explicit line breaks count even when no width is given.
    EXPECT_DOUBLE_EQ(TextRenderer::measure("a\nb\nc", *font).height, 3 * font->lineHeight());
    // Empty text has no height either, not that of one blank line.
    EXPECT_EQ(TextRenderer::measure("", *font), CGSize(0, 0));
    // A word wider than the width is broken inside.
    EXPECT_LE(TextRenderer::measure("Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", *font, 50).width, 50);
    // Invalid UTF-8 is measured as replacement characters, not dropped.
    EXPECT_GT(TextRenderer::measure("ab\xff\xfe", *font).width, TextRenderer::measure("ab", *font).width);
}

TEST(TextMeasure, BoundingRectWrapsOnlyWithLineFragmentOrigin) {
    const auto font = UIFont::systemFontOfSize(8, UIFont::Weight::medium());
    // The second attribute is the colour, which measuring does without.
    const NSStringAttributes attributes{font, nullptr};
    const NSString text(kLong);
    const CGRect oneLine = text.boundingRectWith({300, 30}, NSStringDrawingOptions::none, attributes);
    EXPECT_EQ(oneLine.origin, CGPointZero);
    EXPECT_EQ(oneLine.size, TextRenderer::measure(kLong, *font));
    // At 60 points wide the text needs more height than the 30 offered, and the result reports the
    // full height.
    const CGRect wrapped = text.boundingRectWith({60, 30}, NSStringDrawingOptions::usesLineFragmentOrigin, attributes);
    EXPECT_LE(wrapped.size.width, 60);
    EXPECT_GT(wrapped.size.height, 30) << "the height is not limited";
    EXPECT_EQ(text.sizeWithAttributes(attributes), oneLine.size);
    // Without a font in the attributes, the system font of 12 points.
    EXPECT_EQ(text.sizeWithAttributes({}), TextRenderer::measure(kLong, *UIFont::systemFontOfSize(12)));
}

// Layout does not depend on the drawing scale: the ink lands in the same place in points.
TEST(TextDrawing, InkIsTheSameAtEveryScale) {
    const auto style = styleOf(14);
    const auto at2 = inkBox(drawText("Wafer 12", {10, 10, 150, 40}, style, {200, 60}, 2));
    const auto at3 = inkBox(drawText("Wafer 12", {10, 10, 150, 40}, style, {200, 60}, 3));
    ASSERT_TRUE(at2 && at3);
    // Half a point is one pixel at scale 2, the coarser of the two, so edge smoothing can move the
    // ink by that much without a change in layout.
    EXPECT_NEAR(at2->minX(), at3->minX(), 0.5);
    EXPECT_NEAR(at2->maxX(), at3->maxX(), 0.5);
    EXPECT_NEAR(at2->midY(), at3->midY(), 0.5);
}

TEST(TextDrawing, TruncationStaysInsideTheWidth) {
    const CGRect rect{20, 10, 80, 30};
    // Clipping and the two wrapping modes run through the same checks: with one line allowed, they
    // too must stay between x 20 and 100.
    for (NSLineBreakMode mode : {NSLineBreakMode::byTruncatingTail, NSLineBreakMode::byTruncatingHead,
                                 NSLineBreakMode::byTruncatingMiddle, NSLineBreakMode::byClipping,
                                 NSLineBreakMode::byWordWrapping, NSLineBreakMode::byCharWrapping}) {
        const auto image = drawText(kLong, rect, styleOf(14, mode));
        const auto ink = inkBox(image);
        ASSERT_TRUE(ink) << int(mode);
        EXPECT_GE(ink->minX(), rect.minX() - 0.5) << int(mode);
        EXPECT_LE(ink->maxX(), rect.maxX() + 0.5) << int(mode);
        // Truncated text ends close to the edge (the ellipsis); one line only.
        EXPECT_LT(ink->height(), 2 * UIFont::systemFontOfSize(14)->lineHeight()) << int(mode);
    }
    // The tail ellipsis follows the words that fit.
    const auto tail = inkBox(drawText(kLong, rect, styleOf(14)));
    const auto word = inkBox(drawText("Summer", rect, styleOf(14)));
    ASSERT_TRUE(tail && word);
    // Ink clearly beyond the first word shows that the text was cut at the edge of the rect, not
    // right after "Summer".
    EXPECT_GT(tail->maxX(), word->maxX() + 5);
    writePNG(drawText(kLong, rect, styleOf(14)), "Text/truncated-tail");

    // Two lines allowed: the text wraps and the second line is truncated, still in bounds.
    const auto twoLines = drawText(kLong, {20, 0, 80, 60}, styleOf(14, NSLineBreakMode::byTruncatingTail, 2));
    writePNG(twoLines, "Text/two-lines");
    const auto two = inkBox(twoLines);
    ASSERT_TRUE(two);
    // The rect ends at 20 + 80 = 100, with one pixel of tolerance at scale 2.
    EXPECT_LE(two->maxX(), 100.5);
    const CGFloat line = UIFont::systemFontOfSize(14)->lineHeight();
    // Taller than one line proves the wrap, and the next check rules out a third line.
    EXPECT_GT(two->height(), line);
    EXPECT_LT(two->height(), 2 * line + 1);
}

TEST(TextDrawing, AlignmentAndVerticalCentring) {
    // Covers the whole default canvas, so the three alignments are expected at x 0, 100 and 200.
    const CGRect rect{0, 0, 200, 60};
    std::optional<CGRect> boxes[3];
    const NSTextAlignment alignments[3] = {NSTextAlignment::left, NSTextAlignment::center, NSTextAlignment::right};
    for (int i = 0; i < 3; ++i) {
        auto style = styleOf(12);
        style.alignment = alignments[i];
        boxes[i] = inkBox(drawText("Wafer", rect, style));
        ASSERT_TRUE(boxes[i]);
    }
    EXPECT_LT(boxes[0]->minX(), 2);
    EXPECT_NEAR(boxes[1]->midX(), 100, 2);
    EXPECT_GT(boxes[2]->maxX(), 198);
    // The line box (not the ink) is centred: the ink of "Wafer" sits between ascender and baseline.
    const auto font = UIFont::systemFontOfSize(12);
    // The rect is 60 high, so its middle is at 30 and the line box starts half a line height above
    // that. "Wafer" has no descender, so its ink must end by the baseline, one ascender below the
    // top.
    const CGFloat top = 30 - font->lineHeight() / 2;
    EXPECT_GE(boxes[0]->minY(), top - 0.5);
    EXPECT_LE(boxes[0]->maxY(), top + font->ascender() + 0.5);

    auto natural = styleOf(12);
    natural.alignment = NSTextAlignment::natural;
    // For this left-to-right text, natural has to give exactly the same ink as left.
    EXPECT_EQ(inkBox(drawText("Wafer", rect, natural)), boxes[0]);
}

// Shrink-to-fit narrows the drawn font, never below the factor, then truncates.
TEST(TextDrawing, ShrinkToFitTable) {
    const auto font = UIFont::systemFontOfSize(11, UIFont::Weight::medium());
    // The width at full size. The cases are fractions of it, so they do not depend on how wide the
    // font happens to be.
    const CGFloat natural = TextRenderer::measure(kLong, *font).width;
    struct Case {
        const char* name;
        bool adjusts;
        CGFloat factor;
        CGFloat width;
        CGFloat expectedSize;  // 0: between the factor's size and 11, fitting exactly
    };
    // At 0.6 of the width the text needs roughly 6.6 points, well above the 3.3 that factor 0.3
    // allows, so it fits. At half the width it would need about 5.5, but factor 0.9 stops it at
    // 9.9 and the rest is truncated.
    const Case cases[] = {
        {"fits already", true, 0.3, natural + 1, 11},
        {"shrinks to fit", true, 0.3, natural * 0.6, 0},
        {"stops at the factor", true, 0.9, natural * 0.5, 11 * 0.9},
        {"off", false, 0.3, natural * 0.6, 11},
        {"factor 0 means no shrinking", true, 0, natural * 0.6, 11},
        {"NaN factor", true, std::nan(""), natural * 0.6, 11},
    };
    for (const Case& c : cases) {
        TextDrawingStyle style;
        style.font = font;
        style.adjustsFontSizeToFitWidth = c.adjusts;
        style.minimumScaleFactor = c.factor;
        const CGFloat size = TextRenderer::drawnPointSize(kLong, c.width, style);
        if (c.expectedSize > 0) {
            EXPECT_NEAR(size, c.expectedSize, 1e-9) << c.name;
        } else {
            EXPECT_LT(size, 11) << c.name;
            EXPECT_GE(size, 11 * c.factor) << c.name;
            EXPECT_LE(TextRenderer::measure(kLong, *font->withSize(size)).width, c.width) << c.name;
            // A size 2% larger would already overflow, so the size found is close to the largest
            // that fits and not merely small enough.
            EXPECT_GT(TextRenderer::measure(kLong, *font->withSize(size * 1.02)).width, c.width) << c.name;
        }
        const auto ink = inkBox(drawText(kLong, {0, 0, c.width, 30}, style, {300, 30}));
        ASSERT_TRUE(ink) << c.name;
        // Holds for the cases that do not shrink as well, because there the text is truncated to
        // the width.
        EXPECT_LE(ink->maxX(), c.width + 0.5) << c.name;
    }
    // Only for one-line text.
    TextDrawingStyle twoLines;
    twoLines.font = font;
    twoLines.adjustsFontSizeToFitWidth = true;
    twoLines.minimumScaleFactor = 0.3;
    twoLines.numberOfLines = 2;
    // Half the width would call for shrinking, yet with two lines allowed the size stays at 11.
    EXPECT_EQ(TextRenderer::drawnPointSize(kLong, natural / 2, twoLines), 11);
}

TEST(TextDrawing, ColourAndDegenerateInput) {
    auto style = styleOf(20);
    style.color = UIColor::make(0, 0, 2, 1);  // clamped to blue
    const auto image = drawText("W", {0, 0, 60, 60}, style);
    EXPECT_EQ(strongestInk(image), (Pixel{0, 0, 255, 255}));

    // Nothing drawn, nothing failing.
    EXPECT_FALSE(inkBox(drawText("", {0, 0, 60, 60}, style)));
    EXPECT_FALSE(inkBox(drawText("W", {0, 0, 0, 60}, style)));
    EXPECT_FALSE(inkBox(drawText("W", CGRectNull, style)));
    EXPECT_FALSE(inkBox(drawText("W", {0, 0, std::nan(""), 60}, style)));
    // There is no image to check: a null cairo context has to be accepted without a crash.
    TextRenderer::draw(nullptr, "W", {0, 0, 10, 10}, style);
    const auto collapsed = UIGraphicsImageRenderer::make({60, 60}, {1, false})->imageActions([&](auto& context) {
        // Cairo refuses a scale of zero and puts the context into an error state, so the next call
        // draws with a context that has already failed. The renderer must still return an image,
        // and a blank one.
        cairo_scale(context.cgContext().cairo(), 0, 1);
        TextRenderer::draw(context.cgContext().cairo(), "W", {0, 0, 60, 60}, style);
    });
    EXPECT_FALSE(inkBox(collapsed));

    // Defaults: system 17, black.
    const auto plain = drawText("W", {0, 0, 60, 60}, TextDrawingStyle{});
    EXPECT_EQ(strongestInk(plain), (Pixel{0, 0, 0, 255}));
    // The default of 17 points against 20 gives a ratio of 0.85. The looser 0.7 leaves room for
    // pixel rounding while ruling out a much smaller default.
    EXPECT_GT(inkBox(plain)->height(), inkBox(image)->height() * 0.7);
}

TEST(TextDrawing, StringDrawingStartsAtTheTop) {
    const auto font = UIFont::systemFontOfSize(10);
    const auto image = UIGraphicsImageRenderer::make({100, 100}, {2, false})->imageActions([&](auto&) {
        // Takes no context: the string draws into the current one, which the renderer has pushed
        // for the length of this closure.
        NSString(kLong).drawIn({0, 0, 60, 100}, {font, UIColor::black()});
    });
    const auto ink = inkBox(image);
    ASSERT_TRUE(ink);
    // The ink starts within the first line. Text centred in the 100 points of height, as a label's
    // would be, would start further down.
    EXPECT_LT(ink->minY(), font->lineHeight());
    EXPECT_LE(ink->maxX(), 60.5);
    // More than two lines of ink shows that this way of drawing wraps at the rect's width of 60
    // without being given a line count.
    EXPECT_GT(ink->height(), 2 * font->lineHeight());
}
