// Image views: intrinsic size, content modes with and without clipping, template tint.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Testing/PixelProbe.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/Render.h"
#include "Platform/UIKit/UIImageView.h"

namespace platform {
namespace {

constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kWhite{255, 255, 255, 255};

// 20 × 10 pixels at scale 2: left half red, right half blue (10 × 5 points).
std::shared_ptr<const UIImage> halves() {
    // Four bytes per pixel, row by row from the top, 20 · 10 · 4 = 800 in all. The loops must keep
    // y outside and x inside to match that order.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool left = x < 10;
            rgba.insert(rgba.end(), {uint8_t(left ? 255 : 0), 0, uint8_t(left ? 0 : 255), 255});
        }
    return UIImage::make(*CGImage::makeWithRGBAPixels(20, 10, rgba), 2);
}

class ImageViewTest : public UIFixture {};

TEST_F(ImageViewTest, IntrinsicSizeIsTheImagesPointSize) {
    auto view = UIImageView::make(CGRectZero);
    // Without an image the view asks for no space.
    EXPECT_EQ(view->intrinsicContentSize(), (CGSize{0, 0}));
    EXPECT_FALSE(view->isUserInteractionEnabled);
    view->setImage(halves());
    EXPECT_EQ(view->intrinsicContentSize(), (CGSize{10, 5}));
    // Building from an image also sets the frame, at the origin and in the image's size in points.
    EXPECT_EQ(UIImageView::make(halves())->frame(), (CGRect{0, 0, 10, 5}));
}

TEST_F(ImageViewTest, ContentModesPlaceTheImageAndClipOnlyWithClipsToBounds) {
    struct Case {
        UIViewContentMode mode;
        bool clips;
        CGPoint probe;  // in the canvas; the view is at (20, 0, 20, 20)
        Pixel expected;
    };
    // The view spans x 20 to 40. Fit scales by the smaller of 20 / 10 and 20 / 5, so the image is
    // 20 × 10 at y 5 to 15, and y 2 is bare. Fill scales by the larger, 4, so it is 40 × 20 at x
    // 10 to 50, and x 12 shows red only without clipping. Centre keeps 10 × 5 at x 25 to 35, so 27
    // is red and 22 bare.
    const Case cases[] = {
        {UIViewContentMode::scaleToFill, false, {22, 18}, kRed},
        {UIViewContentMode::scaleToFill, false, {38, 2}, kBlue},
        {UIViewContentMode::scaleAspectFit, false, {30, 2}, kWhite},  // 20 × 10 letterboxed
        {UIViewContentMode::scaleAspectFit, false, {25, 10}, kRed},
        {UIViewContentMode::scaleAspectFill, false, {12, 10}, kRed},  // 40 × 20: overflows left
        {UIViewContentMode::scaleAspectFill, true, {12, 10}, kWhite},
        {UIViewContentMode::scaleAspectFill, true, {38, 10}, kBlue},
        {UIViewContentMode::center, false, {27, 10}, kRed},  // 10 × 5 points in the middle
        {UIViewContentMode::center, false, {22, 10}, kWhite},
    };
    for (const Case& c : cases) {
        auto canvas = UIView::make({0, 0, 60, 20});
        // A known background makes places the image does not cover come out white.
        canvas->setBackgroundColor(UIColor::white());
        auto view = UIImageView::make(CGRect{20, 0, 20, 20});
        view->setImage(halves());
        view->setContentMode(c.mode);
        view->setClipsToBounds(c.clips);
        canvas->addSubview(view);
        auto image = render(canvas, 2);
        EXPECT_TRUE(pixelNear(image, c.probe, c.expected, 8))
            << "mode " << static_cast<int>(c.mode) << " clips " << c.clips;
        if (c.mode == UIViewContentMode::scaleAspectFill)
            writePNG(image, std::string("imageview_aspect_fill_") + (c.clips ? "clipped" : "overflowing"));
    }
}

TEST_F(ImageViewTest, TemplateImagesDrawInTheTintColour) {
    auto canvas = UIView::make({0, 0, 10, 5});
    // A template keeps only the image's shape, so its red and blue must both disappear.
    auto view = UIImageView::make(halves()->withRenderingMode(UIImage::RenderingMode::alwaysTemplate));
    canvas->addSubview(view);
    expectPixelNear(render(canvas, 2), {2, 2}, {0, 122, 255, 255});  // inherited system blue
    // The tint is set on the parent and not on the image view, so the second render also shows
    // that a change is passed down.
    canvas->setTintColor(UIColor::make(0, 1, 0, 1));
    auto image = render(canvas, 2);
    expectPixelNear(image, {2, 2}, {0, 255, 0, 255});
    // This point was blue in the source, the other one red; both now have the same tint.
    expectPixelNear(image, {8, 2}, {0, 255, 0, 255});
}

}  // namespace
}  // namespace platform
