// Labels: intrinsic size on the pixel grid, faces by weight, drawing inside the bounds,
// shrink-to-fit narrowing only the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "Platform/Testing/PixelProbe.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/Render.h"
#include "Platform/UIKit/TextRenderer.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIScreen.h"

namespace platform {
namespace {

// The right-most column (in pixels) holding any ink, or -1.
int rightmostInk(const std::shared_ptr<const UIImage>& image) {
    const CGImage& bitmap = image->cgImage();
    // Scanning from the right means the first inked pixel already gives the answer. Ink is any
    // alpha above 0, so the rendered view must have no background.
    for (int x = bitmap.width() - 1; x >= 0; --x)
        for (int y = 0; y < bitmap.height(); ++y)
            if (bitmap.pixelAt(x, y)->a > 0) return x;
    return -1;
}

// How many pixel rows hold any ink.
int inkHeight(const std::shared_ptr<const UIImage>& image) {
    const CGImage& bitmap = image->cgImage();
    int top = -1, bottom = -1;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixelAt(x, y)->a > 0) {
                // The top is set once and the bottom moves with each inked row. The result is the
                // span between them, blank rows included: ink in rows 4 to 9 gives 9 − 4 + 1 = 6.
                if (top < 0) top = y;
                bottom = y;
                // One inked pixel settles the row; this leaves only the inner loop.
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

class LabelTest : public UIFixture {};

TEST_F(LabelTest, IntrinsicSizeIsThePixelGridCeilingOfTheMeasure) {
    for (CGFloat scale : {2.0, 3.0}) {
        // The intrinsic size is rounded to the main screen's pixels, so the scale has to be set
        // before the size is read.
        UIScreen::main()->setScale(scale);
        for (const char* text : {"Hi", "Music clip 01", "0:03.5", "Wide WWW text"}) {
            auto label = UILabel::make();
            label->setFont(UIFont::systemFontOfSize(11, UIFont::Weight::medium()));
            label->setText(text);
            const CGSize measure = TextRenderer::measure(text, *label->font());
            const CGSize size = label->intrinsicContentSize();
            // A measure of 10.3 at scale 2 is 20.6 pixels, rounded up to 21, or 10.5 points. The
            // 1e-9 keeps a product that is a hair above a whole pixel through floating-point error
            // from costing an extra pixel.
            EXPECT_DOUBLE_EQ(size.width, std::ceil(measure.width * scale - 1e-9) / scale) << text << " @" << scale;
            EXPECT_DOUBLE_EQ(size.height, std::ceil(measure.height * scale - 1e-9) / scale) << text << " @" << scale;
            EXPECT_GE(size.width, measure.width);
            // Rounding up never cuts the text, and it adds less than one pixel.
            EXPECT_LT(size.width - measure.width, 1 / scale);
        }
    }
    auto empty = UILabel::make();
    // A label whose text was never set and one with an empty text both take no space, not even the
    // height of a line.
    EXPECT_EQ(empty->intrinsicContentSize(), (CGSize{0, 0}));
    empty->setText("");
    EXPECT_EQ(empty->intrinsicContentSize(), (CGSize{0, 0}));
}

TEST_F(LabelTest, MediumMeasuresLikeRegularAndSemiboldLikeBold) {
    auto sizeWith = [](UIFont::Weight weight) {
        auto label = UILabel::make();
        label->setFont(UIFont::systemFontOfSize(8, weight));
        label->setText("Effect 12");
        return label->intrinsicContentSize();
    };
    EXPECT_EQ(sizeWith(UIFont::Weight::medium()), sizeWith(UIFont::Weight::regular()));
    EXPECT_EQ(sizeWith(UIFont::Weight::semibold()), sizeWith(UIFont::Weight::bold()));
    // Shows that the two faces really differ at this size; otherwise the equalities above would
    // hold for any mapping.
    EXPECT_GT(sizeWith(UIFont::Weight::bold()).width, sizeWith(UIFont::Weight::regular()).width);
}

TEST_F(LabelTest, TruncatedAndShrunkTextStaysInsideTheBounds) {
    const std::string longText = "A rather long name of a music clip that cannot fit";
    struct Case {
        const char* name;
        bool shrink;
    };
    // Collects the ink height of both rounds, since the comparison needs the two together after
    // the loop.
    std::map<bool, int> heights;
    for (const Case& c : {Case{"truncate", false}, Case{"shrink", true}}) {
        // Twice as wide as the label and without a background, so text running past the label
        // would show up as ink to the right of it.
        auto canvas = UIView::make({0, 0, 120, 20});
        auto label = UILabel::make({0, 0, 60, 20});
        label->setFont(UIFont::systemFontOfSize(11, UIFont::Weight::medium()));
        label->setText(longText);
        label->setAdjustsFontSizeToFitWidth(c.shrink);
        label->setMinimumScaleFactor(0.3);
        canvas->addSubview(label);
        // Taken before the switch is flipped below, so that both settings are compared on the same
        // label and text.
        const CGSize intrinsic = label->intrinsicContentSize();
        auto image = render(canvas, 2);
        writePNG(image, std::string("label_") + c.name);
        const int ink = rightmostInk(image);
        EXPECT_GT(ink, 60) << c.name;  // pixels at scale 2: ink reaches past 30 points
        EXPECT_LT(ink, 120) << c.name;  // but never past the label's 60 points
        // Kept for each mode: both texts fill about the same width, so the height is what tells a
        // smaller font from a cut text.
        heights[c.shrink] = inkHeight(image);
        // Shrink-to-fit changes the drawing only.
        label->setAdjustsFontSizeToFitWidth(!c.shrink);
        EXPECT_EQ(label->intrinsicContentSize(), intrinsic);
    }
    EXPECT_LT(heights[true], heights[false]);  // the shrunk font draws smaller glyphs
}

TEST_F(LabelTest, TextIsDrawnVerticallyCentredInTheTextColour) {
    auto label = UILabel::make({0, 0, 100, 60});
    label->setText("HHHH");
    label->setTextColor(UIColor::make(1, 0, 0, 1));
    label->setBackgroundColor(UIColor::white());
    // At scale 1 a pixel is a point, so the loops can use the label's own 100 × 60.
    auto image = render(label, 1);
    int top = -1, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const Pixel p = *image->cgImage().pixelAt(x, y);
            // White has full green and the red text none, so this picks pixels at least about half
            // covered by a glyph. Their red must stay high, which a dark text colour would fail.
            if (p.g < 128) {
                if (top < 0) top = y;
                bottom = y;
                EXPECT_GT(p.r, 200);
            }
        }
    // Without any ink the centre below would be computed from −1 and −1.
    ASSERT_GE(top, 0);
    // The middle of 60 points is 30. The tolerance is needed because capitals have no part below
    // the baseline, so their ink is not centred exactly within the line.
    EXPECT_NEAR((top + bottom) / 2.0, 30, 3);
}

}  // namespace
}  // namespace platform
