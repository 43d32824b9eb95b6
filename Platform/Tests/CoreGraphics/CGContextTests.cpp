#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreGraphics/CGMutablePath.h"

using namespace platform;

namespace {

constexpr CGFloat kNaN = std::numeric_limits<CGFloat>::quiet_NaN();

// A transparent bitmap of w × h pixels with a context over it, at one pixel per point.
class Canvas {
public:
    Canvas(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), cr_(cairo_create(surface_)) {}
    ~Canvas() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    CGImage::Pixel at(int x, int y) const {
        cairo_surface_flush(surface_);
        const auto image = CGImage::makeByAdoptingSurface(cairo_surface_reference(surface_));
        return *image->pixelAt(x, y);
    }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

const CGColor kRed{1, 0, 0, 1};
const CGColor kBlue{0, 0, 1, 1};
const CGImage::Pixel kRedPixel{255, 0, 0, 255};
const CGImage::Pixel kBluePixel{0, 0, 255, 255};
const CGImage::Pixel kClearPixel{0, 0, 0, 0};

}  // namespace

TEST(CGContext, FillAndStrokeKeepTheirOwnColours) {
    Canvas canvas(20, 20);
    CGContext ctx(canvas.cr());
    ctx.setFillColor(kRed);
    ctx.setStrokeColor(kBlue);
    ctx.setLineWidth(2);
    ctx.fill({2, 2, 16, 16});
    ctx.stroke({2, 2, 16, 16});
    EXPECT_EQ(canvas.at(10, 10), kRedPixel);
    EXPECT_EQ(canvas.at(2, 10), kBluePixel);  // the stroke straddles the edge: x 1...3
    EXPECT_EQ(canvas.at(0, 10), kClearPixel);
}

TEST(CGContext, SavedStateComesBackAndUnbalancedRestoresAreIgnored) {
    Canvas canvas(20, 20);
    {
        CGContext ctx(canvas.cr());
        ctx.setFillColor(kRed);
        ctx.saveGState();
        ctx.setFillColor(kBlue);
        ctx.translateBy(10, 0);
        ctx.setAlpha(0.5);
        ctx.restoreGState();
        ctx.restoreGState();
        EXPECT_EQ(ctx.fillColor(), kRed);
        EXPECT_TRUE(ctx.ctm().isIdentity());
        ctx.fill({0, 0, 5, 5});
        // Saves left open are closed when the context goes, so the cairo_t is as it was.
        ctx.saveGState();
        ctx.translateBy(3, 3);
    }
    EXPECT_EQ(canvas.at(2, 2), kRedPixel);
    EXPECT_EQ(canvas.at(12, 2), kClearPixel);
    cairo_matrix_t m;
    cairo_get_matrix(canvas.cr(), &m);
    EXPECT_EQ(m.x0, 0);
}

// Drawing clamps what colours keep as given; bad settings never put Cairo in an error state.
TEST(CGContext, OutOfRangeValuesAreClampedOrIgnored) {
    Canvas canvas(10, 10);
    CGContext ctx(canvas.cr());
    ctx.setFillColor({2, -1, kNaN, 7});
    ctx.scaleBy(0, 1);
    ctx.translateBy(kNaN, 0);
    ctx.setLineWidth(-3);
    ctx.setLineDash(0, {0, 0});
    ctx.setLineDash(0, {-1, 2});
    ctx.concatenate({0, 0, 0, 0, 0, 0});
    ctx.fill({0, 0, 10, 10});
    ctx.stroke({2, 2, 4, 4});
    ctx.clipTo(CGRectNull);
    EXPECT_EQ(cairo_status(ctx.cairo()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(canvas.at(8, 8), kRedPixel);
    EXPECT_EQ(canvas.at(2, 4), (CGImage::Pixel{0, 0, 0, 255}));  // the default black stroke, 2 wide
}

TEST(CGContext, ClipLimitsLaterDrawing) {
    Canvas canvas(20, 20);
    CGContext ctx(canvas.cr());
    ctx.setFillColor(kRed);
    ctx.saveGState();
    ctx.clipTo({0, 0, 10, 20});
    ctx.fill({0, 0, 20, 20});
    ctx.restoreGState();
    EXPECT_EQ(canvas.at(5, 5), kRedPixel);
    EXPECT_EQ(canvas.at(15, 5), kClearPixel);

    // A path clip by even-odd: a ring leaves its hole clear.
    CGMutablePath ring;
    ring.addRect({0, 0, 20, 20});
    ring.addRect({5, 5, 10, 10});
    ctx.setFillColor(kBlue);
    ctx.addPath(ring);
    ctx.clip(CGPathFillRule::evenOdd);
    ctx.fill({0, 0, 20, 20});
    EXPECT_EQ(canvas.at(2, 2), kBluePixel);
    EXPECT_EQ(canvas.at(10, 10), kClearPixel);
}

TEST(CGContext, ArcsAndPathsFollowTheTransform) {
    Canvas canvas(40, 40);
    CGContext ctx(canvas.cr());
    ctx.setFillColor(kRed);
    ctx.translateBy(20, 20);
    ctx.moveTo({0, 0});
    // Clockwise on screen from three o'clock to six o'clock: the lower right quarter.
    ctx.addArcCenter({0, 0}, 15, 0, M_PI / 2, true);
    ctx.closePath();
    EXPECT_FALSE(ctx.isPathEmpty());
    ctx.fillPath();
    EXPECT_TRUE(ctx.isPathEmpty());
    EXPECT_EQ(canvas.at(26, 26), kRedPixel);
    EXPECT_EQ(canvas.at(14, 14), kClearPixel);
    EXPECT_EQ(canvas.at(26, 14), kClearPixel);
}

// Images are drawn upright, scaled to the rectangle, edges padded instead of faded.
TEST(CGContext, DrawsImagesScaledWithoutAFringe) {
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 255};  // red | blue
    const auto image = CGImage::makeWithRGBAPixels(2, 1, rgba);
    ASSERT_TRUE(image);
    Canvas canvas(30, 20);
    CGContext ctx(canvas.cr());
    ctx.drawIn(*image, {5, 5, 20, 10});
    EXPECT_EQ(canvas.at(5, 5), kRedPixel);
    EXPECT_EQ(canvas.at(24, 14), kBluePixel);
    EXPECT_EQ(canvas.at(4, 10), kClearPixel);
    EXPECT_EQ(canvas.at(25, 10), kClearPixel);

    ctx.setAlpha(0.5);
    ctx.drawIn(*image, {0, 0, 2, 1});
    EXPECT_NEAR(canvas.at(0, 0).a, 128, 1);
}
