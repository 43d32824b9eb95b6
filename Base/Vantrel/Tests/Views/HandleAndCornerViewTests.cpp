// The trim handle's enlarged touch area and its image placement, and the view that masks
// itself to chosen rounded corners.
#include <gtest/gtest.h>

#include "Core/CustomView/EffectCornerRadiusView.h"
#include "Core/CustomView/EffectHandlerView.h"
#include "Platform/QuartzCore/CAShapeLayer.h"
#include "Platform/Testing/PixelProbe.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIScreen.h"
#include "ViewTestSupport.h"

namespace vantrel::testing {
namespace {

using platform::CGPoint;
using platform::CGRect;
using platform::CGSize;
using platform::Pixel;
using platform::UIEdgeInsets;
using platform::UIRectCorner;

using HandleViewTest = platform::UIFixture;

// A handle of 12 × 34 points at (100, 50) of a large container, with the timeline's insets.
std::shared_ptr<EffectHandlerView> placedHandle(EffectHandlerType type, const std::shared_ptr<platform::UIView>& parent) {
    auto handle = EffectHandlerView::make(type);
    handle->updateImageImage(solidImage(12, 34));
    // Set after the image, because updating the image gives the handle a frame of its own.
    handle->setFrame(CGRect{100, 50, 12, 34});
    // The insets run top, left, bottom, right and grow the area outwards. For the left handle it
    // covers x from -20 to 12 and y from -10 to 44 in its own coordinates; for the right one x
    // runs from 0 to 32.
    handle->enlargeInset = type == EffectHandlerType::left ? UIEdgeInsets{10, 20, 10, 0} : UIEdgeInsets{10, 0, 10, 20};
    parent->addSubview(handle);
    return handle;
}

TEST_F(HandleViewTest, EnlargedTouchAreaReachesOutwardsAboveAndBelow) {
    auto parent = platform::UIView::make(CGRect{0, 0, 300, 200});
    auto left = placedHandle(EffectHandlerType::left, parent);
    struct Case {
        CGPoint point;  // in the handle's coordinates
        bool inside;
    };
    // The enlarged area is half-open like ordinary bounds: its first corner (-20, -10) counts as
    // inside, while y = 44, which is 34 + 10, is already outside.
    for (const Case& c : {Case{{-15, -8}, true}, Case{{-20, -10}, true}, Case{{-20.5, 5}, false},
                          Case{{6, 43.5}, true}, Case{{6, 44}, false}, Case{{11.9, 5}, true}, Case{{13, 5}, false}}) {
        EXPECT_EQ(left->pointInside(c.point, nullptr), c.inside) << c.point.x << ", " << c.point.y;
    }
    // The right handle reaches 20 points to the right instead.
    auto right = placedHandle(EffectHandlerType::right, parent);
    EXPECT_TRUE(right->pointInside(CGPoint{31, -9}, nullptr));
    EXPECT_FALSE(right->pointInside(CGPoint{-1, 5}, nullptr));

    // A touch in the enlarged area finds the handle through its parent.
    EXPECT_EQ(parent->hitTestWith(CGPoint{85, 42}, nullptr), left);

    // With enlargement a hidden handle refuses every tested point, even (6, 17) in its middle, and
    // the touch falls through to the parent.
    left->setHidden(true);
    for (CGPoint p : {CGPoint{-15, -8}, CGPoint{6, 17}, CGPoint{0, 0}}) EXPECT_FALSE(left->pointInside(p, nullptr));
    EXPECT_EQ(parent->hitTestWith(CGPoint{85, 42}, nullptr), parent);
}

TEST_F(HandleViewTest, WithoutEnlargementTheOrdinaryRulesApply) {
    auto parent = platform::UIView::make(CGRect{0, 0, 300, 200});
    auto handle = placedHandle(EffectHandlerType::left, parent);
    // Zero insets bring back the plain bounds of 12 × 34 points. They also drop the hidden check
    // of the enlarged case, as the end of this test shows.
    handle->enlargeInset = platform::UIEdgeInsetsZero;
    EXPECT_TRUE(handle->pointInside(CGPoint{0, 0}, nullptr));
    EXPECT_FALSE(handle->pointInside(CGPoint{12, 0}, nullptr));  // half-open bounds
    EXPECT_FALSE(handle->pointInside(CGPoint{-1, 5}, nullptr));
    handle->setHidden(true);
    EXPECT_TRUE(handle->pointInside(CGPoint{5, 5}, nullptr));    // hidden views are skipped by hit testing,
    EXPECT_EQ(parent->hitTestWith(CGPoint{105, 55}, nullptr), parent);  // not by the point test
}

// Compares each edge with a small tolerance, because offsets such as 1 + 1/3 are not exact in
// binary.
void expectFrameNear(const CGRect& actual, const CGRect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

TEST_F(HandleViewTest, ImageSitsOnePixelOverTheItemEdge) {
    struct Case {
        double scale;
        EffectHandlerType type;
        double x;
    };
    // The offset depends on the screen's scale and is mirrored for the right handle: 1 point is 2
    // pixels at scale 2, and 1 + 1/3 points are 4 pixels at scale 3.
    for (const Case& c : {Case{2, EffectHandlerType::left, 1}, Case{2, EffectHandlerType::right, -1},
                          Case{3, EffectHandlerType::left, 1 + 1.0 / 3}, Case{3, EffectHandlerType::right, -1 - 1.0 / 3}}) {
        // Set before the handle is made and given its image, so that the offset is worked out for
        // this scale.
        platform::UIScreen::main()->setScale(c.scale);
        auto handle = EffectHandlerView::make(c.type);
        // 24 × 50 pixels at the image's own scale of 2 make 12 × 25 points. The frames follow the
        // points, whatever the screen's scale.
        handle->updateImageImage(solidImage(12, 25, 2));
        ASSERT_EQ(handle->subviews().size(), 1u);
        auto imageView = std::dynamic_pointer_cast<platform::UIImageView>(handle->subviews()[0]);
        ASSERT_TRUE(imageView);
        expectFrameNear(imageView->frame(), CGRect{c.x, 0, 12, 25});
        // The handle takes the same offset frame as its image view, so the offset appears at both
        // levels.
        expectFrameNear(handle->frame(), CGRect{c.x, 0, 12, 25});

        // A size given wins over the image's own; the same image view is reused.
        handle->updateImageImage(solidImage(12, 25), CGSize{14, 36});
        EXPECT_EQ(handle->subviews().size(), 1u);
        expectFrameNear(imageView->frame(), CGRect{c.x, 0, 14, 36});
        expectFrameNear(handle->frame(), CGRect{c.x, 0, 14, 36});
    }
}

TEST_F(HandleViewTest, NoImageLeavesTheHandleUnchanged) {
    auto handle = EffectHandlerView::make(EffectHandlerType::left);
    // A size alone does nothing: without an image no image view is made and the frame stays zero.
    handle->updateImageImage(nullptr, CGSize{12, 34});
    EXPECT_TRUE(handle->subviews().empty());
    EXPECT_EQ(handle->frame(), platform::CGRectZero);

    handle->updateImageImage(solidImage(12, 34));
    handle->setFrame(CGRect{40, 3, 12, 34});
    // A null image also leaves an earlier one in place, and neither the frame set by the caller
    // nor the picture changes.
    handle->updateImageImage(nullptr, CGSize{20, 20});
    EXPECT_EQ(handle->frame(), (CGRect{40, 3, 12, 34}));
    auto imageView = std::dynamic_pointer_cast<platform::UIImageView>(handle->subviews()[0]);
    EXPECT_TRUE(imageView->image());
}

// White on black makes the mask readable from single pixels: white where the view is drawn, black
// where a corner is cut away.
class CornerRadiusViewTest : public platform::UIFixture {
protected:
    // A white 40 × 20 view on a black backdrop, drawn at one pixel per point.
    void SetUp() override {
        UIFixture::SetUp();
        backdrop->setBackgroundColor(platform::UIColor::make(0, 0, 0, 1));
        chip->setBackgroundColor(platform::UIColor::make(1, 1, 1, 1));
        backdrop->addSubview(chip);
    }
    std::shared_ptr<const platform::UIImage> picture() { return renderAtScale1(backdrop); }

    std::shared_ptr<platform::UIView> backdrop = platform::UIView::make(CGRect{0, 0, 60, 40});
    std::shared_ptr<EffectCornerRadiusView> chip = EffectCornerRadiusView::make(CGRect{0, 0, 40, 20});
};

const Pixel kWhite{255, 255, 255, 255};
const Pixel kBlack{0, 0, 0, 255};

TEST_F(CornerRadiusViewTest, ZeroRadiiShowSquareCorners) {
    chip->setRoundingCorners(UIRectCorner::bottomRight);
    chip->layoutIfNeeded();
    // Choosing a corner is not enough to get a mask; with zero radii none is made.
    EXPECT_FALSE(chip->layer()->mask());
    auto image = picture();
    // The last whole pixels of a 40 × 20 view are column 39 and row 19.
    for (CGPoint corner : {CGPoint{0, 0}, CGPoint{39, 0}, CGPoint{0, 19}, CGPoint{39, 19}}) {
        platform::expectPixelNear(image, corner, kWhite);
    }
}

TEST_F(CornerRadiusViewTest, RoundsOnlyTheChosenCorners) {
    chip->setCornerRadii(CGSize{4, 4});
    chip->setRoundingCorners(UIRectCorner::topRight | UIRectCorner::bottomLeft);
    // Rendering runs the pending layout, which builds the mask, so no explicit pass is needed
    // first.
    auto image = picture();
    platform::expectPixelNear(image, CGPoint{0, 0}, kWhite);
    // The pixel's nearest point to the arc's centre (36, 4) is (39, 1), at a distance of 4.24.
    // That is beyond the radius of 4, so the whole pixel is cut and no blended edge gets into the
    // check.
    platform::expectPixelNear(image, CGPoint{39, 0}, kBlack);
    platform::expectPixelNear(image, CGPoint{0, 19}, kBlack);
    platform::expectPixelNear(image, CGPoint{39, 19}, kWhite);
    platform::expectPixelNear(image, CGPoint{20, 10}, kWhite);

    // Back to no radii: the mask goes away at the next pass.
    chip->setCornerRadii(CGSize{0, 0});
    chip->layoutIfNeeded();
    EXPECT_FALSE(chip->layer()->mask());
}

TEST_F(CornerRadiusViewTest, OnlyAChangedValueSchedulesALayout) {
    // Clears any layout pending from creation, so the flag read below comes from the setter.
    chip->layoutIfNeeded();
    chip->setCornerRadii(CGSize{4, 4});
    EXPECT_TRUE(chip->needsLayout());
    chip->layoutIfNeeded();
    chip->setCornerRadii(CGSize{4, 4});
    EXPECT_FALSE(chip->needsLayout());
    // All corners is what a new view already has, so setting it again changes nothing.
    chip->setRoundingCorners(UIRectCorner::allCorners);
    EXPECT_FALSE(chip->needsLayout());
    chip->setRoundingCorners(UIRectCorner::topLeft);
    EXPECT_TRUE(chip->needsLayout());
}

TEST_F(CornerRadiusViewTest, MaskFollowsTheBoundsAfterAResize) {
    chip->setCornerRadii(CGSize{4, 4});
    chip->layoutIfNeeded();
    auto first = chip->layer()->mask();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame(), (CGRect{0, 0, 40, 20}));

    // Only the frame changes here; the radii stay the same, so the new mask must come from the
    // layout pass after the resize.
    chip->setFrame(CGRect{0, 0, 56, 30});
    chip->layoutIfNeeded();
    // The path belongs to the shape layer type, so the plain mask layer has to be cast before it
    // can be read.
    auto mask = std::dynamic_pointer_cast<platform::CAShapeLayer>(chip->layer()->mask());
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->frame(), (CGRect{0, 0, 56, 30}));
    ASSERT_TRUE(mask->path);
    EXPECT_EQ(mask->path->boundingBox(), (CGRect{0, 0, 56, 30}));
    auto image = picture();
    // The new arc spans x 52 to 56 and y 26 to 30, so (55, 29) is cut while (50, 29) lies on the
    // straight bottom edge. (39, 19), the corner pixel at the old size, is now well inside.
    platform::expectPixelNear(image, CGPoint{55, 29}, kBlack);
    platform::expectPixelNear(image, CGPoint{50, 29}, kWhite);  // the old corner is now plain
    platform::expectPixelNear(image, CGPoint{39, 19}, kWhite);
}

}  // namespace
}  // namespace vantrel::testing
