// Layers: geometry, tree rules, stored animations and transactions, and what the renderer
// draws (probed on rendered images).
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGMutablePath.h"
#include "Platform/QuartzCore/CABasicAnimation.h"
#include "Platform/QuartzCore/CAShapeLayer.h"
#include "Platform/QuartzCore/CATransaction.h"
#include "Platform/Testing/PixelProbe.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/Render.h"

namespace platform {
namespace {

constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kClear{0, 0, 0, 0};
// Layers take colours as components from 0 to 1, while probes compare bytes from 0 to 255, so the
// colours exist in both forms.
const CGColor kRedColor{1, 0, 0, 1};
const CGColor kBlueColor{0, 0, 1, 1};
const CGColor kGreenColor{0, 1, 0, 1};
const CGColor kWhiteColor{1, 1, 1, 1};

// Passing nullopt leaves the layer without a background, for groups and for layers that show only
// their contents.
std::shared_ptr<CALayer> layerWith(const CGRect& frame, std::optional<CGColor> color) {
    auto layer = CALayer::make();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

class CALayerTest : public UIFixture {};

TEST_F(CALayerTest, FrameFollowsPositionAnchorAndTransform) {
    auto layer = CALayer::make();
    layer->setFrame({10, 20, 100, 50});
    // The position is where the anchor lies in the parent. The default anchor is the middle, so it
    // is 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(layer->position(), (CGPoint{60, 45}));
    EXPECT_EQ(layer->bounds(), (CGRect{0, 0, 100, 50}));
    // Changing the anchor keeps the position and moves the frame: the layer's corner now sits at
    // (60, 45).
    layer->setAnchorPoint({0, 0});
    EXPECT_EQ(layer->frame(), (CGRect{60, 45, 100, 50}));
    layer->setAnchorPoint({0.5, 0.5});
    // A quarter turn about (60, 45) makes the 100 × 50 layer cover 50 × 100, so the frame starts
    // at 60 - 25 = 35 and 45 - 50 = -5. The tolerance absorbs the rounding of the rotation.
    layer->setTransform(CGAffineTransform::makeRotation(M_PI / 2));
    const CGRect rotated = layer->frame();
    EXPECT_NEAR(rotated.minX(), 35, 1e-9);
    EXPECT_NEAR(rotated.minY(), -5, 1e-9);
    EXPECT_NEAR(rotated.width(), 50, 1e-9);
    EXPECT_NEAR(rotated.height(), 100, 1e-9);
}

TEST_F(CALayerTest, TreeKeepsOneParentAndRefusesCycles) {
    auto a = CALayer::make(), b = CALayer::make(), c = CALayer::make();
    a->addSublayer(b);
    b->addSublayer(c);
    c->addSublayer(a);  // a would become its own descendant
    // Taking the errors also clears them, which is why the later check for the stranger expects 1
    // again and not 2.
    EXPECT_EQ(takeUsageErrors().size(), 1u);
    EXPECT_EQ(a->superlayer(), nullptr);

    a->addSublayer(c);  // moves c from b to a
    EXPECT_TRUE(b->sublayers().empty());
    ASSERT_EQ(a->sublayers().size(), 2u);
    EXPECT_EQ(a->sublayers()[1], c);
    // Inserting a layer that is already a child moves it: the order goes from b, c to c, b, and
    // the next call turns it back.
    a->insertSublayerBelow(c, b);
    EXPECT_EQ(a->sublayers()[0], c);
    a->insertSublayerAbove(c, b);
    EXPECT_EQ(a->sublayers()[1], c);
    a->insertSublayerAt(c, 0);
    EXPECT_EQ(a->sublayers()[0], c);
    c->removeFromSuperlayer();
    EXPECT_EQ(c->superlayer(), nullptr);
    EXPECT_EQ(a->sublayers().size(), 1u);

    auto stranger = CALayer::make();
    // The reference layer is not a child of a, so the insertion is refused with an error and c
    // stays without a parent.
    a->insertSublayerBelow(c, stranger);
    EXPECT_EQ(takeUsageErrors().size(), 1u);
    EXPECT_EQ(c->superlayer(), nullptr);
}

TEST_F(CALayerTest, AnimationsAreStoredByKeyInOrder) {
    auto layer = CALayer::make();
    auto spin = CABasicAnimation::make("transform.rotation");
    auto fade = CABasicAnimation::make("opacity");
    layer->addAnimation(spin, "RotationAnimation");
    layer->addAnimation(fade, "fade");
    layer->addAnimation(fade, "RotationAnimation");  // replaces, keeps its place
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"RotationAnimation", "fade"}));
    EXPECT_EQ(layer->animationForKey("RotationAnimation"), fade);
    layer->removeAnimationForKey("RotationAnimation");
    // Removing an unknown key changes nothing.
    layer->removeAnimationForKey("missing");
    EXPECT_EQ(layer->animationForKey("RotationAnimation"), nullptr);
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"fade"}));
}

TEST_F(CALayerTest, TransactionsNestAndOnlyStoreTheFlag) {
    EXPECT_FALSE(CATransaction::disableActions());
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    CATransaction::begin();
    // The inner transaction starts with its own flag at false instead of inheriting true. The
    // outer value is visible again after the inner commit.
    EXPECT_FALSE(CATransaction::disableActions());
    EXPECT_EQ(CATransaction::depth(), 2);
    CATransaction::commit();
    EXPECT_TRUE(CATransaction::disableActions());
    CATransaction::commit();
    EXPECT_EQ(CATransaction::depth(), 0);
    // No transaction is open any more, so this commit is reported as a usage error.
    CATransaction::commit();
    EXPECT_EQ(takeUsageErrors().size(), 1u);
}

TEST_F(CALayerTest, CornerRadiusRoundsTheBackgroundButClipsSublayersOnlyWhenMasking) {
    for (bool masks : {false, true}) {
        auto root = layerWith({0, 0, 40, 40}, kWhiteColor);
        auto card = layerWith({0, 0, 40, 40}, kRedColor);
        // The limit is half of the 40 point side, which turns the card into a circle of radius 20
        // around (20, 20).
        card->setCornerRadius(100);  // clamped to 20
        card->setMasksToBounds(masks);
        // The blue square covers the card's corner. The probe at (1, 1) is about 27 points from
        // the centre and so outside the circle: it shows blue when the sublayer is left alone, and
        // the white root when masking cuts it off.
        auto corner = layerWith({0, 0, 6, 6}, kBlueColor);
        card->addSublayer(corner);
        root->addSublayer(card);
        auto image = render(root, 1);
        writePNG(image, std::string("layer_corner_") + (masks ? "masked" : "unmasked"));
        expectPixelNear(image, {20, 20}, kRed);
        expectPixelNear(image, {38.5, 38.5}, kWhite);  // outside the rounded background
        expectPixelNear(image, {1, 1}, masks ? kWhite : kBlue);
    }
}

TEST_F(CALayerTest, BorderDrawsInsideTheBoundsAboveSublayers) {
    auto root = layerWith({0, 0, 40, 40}, kWhiteColor);
    auto box = layerWith({10, 10, 20, 20}, kRedColor);
    // The box starts at x = 10, so the border takes x from 10 to 13. The probes at 9, 11 and 14
    // fall outside the box, on the border and just inside it.
    box->setBorderWidth(3);
    box->setBorderColor(kGreenColor);
    // The sublayer fills the whole box, so a green pixel can appear only if the border is drawn
    // after the sublayers.
    box->addSublayer(layerWith({0, 0, 20, 20}, kBlueColor));
    root->addSublayer(box);
    auto image = render(root, 1);
    expectPixelNear(image, {11, 20}, kGreen);   // border over the blue sublayer
    expectPixelNear(image, {14, 20}, kBlue);    // inside the border
    expectPixelNear(image, {9, 20}, kWhite);    // nothing outside the bounds
}

TEST_F(CALayerTest, MaskAndOpacityApplyToTheWholeGroup) {
    auto root = layerWith({0, 0, 40, 20}, kWhiteColor);
    // Two overlapping halves at opacity 0.5 as one group: the overlap is not darker.
    auto group = layerWith({0, 0, 40, 20}, std::nullopt);
    // Half-transparent blue over white gives 127 in red and green. Were the opacity applied to
    // each sublayer on its own, the overlap from x = 15 to 25 would drop to about 64, which the
    // probe at x = 20 would catch.
    group->setOpacity(0.5);
    group->addSublayer(layerWith({0, 0, 25, 20}, kBlueColor));
    group->addSublayer(layerWith({15, 0, 25, 20}, kBlueColor));
    // The mask keeps the left 30 points only.
    group->setMask(layerWith({0, 0, 30, 20}, CGColor{0, 0, 0, 1}));
    root->addSublayer(group);
    auto image = render(root, 1);
    writePNG(image, "layer_mask_opacity");
    expectPixelNear(image, {5, 10}, {127, 127, 255, 255});
    expectPixelNear(image, {20, 10}, {127, 127, 255, 255});
    expectPixelNear(image, {35, 10}, kWhite);
}

TEST_F(CALayerTest, ShapeLayerStrokesTheClampedFractionFromTheFirstPoint) {
    struct Case {
        CGFloat strokeEnd;
        bool paintsTwoOClock;
        bool paintsSixOClock;
    };
    // The three cases are a quarter of the ring, a value above 1 that paints the full ring, and
    // NaN, which paints nothing.
    for (const Case& c : {Case{0.25, true, false}, Case{1.7, true, true}, Case{std::nan(""), false, false}}) {
        auto root = layerWith({0, 0, 40, 40}, kWhiteColor);
        auto ring = CAShapeLayer::make();
        ring->setFrame({0, 0, 40, 40});
        CGMutablePath path;
        // The arc starts at the top, since y grows downwards, and goes once around clockwise. Two
        // o'clock lies 1/6 of the way along and six o'clock 1/2, so a strokeEnd of 0.25 reaches
        // the first and not the second.
        path.addArcCenter({20, 20}, 15, -M_PI / 2, 3 * M_PI / 2, true);
        ring->path = path;
        ring->fillColor = std::nullopt;
        ring->strokeColor = kRedColor;
        ring->lineWidth = 4;
        ring->strokeEnd = c.strokeEnd;
        root->addSublayer(ring);
        // The property keeps the value as it was set, and the clamping affects only what is drawn.
        // NaN never equals itself, so it needs its own check.
        EXPECT_TRUE(std::isnan(c.strokeEnd) ? std::isnan(ring->strokeEnd) : ring->strokeEnd == c.strokeEnd);
        auto image = render(root, 1);
        if (c.strokeEnd == 0.25) writePNG(image, "layer_ring_quarter");
        const CGPoint twoOClock{20 + 15 * std::cos(-M_PI / 6), 20 + 15 * std::sin(-M_PI / 6)};
        EXPECT_EQ(pixelNear(image, twoOClock, kRed, 40), c.paintsTwoOClock) << c.strokeEnd;
        EXPECT_EQ(pixelNear(image, {20, 35}, kRed, 40), c.paintsSixOClock) << c.strokeEnd;
    }
}

TEST_F(CALayerTest, ZeroSizeShapeLayerStillDrawsItsPathAndSublayers) {
    auto root = layerWith({0, 0, 20, 20}, kWhiteColor);
    // No frame is set, so the bounds are empty. The path and the sublayer lie entirely outside
    // them and must still appear, as the layer does not mask.
    auto shape = CAShapeLayer::make();
    CGMutablePath path;
    path.addRect({2, 2, 6, 6});
    shape->path = path;
    shape->fillColor = kBlueColor;
    shape->addSublayer(layerWith({12, 12, 4, 4}, kRedColor));
    root->addSublayer(shape);  // frame zero
    auto image = render(root, 1);
    expectPixelNear(image, {5, 5}, kBlue);
    expectPixelNear(image, {14, 14}, kRed);
}

TEST_F(CALayerTest, ContentsFollowTheGravityAndClipOnlyWhenMasking) {
    // A 2 × 1 bitmap: red on the left, blue on the right.
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 255, 255};
    auto bitmap = CGImage::makeWithRGBAPixels(2, 1, rgba);
    ASSERT_TRUE(bitmap);
    struct Case {
        CALayerContentsGravity gravity;
        bool masks;
        CGPoint probe;
        Pixel expected;
    };
    // In the 40 × 40 layer, resizeAspect scales the 2 × 1 bitmap to 40 × 20 and centres it at y
    // from 10 to 30, which leaves (20, 5) white. resizeAspectFill scales it to 80 × 40 with x from
    // -20 to 60, so its red half reaches x = -15 unless masking cuts it.
    const Case cases[] = {
        {CALayerContentsGravity::resize, false, {5, 5}, kRed},
        {CALayerContentsGravity::resize, false, {35, 35}, kBlue},
        {CALayerContentsGravity::resizeAspect, false, {20, 5}, kWhite},   // letterboxed
        {CALayerContentsGravity::resizeAspect, false, {5, 20}, kRed},
        {CALayerContentsGravity::resizeAspectFill, false, {-15, 20}, kRed},  // overflow shows
        {CALayerContentsGravity::resizeAspectFill, true, {-15, 20}, kWhite},
    };
    for (const Case& c : cases) {
        auto root = layerWith({-30, 0, 100, 40}, kWhiteColor);
        // Starting the bounds at x = -30 puts the area left of the layer into the image, so
        // overflow can be probed.
        root->setBounds({-30, 0, 100, 40});
        auto layer = layerWith({0, 0, 40, 40}, std::nullopt);
        layer->setContents(*bitmap);
        layer->setContentsGravity(c.gravity);
        layer->setMasksToBounds(c.masks);
        root->addSublayer(layer);
        auto image = render(root, 1);
        // Image coordinates start at 0 while the root's start at -30, so the probe is shifted by
        // 30: x = -15 is read at 15.
        EXPECT_TRUE(pixelNear(image, {c.probe.x + 30, c.probe.y}, c.expected, 40))
            << static_cast<int>(c.gravity) << " masks " << c.masks;
    }
}

// Counts its calls and keeps the last size it saw, so a test can check both how often and for
// which bounds it was asked to draw. It paints a green 4 × 4 square.
class DrawingDelegate : public CALayerDelegate {
public:
    int calls = 0;
    CGSize lastSize;
    std::shared_ptr<CALayer> addOnDraw;
    void drawIn(CALayer& layer, CGContext& ctx) override {
        ++calls;
        lastSize = layer.bounds().size;
        ctx.setFillColor({0, 1, 0, 1});
        ctx.fill({0, 0, 4, 4});
        // The field is not cleared after use, so each further call moves the same sublayer under
        // whichever layer is being drawn.
        if (addOnDraw) layer.addSublayer(addOnDraw);
    }
};

TEST_F(CALayerTest, DisplayCallsTheDelegateOnceAtAnySizeAndDrawsWhatItDrew) {
    auto delegate = std::make_shared<DrawingDelegate>();
    auto root = layerWith({0, 0, 10, 10}, kWhiteColor);
    root->delegate = delegate;
    root->setContentsScale(2);
    delegate->addOnDraw = layerWith({6, 6, 2, 2}, kRedColor);  // the callback may change the tree
    // Only a marked layer asks its delegate to draw. The first render uses up the mark, so the
    // second one shows the stored drawing without another call.
    root->setNeedsDisplay();
    auto image = render(root, 2);
    EXPECT_EQ(delegate->calls, 1);
    expectPixelNear(image, {1, 1}, kGreen);
    // The sublayer was added during the draw callback, and the same render already shows it.
    expectPixelNear(image, {7, 7}, kRed);
    render(root, 2);
    EXPECT_EQ(delegate->calls, 1);  // not marked again

    auto empty = CALayer::make();
    empty->delegate = delegate;
    // The layer has no size, yet the delegate is still called, with a size of zero.
    empty->setNeedsDisplay();
    empty->displayIfNeeded();
    EXPECT_EQ(delegate->calls, 2);
    EXPECT_EQ(delegate->lastSize, (CGSize{0, 0}));

    // Wider than any bitmap may be (a long waveform): still drawn, no error.
    auto wide = CALayer::make();
    wide->setBounds({0, 0, 20000, 30});
    // At scale 3 the 20000 points would need 60000 pixels across. The delegate still sees the size
    // in points.
    wide->setContentsScale(3);
    wide->delegate = delegate;
    wide->setNeedsDisplay();
    wide->displayIfNeeded();
    EXPECT_EQ(delegate->calls, 3);
    EXPECT_EQ(delegate->lastSize, (CGSize{20000, 30}));
}

}  // namespace
}  // namespace platform
