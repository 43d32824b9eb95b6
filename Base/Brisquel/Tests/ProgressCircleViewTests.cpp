// The download ring: the arc from twelve o'clock clockwise over the clamped fraction, the
// track, the fit to any bounds, no animation on writes and the centre icon.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "Core/Picker/CommonViews/CircleProgressView.h"
#include "Platform/QuartzCore/CABasicAnimation.h"
#include "Platform/Testing/PixelProbe.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/Render.h"

namespace brisquel {
namespace {

using platform::CAShapeLayer;
using platform::CGFloat;
using platform::CGPoint;
using platform::CGRect;
using platform::Pixel;
using platform::UIColor;

// Arc and track use different colour channels, so the tolerance of 40 in the probes cannot mistake
// one for the other. Fully transparent means that nothing was drawn there.
const Pixel kArc{255, 0, 0, 255};
const Pixel kTrack{0, 0, 255, 255};
const Pixel kEmpty{0, 0, 0, 0};

class ProgressCircleViewTest : public platform::UIFixture {
protected:
    // A ring with a red arc over a blue track, laid out once.
    std::shared_ptr<CircleProgressView> makeRing(const CGRect& frame) {
        auto ring = CircleProgressView::make(frame);
        ring->setProgressColor(UIColor::make(1, 0, 0, 1));
        ring->setBackgroundLineColor(UIColor::make(0, 0, 1, 1));
        // Layout builds the shape layers, so after this shapeLayers() finds both of them and a
        // progress write has an arc to act on.
        ring->layoutIfNeeded();
        return ring;
    }

    // The point on the ring's centre line at `clock` hours (12 = top), for a square ring.
    static CGPoint onRing(const CGRect& bounds, double clock) {
        // The 2 is the line width: the centre line runs half a width inside the edge, so a
        // 17-point box gives (17 - 2) / 2 = 7.5. The result does not follow a changed progress
        // width.
        const CGFloat radius = (std::min(bounds.size.width, bounds.size.height) - 2) * 0.5;
        // The y axis points down, so a growing angle moves clockwise. Three o'clock gives -pi/2 +
        // pi/2 = 0, the rightmost point.
        const double angle = -std::numbers::pi / 2 + clock / 12 * 2 * std::numbers::pi;
        return {bounds.size.width * 0.5 + radius * std::cos(angle), bounds.size.height * 0.5 + radius * std::sin(angle)};
    }

    // The two shape layers, track first.
    static std::vector<std::shared_ptr<CAShapeLayer>> shapeLayers(const CircleProgressView& ring) {
        std::vector<std::shared_ptr<CAShapeLayer>> shapes;
        // Sublayers of other kinds are skipped, so the indices 0 and 1 mean track and arc whatever
        // else the ring contains.
        for (const auto& sublayer : ring.layer()->sublayers()) {
            if (auto shape = std::dynamic_pointer_cast<CAShapeLayer>(sublayer)) shapes.push_back(shape);
        }
        return shapes;
    }
};

TEST_F(ProgressCircleViewTest, AQuarterDrawsTwelveToThreeOClockOverTheTrack) {
    auto ring = makeRing({0, 0, 17, 17});
    ring->setProgressValue(0.25);
    auto image = platform::render(ring, 8);
    platform::writePNG(image, "BrisquelTests/progress-quarter");

    const CGRect box = ring->bounds();
    struct Probe {
        double clock;
        Pixel expected;
    };
    // The probes at 11.5 and 0.5 enclose the start of the arc, and those at 2.5 and 3.5 enclose
    // its end, so a shifted start, a wrong length or the opposite direction would show.
    for (const Probe& probe : {Probe{0.5, kArc}, Probe{1.5, kArc}, Probe{2.5, kArc}, Probe{3.5, kTrack},
                               Probe{6, kTrack}, Probe{9, kTrack}, Probe{11.5, kTrack}}) {
        EXPECT_TRUE(pixelNear(image, onRing(box, probe.clock), probe.expected, 40)) << probe.clock << " o'clock";
    }
    EXPECT_TRUE(pixelNear(image, {8.5, 8.5}, kEmpty, 0)) << "the ring is not filled";
    // 17 points: centre 8.5, radius 7.5, width 2 -> the ring covers radii 6.5 to 8.5, out to
    // the view's edges.
    EXPECT_TRUE(pixelNear(image, {9.5, 0.3}, kArc, 40));
    // This point is 8.2 from the centre and inside the band. The last probe below is 5.8 from the
    // centre, just short of the inner edge at 6.5.
    EXPECT_TRUE(pixelNear(image, {8.5, 16.7}, kTrack, 40));
    EXPECT_TRUE(pixelNear(image, {0.3, 8.5}, kTrack, 40));
    EXPECT_TRUE(pixelNear(image, {8.5, 2.7}, kEmpty, 0));
}

TEST_F(ProgressCircleViewTest, ValuesOutsideTheRangeDrawClampedAndAreKeptAsWritten) {
    // One written value with the stroke end and the colours it must lead to. Nine o'clock lies at
    // 0.75 of the circle and one o'clock at 1/12, so equal colours at both mean a full or an empty
    // ring.
    struct Case {
        CGFloat value;
        CGFloat strokeEnd;
        Pixel atNine;  // what nine o'clock shows
        Pixel atOne;
    };
    const Case cases[] = {
        {1.7, 1, kArc, kArc},
        {1, 1, kArc, kArc},
        {-0.4, 0, kTrack, kTrack},
        {0, 0, kTrack, kTrack},
        {std::nan(""), 0, kTrack, kTrack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto ring = makeRing({0, 0, 30, 30});
        ring->setProgressValue(c.value);
        // NaN is not equal to itself, so the ordinary comparison would fail even when the value
        // was kept.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(ring->progressValue()));
        } else {
            EXPECT_EQ(ring->progressValue(), c.value);
        }
        auto shapes = shapeLayers(*ring);
        ASSERT_EQ(shapes.size(), 2u);
        // A write puts the clamped fraction into the arc while progressValue() keeps the raw one:
        // 1.7 is stored and 1 is drawn, and NaN is drawn as 0.
        EXPECT_EQ(shapes[1]->strokeEnd, c.strokeEnd);
        auto image = platform::render(ring, 4);
        EXPECT_TRUE(pixelNear(image, onRing(ring->bounds(), 9), c.atNine, 40));
        EXPECT_TRUE(pixelNear(image, onRing(ring->bounds(), 1), c.atOne, 40));
    }
}

TEST_F(ProgressCircleViewTest, ALaterLayoutRebuildsTheArcFromTheStoredValue) {
    auto ring = makeRing({0, 0, 17, 17});
    ring->setProgressValue(1.7);
    // The ring has already been laid out in makeRing(), so without this request layoutIfNeeded()
    // would have nothing to do.
    ring->setNeedsLayout();
    ring->layoutIfNeeded();
    // Fetched after the layout because the pass replaces the layers, and pointers taken earlier
    // would show the old ones.
    auto shapes = shapeLayers(*ring);
    ASSERT_EQ(shapes.size(), 2u) << "old layers are replaced, not stacked";
    EXPECT_EQ(shapes[1]->strokeEnd, 1.7);  // as stored; drawing clamps
    EXPECT_EQ(shapes[0]->strokeEnd, 1);
    EXPECT_TRUE(pixelNear(platform::render(ring, 4), onRing(ring->bounds(), 9), kArc, 40));
}

TEST_F(ProgressCircleViewTest, AWriteStopsTheRotationAndNeverAnimates) {
    auto ring = makeRing({0, 0, 17, 17});
    ring->stopAnimation();  // nothing to stop
    // These pointers stay good for the whole test, as no new layout is requested in it.
    auto shapes = shapeLayers(*ring);
    EXPECT_TRUE(shapes[1]->animationKeys().empty());

    ring->startAnimation();
    EXPECT_NE(shapes[1]->animationForKey(CircleProgressView::kRotationAnimationKey), nullptr);
    ring->setProgressValue(0.5);
    // The list must be empty, not merely lack the rotation key, so an animation of the stroke end
    // caused by the write would also be noticed.
    EXPECT_TRUE(shapes[1]->animationKeys().empty());
    EXPECT_TRUE(shapes[0]->animationKeys().empty());
    EXPECT_EQ(shapes[1]->strokeEnd, 0.5);
}

TEST_F(ProgressCircleViewTest, ANonSquareViewDrawsTheCircleInItsMiddle) {
    // The shorter side decides: (20 - 2) / 2 = 9 is the radius, and the 2-point line covers 8 to
    // 10. The red probes below are 8.5 from the centre and the empty ones 15.
    auto ring = makeRing({0, 0, 40, 20});
    ring->setProgressValue(1);
    auto image = platform::render(ring, 4);
    platform::writePNG(image, "BrisquelTests/progress-wide");
    // Diameter 18 around (20, 10).
    EXPECT_TRUE(pixelNear(image, {20, 1.5}, kArc, 40));
    EXPECT_TRUE(pixelNear(image, {20, 18.5}, kArc, 40));
    EXPECT_TRUE(pixelNear(image, {11.5, 10}, kArc, 40));
    EXPECT_TRUE(pixelNear(image, {28.5, 10}, kArc, 40));
    EXPECT_TRUE(pixelNear(image, {5, 10}, kEmpty, 0));
    EXPECT_TRUE(pixelNear(image, {35, 10}, kEmpty, 0));
}

TEST_F(ProgressCircleViewTest, WidthAndColourWritesReachTheCurrentRing) {
    auto ring = makeRing({0, 0, 30, 30});
    ring->setProgressValue(0.5);
    // The ring is already built when the width and the colour change, and the test requests no
    // layout of its own before rendering.
    ring->setProgressWidth(6);
    ring->setProgressColor(UIColor::make(0, 1, 0, 1));
    auto image = platform::render(ring, 4);
    const CGPoint atThree = onRing(ring->bounds(), 3);
    EXPECT_TRUE(pixelNear(image, atThree, {0, 255, 0, 255}, 40));
    // A 2-point line on this ring would reach inwards to radius 13. This probe is at 14 - 2.5 =
    // 11.5, so it is covered only with the wider line.
    EXPECT_TRUE(pixelNear(image, {atThree.x - 2.5, atThree.y}, {0, 255, 0, 255}, 40)) << "6 points wide";
    EXPECT_TRUE(pixelNear(image, onRing(ring->bounds(), 9), kTrack, 40));
}

TEST_F(ProgressCircleViewTest, TheCentreIconAppearsFromTheNextLayoutOn) {
    auto ring = makeRing({0, 0, 30, 30});
    // Sixteen pixels of four bytes, all 255, make an opaque white square; at scale 1 it measures 4
    // by 4 points.
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    ring->imgIcon = platform::UIImage::make(*platform::CGImage::makeWithRGBAPixels(4, 4, white), 1);
    EXPECT_TRUE(pixelNear(platform::render(ring, 4), {15, 15}, kEmpty, 0)) << "not before the next layout";

    // Assigning the icon does not request a layout, so the test does; the render call then carries
    // out the pending pass.
    ring->setNeedsLayout();
    auto image = platform::render(ring, 4);
    EXPECT_TRUE(pixelNear(image, {15, 15}, {255, 255, 255, 255}, 0));
    // The icon covers 13 to 17 on both axes, so 13.2 is just inside its corner and 12.5 just
    // outside its left edge.
    EXPECT_TRUE(pixelNear(image, {13.2, 13.2}, {255, 255, 255, 255}, 0));
    EXPECT_TRUE(pixelNear(image, {12.5, 15}, kEmpty, 0)) << "4 x 4 points around the centre";
}

}  // namespace
}  // namespace brisquel
