/*
 * Checks Bézier paths first as geometry and then as drawn pixels. Rounded rectangles are probed
 * with points near their corners, and an arc is trimmed to find where it starts and which way it
 * turns. The last test renders a stroke and an even-odd fill into an image and samples pixels on
 * both sides of each edge.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "Platform/Testing/PixelProbe.h"
#include "Platform/UIKit/UIBezierPath.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphicsImageRenderer.h"

using namespace platform;

namespace {

constexpr CGFloat kPi = std::numbers::pi;

}  // namespace

// Corner views round only the corners they are given.
TEST(UIBezierPath, RoundsOnlyTheChosenCorners) {
    const CGRect rect{0, 0, 40, 20};
    struct Case {
        const char* name;
        UIRectCorner corners;
        // True means the corner stayed square, so its outermost pixel is still inside the path.
        bool topLeft, topRight, bottomLeft, bottomRight;  // corner pixel covered
    };
    const Case cases[] = {
        {"all", UIRectCorner::allCorners, false, false, false, false},
        {"top left", UIRectCorner::topLeft, false, true, true, true},
        {"left side", UIRectCorner::topLeft | UIRectCorner::bottomLeft, false, true, false, true},
        {"bottom right", UIRectCorner::bottomRight, true, true, true, false},
        {"none", UIRectCorner{}, true, true, true, true},
    };
    for (const Case& c : cases) {
        // The zero height does not switch rounding off. With radius 6 the arc's centre is (6, 6),
        // and (0.5, 0.5) lies about 7.8 away from it, so a rounded corner excludes that point.
        const auto path = UIBezierPath::make(rect, c.corners, CGSize{6, 0});
        EXPECT_EQ(path->contains({0.5, 0.5}), c.topLeft) << c.name;
        EXPECT_EQ(path->contains({39.5, 0.5}), c.topRight) << c.name;
        EXPECT_EQ(path->contains({0.5, 19.5}), c.bottomLeft) << c.name;
        EXPECT_EQ(path->contains({39.5, 19.5}), c.bottomRight) << c.name;
        EXPECT_TRUE(path->contains({20, 10})) << c.name;
        EXPECT_EQ(path->bounds(), rect) << c.name;
    }
    // A radius beyond half the shorter side is clamped: the ends become half circles.
    const auto capsule = UIBezierPath::make(rect, 100);
    EXPECT_EQ(capsule->bounds(), rect);
    // The radius 100 becomes 20 / 2 = 10, centred on (10, 10) at the left end. This point is 9
    // away and inside; (2, 2) is about 11.3 away and outside.
    EXPECT_TRUE(capsule->contains({1, 10}));
    EXPECT_FALSE(capsule->contains({2, 2}));
    EXPECT_TRUE(UIBezierPath::make(CGRectNull, 4)->isEmpty());
}

// The progress ring: one full clockwise turn starting at the top.
TEST(UIBezierPath, ArcFromTheTopRunsClockwise) {
    // With y pointing down, -π/2 is the top: 8.5 - 7.5 puts the start at y = 1.
    const auto ring = UIBezierPath::make(CGPoint{8.5, 8.5}, 7.5, -kPi / 2, 3 * kPi / 2, true);
    const CGPath path = ring->cgPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(path.elements().front().points[0], CGPoint(8.5, 1));
    // A quarter of the length is a 90 degree turn, which ends at the right, x = 8.5 + 7.5 = 16. An
    // anticlockwise arc would end at x = 1.
    const CGPath quarter = path.trimmed(0, 0.25);
    EXPECT_NEAR(quarter.currentPoint()->x, 16, 0.01);
    EXPECT_NEAR(quarter.currentPoint()->y, 8.5, 0.01);

    // cgPath is a value: later changes to the Bézier path do not reach it.
    ring->addLineTo({0, 0});
    EXPECT_NE(ring->cgPath().elements().size(), path.elements().size());
    ring->removeAllPoints();
    EXPECT_TRUE(ring->isEmpty());
    EXPECT_FALSE(path.isEmpty());
}

TEST(UIBezierPath, StrokesWithItsOwnSettingsAndFillsByItsRule) {
    const auto image = UIGraphicsImageRenderer::make({40, 20}, {2, false})->imageActions([](auto&) {
        UIColor::make(0, 0, 1, 1)->setStroke();
        const auto line = UIBezierPath::make();
        line->moveTo({0, 5});
        line->addLineTo({40, 5});
        // A width of 4 centred on y = 5 covers 3 to 7, so the samples at 3.5 and 7.5 fall just
        // inside and just outside.
        line->lineWidth = 4;
        line->stroke();

        UIColor::redColor()->setFill();
        const auto ring = UIBezierPath::make(CGRect{20, 10, 20, 10});
        ring->append(*UIBezierPath::make(CGRect{25, 12, 10, 6}));
        // The inner rectangle lies within the outer one, so its points are enclosed twice and stay
        // unfilled: (30, 15) is in the hole, (21, 11) in the band around it.
        ring->usesEvenOddFillRule = true;
        ring->fill();
    });
    ASSERT_TRUE(image);
    expectPixelNear(image, {10, 3.5}, {0, 0, 255, 255}, 0);
    expectPixelNear(image, {10, 7.5}, {0, 0, 0, 0}, 0);
    expectPixelNear(image, {21, 11}, {255, 0, 0, 255}, 0);
    expectPixelNear(image, {30, 15}, {0, 0, 0, 0}, 0);
    writePNG(image, "BezierPath/stroke-and-fill");
}
