// Rendering whole view trees: the image's size and scale, pending layout and display run
// first, transforms and hidden views, and what gives no image.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/Testing/PixelProbe.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/ConstraintMaker.h"
#include "Platform/UIKit/Render.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"

namespace platform {
namespace {

constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kWhite{255, 255, 255, 255};

class SquareView : public UIView {
public:
    using UIView::UIView;
    // Counts the calls to drawIn, so a test can tell that one render displays the layer once.
    int draws = 0;
    void drawIn(CALayer& layer, CGContext& ctx) override {
        ++draws;
        const CGRect b = layer.bounds();
        ctx.setFillColor({0, 1, 0, 1});
        // Fills the middle half of the bounds and leaves a clear border. With bounds of 20 × 20
        // the green runs from 5 to 15 on both axes, so a probe can tell the drawn part from the
        // rest of the view.
        ctx.fill({b.width() / 4, b.height() / 4, b.width() / 2, b.height() / 2});
    }
};

class RenderTest : public UIFixture {};

TEST_F(RenderTest, ImageCoversTheBoundsAtTheScreenScaleUnlessGiven) {
    auto view = UIView::make({0, 0, 10.2, 5});
    auto image = render(view);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 3);
    EXPECT_EQ(image->cgImage().width(), 31);  // ceil(10.2 × 3)
    EXPECT_EQ(image->cgImage().height(), 15);
    UIScreen::main()->setScale(2);
    // The scale is read at each call: ceil(10.2 × 2) is 21 here, and an explicit scale of 1
    // overrides the screen's and gives ceil(10.2) = 11.
    EXPECT_EQ(render(view)->cgImage().width(), 21);
    EXPECT_EQ(render(view, 1)->cgImage().width(), 11);

    const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
    // Either side being zero is enough for no image, and a NaN width is refused in the same way.
    for (const CGRect& bounds : {CGRect{0, 0, 0, 10}, CGRect{0, 0, 10, 0}, CGRect{0, 0, nan, 10}}) {
        auto layer = CALayer::make();
        layer->setBounds(bounds);
        EXPECT_EQ(render(layer), nullptr) << bounds;
    }
    EXPECT_EQ(render(view, 0), nullptr);
}

TEST_F(RenderTest, PendingLayoutAndDisplayRunBeforeDrawing) {
    auto root = UIView::make({0, 0, 40, 40});
    root->setBackgroundColor(UIColor::white());
    // Starts with no size, so green can appear in the picture only if render() resolves the
    // constraints before it draws.
    auto square = platform::make<SquareView>(CGRectZero);
    root->addSubview(square);
    makeConstraints(square, [](ConstraintMaker& make) { make.edges.equalToSuperview().inset(10); });
    square->setNeedsDisplay();
    auto image = render(root, 1);
    // Insets of 10 in a root of 40 leave 20 a side. The green half then covers 15 to 25 in the
    // root, so (20, 20) is green, while (12, 12) lies in the square's clear border and shows the
    // white root.
    EXPECT_EQ(square->frame(), (CGRect{10, 10, 20, 20}));
    EXPECT_EQ(square->draws, 1);
    expectPixelNear(image, {20, 20}, kGreen);
    expectPixelNear(image, {12, 12}, kWhite);
}

TEST_F(RenderTest, TransformsHiddenViewsAndTheBoundsOriginShowInThePicture) {
    auto root = UIView::make({0, 0, 60, 60});
    root->setBackgroundColor(UIColor::white());
    auto bar = UIView::make({20, 28, 20, 4});
    bar->setBackgroundColor(UIColor::make(1, 0, 0, 1));
    // The centre is (30, 30), so after the quarter turn the bar covers x 28 to 32 and y 20 to 40.
    // That puts (30, 22) inside it and (22, 30), which the unrotated bar covered, outside.
    bar->setTransform(CGAffineTransform::makeRotation(M_PI / 2));  // now upright about its centre
    auto hidden = UIView::make({0, 0, 60, 60});
    hidden->setBackgroundColor(UIColor::make(0, 1, 0, 1));
    // This view is added last and covers the whole root, so if hidden views were drawn, both
    // probes below would be green.
    hidden->setHidden(true);
    root->addSubview(bar);
    root->addSubview(hidden);
    auto image = render(root, 1);
    writePNG(image, "render_transform");
    expectPixelNear(image, {30, 22}, kRed);
    expectPixelNear(image, {22, 30}, kWhite);

    // With the origin at x 10, the bar's columns 28 to 32 land at 18 to 22 in the image, which
    // moves the red probe from x 30 to x 20.
    root->setBounds({10, 0, 60, 60});  // the content shifts 10 points left
    image = render(root, 1);
    expectPixelNear(image, {20, 22}, kRed);
    expectPixelNear(image, {30, 22}, kWhite);
}

}  // namespace
}  // namespace platform
