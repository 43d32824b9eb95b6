/*
 * Renders small images with UIGraphicsImageRenderer and checks their pixel size, their contents
 * and the handling of the current context. Each test makes a renderer from a size in points and a
 * format of scale and opacity, runs imageActions with a closure or with null, and reads the
 * resulting image back pixel by pixel. The current context is shared state: a renderer pushes its
 * own for the length of the closure and pops it afterwards, also when renderers are nested. The
 * main screen's scale is shared too, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "Platform/Testing/PixelProbe.h"
#include "Platform/UIKit/UIBezierPath.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphicsImageRenderer.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIScreen.h"

using namespace platform;

namespace {

constexpr CGFloat kNaN = std::numeric_limits<CGFloat>::quiet_NaN();
constexpr CGFloat kInf = std::numeric_limits<CGFloat>::infinity();

const Pixel kRed{255, 0, 0, 255};
const Pixel kBlue{0, 0, 255, 255};
const Pixel kClear{0, 0, 0, 0};

class Renderer : public ::testing::Test {
protected:
    // The screen outlives a single test, so a scale set in one would otherwise become the default
    // format's scale in the next.
    void TearDown() override { UIScreen::main()->resetToDefaults(); }
};

}  // namespace

TEST_F(Renderer, BitmapIsTheCeilingOfSizeTimesScale) {
    struct Case {
        CGSize size;
        CGFloat scale;
        int width, height;
    };
    // The size is rounded up, except for an excess that comes from floating-point error. 10.1 × 3
    // = 30.3 becomes 31 and 0.2 × 3 = 0.6 becomes 1, while thirds of a point at scale 3 must land
    // on whole pixels: 58/3 × 3 gives 58, not 59.
    const Case cases[] = {
        {{10, 20}, 3, 30, 60},
        {{10.1, 0.2}, 3, 31, 1},
        {{1.0 / 3, 2.0 / 3}, 3, 1, 2},
        {{0.1, 0.1}, 30, 3, 3},  // 0.1 × 30 is 3.0000000000000004: still 3
        {{100.5, 7}, 2, 201, 14},
        {{0.01, 0.01}, 1, 1, 1},
        {{58.0 / 3, 1}, 3, 58, 3},
    };
    for (const Case& c : cases) {
        const auto renderer = UIGraphicsImageRenderer::make(c.size, {c.scale, false});
        // A null closure is allowed and still gives an image, just with nothing drawn in it.
        const auto image = renderer->imageActions(nullptr);
        ASSERT_TRUE(image) << c.size << " @" << c.scale;
        EXPECT_EQ(image->cgImage().width(), c.width) << c.size << " @" << c.scale;
        EXPECT_EQ(image->cgImage().height(), c.height) << c.size << " @" << c.scale;
        EXPECT_EQ(image->scale(), c.scale);
        // The size in points follows from the whole pixels, not from the size asked for: a width
        // of 10.1 at scale 3 has 31 pixels and reports 31 / 3, about 10.33.
        EXPECT_EQ(image->size(), CGSize(c.width / c.scale, c.height / c.scale));
    }
}

// Sizes computed from degenerate thumbnails can be zero or NaN: no image, no drawing.
TEST_F(Renderer, UnusableSizesOrScalesGiveNoneWithoutDrawing) {
    // The last two sizes are finite and positive but refused for being too large, one with a
    // single long side, the other with 400 million pixels.
    const CGSize sizes[] = {{0, 10}, {10, 0}, {-1, 10}, {kNaN, 10}, {10, kInf}, {40000, 1}, {20000, 20000}};
    for (const CGSize& size : sizes) {
        // Set by the closure, so the test can tell a refusal before drawing from an image dropped
        // after drawing.
        bool called = false;
        EXPECT_FALSE(UIGraphicsImageRenderer::make(size, {1, false})->imageActions([&](auto&) { called = true; }))
            << size;
        EXPECT_FALSE(called) << size;
    }
    // The size is valid here, so the scale alone causes the refusal.
    for (CGFloat scale : {0.0, -2.0, kNaN, kInf}) {
        bool called = false;
        EXPECT_FALSE(UIGraphicsImageRenderer::make({10, 10}, {scale, false})->imageActions([&](auto&) { called = true; }))
            << scale;
        EXPECT_FALSE(called);
    }
}

TEST_F(Renderer, DefaultFormatFollowsTheScreenAndStartsTransparent) {
    // Must come before make(), so that a renderer given no format can pick up the changed scale.
    UIScreen::main()->setScale(2);
    const auto renderer = UIGraphicsImageRenderer::make({5, 4});
    EXPECT_EQ(renderer->format().scale, 2);
    EXPECT_FALSE(renderer->format().opaque);
    const auto image = renderer->imageActions(nullptr);
    EXPECT_EQ(image->size(), CGSize(5, 4));
    expectPixelNear(image, {2, 2}, kClear, 0);

    // An opaque image starts as solid black instead of clear.
    const auto opaque = UIGraphicsImageRenderer::make({5, 4}, {1, true})->imageActions(nullptr);
    expectPixelNear(opaque, {2, 2}, {0, 0, 0, 255}, 0);
}

// The closure draws in points through UIKit calls that find the renderer's context.
TEST_F(Renderer, ClosureDrawsInPointsIntoTheCurrentContext) {
    // The stack has to be empty at the start, or the same check after the closure would not prove
    // that the renderer popped its context.
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    // A blue image of 2 × 2 points, drawn later into a 10 × 10 rect, so it also shows that drawing
    // an image stretches it to the rect.
    const auto inner = UIGraphicsImageRenderer::make({2, 2}, {1, false})->imageActions([](auto& context) {
        UIColor::make(0, 0, 1, 1)->setFill();
        context.fill({0, 0, 2, 2});
    });
    const auto image = UIGraphicsImageRenderer::make({20, 10}, {3, false})->imageActions([&](auto& context) {
        // A failing ASSERT returns from the closure only; the test body goes on after
        // imageActions.
        ASSERT_EQ(UIGraphicsGetCurrentContext(), &context.cgContext());
        UIColor::redColor()->setFill();
        UIBezierPath::make(CGRect{0, 0, 10, 10})->fill();
        // A renderer inside the closure pushes and pops its own context.
        const auto nested = UIGraphicsImageRenderer::make({1, 1}, {1, false})->imageActions(nullptr);
        ASSERT_TRUE(nested);
        EXPECT_EQ(UIGraphicsGetCurrentContext(), &context.cgContext());
        inner->drawIn({10, 0, 10, 10});
        UIColor::make(0, 1, 0, 1)->setStroke();
        const auto line = UIBezierPath::make();
        line->moveTo({0, 9});
        line->addLineTo({20, 9});
        // A width of 2 centred on y 9 covers y 8 to 10, which is why the probe at 8.5 is green and
        // the one at 7.5 still shows the red square.
        line->lineWidth = 2;
        line->stroke();
    });
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->cgImage().width(), 60);
    expectPixelNear(image, {5, 5}, kRed, 0);
    expectPixelNear(image, {15, 5}, kBlue, 0);
    expectPixelNear(image, {5, 8.5}, {0, 255, 0, 255}, 0);
    expectPixelNear(image, {5, 7.5}, kRed, 0);
    writePNG(image, "Renderer/closure");

    // Outside a renderer the UIKit calls find no context and draw nothing.
    UIColor::redColor()->setFill();
    // There is no image to look at here: the calls just have to return without a context to draw
    // into.
    UIBezierPath::make(CGRect{0, 0, 1, 1})->fill();
    inner->drawIn({0, 0, 1, 1});
}

TEST_F(Renderer, ImagesKeepTheirPixelsThroughPNGData) {
    const auto image = UIGraphicsImageRenderer::make({3, 2}, {2, false})->imageActions([](auto& context) {
        // Half opacity tests that colour survives the alpha. The decoded red must be the full 255
        // and not be darkened to about 128 by premultiplication, and 0.5 × 255 rounds to an alpha
        // of about 128.
        UIColor::make(1, 0, 0, 0.5)->setFill();
        context.fill({0, 0, 3, 2});
    });
    const auto png = image->pngData();
    ASSERT_TRUE(png);
    const auto decoded = CGImage::makeWithPNGData(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 6);
    // The image is 6 × 4 pixels, so (5, 3) is the last pixel of the last row.
    const auto pixel = decoded->pixelAt(5, 3);
    ASSERT_TRUE(pixel);
    EXPECT_EQ(pixel->r, 255);
    EXPECT_NEAR(pixel->a, 128, 1);

    const auto tinted = image->withRenderingMode(UIImage::RenderingMode::alwaysTemplate);
    EXPECT_EQ(tinted->renderingMode(), UIImage::RenderingMode::alwaysTemplate);
    EXPECT_EQ(image->renderingMode(), UIImage::RenderingMode::automatic);
    // Changing the rendering mode gives a second image over the same pixels and leaves the first
    // image's mode as it was.
    EXPECT_TRUE(tinted->cgImage().isSameBuffer(image->cgImage()));
    EXPECT_EQ(tinted->scale(), 2);
}
