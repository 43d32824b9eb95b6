// The colour masks: widths over the dragged side, the container's width and the two times;
// a limit that is not a number; no delegate; no colours; and the masks drawn in a real
// picture-in-picture container.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "ContainerTestSupport.h"
#include "../Support/ContainerDataSourceStub.h"
#include "Core/CustomView/VantrelHandleMaskView.h"
#include "Core/CustomView/VantrelPIPContainerView.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/Render.h"

namespace vantrel::testing {
namespace {

using MaskViewTest = platform::UIFixture;

// A delegate that answers ten points per second and the drag side the test sets.
class FakeMaskDelegate : public VantrelHandleMaskDatasourceDelegate {
public:
    // True stands for the left handle, false for the right one, and no value for no trim in
    // progress.
    std::optional<bool> draggingLeft;
    std::optional<bool> isDraggingLeftHandle() override { return draggingLeft; }
    // Makes the numbers easy to follow: a mask time of 8 s becomes 80 points.
    CGFloat maskWidthForTime(const platform::CMTime& time) override { return time.seconds() * 10; }
};

// Reads the constant of the constraint and not the frame, so no layout pass is needed first. The
// result is -1 if the view has no width constraint, which matches none of the expected widths.
CGFloat widthConstant(const platform::UIView& view) {
    for (const auto& c : view.layoutConstraints())
        if (c->attribute == platform::ConstraintAttribute::width) return c->constant();
    return -1;
}

// Takes the mask times in seconds. With `coloured` false the two colours are left as the new
// record has them.
std::shared_ptr<EffectMediaDecorateItem> recordOf(double left, double right, bool coloured = true) {
    auto record = EffectMediaDecorateItem::make();
    record->leftMaskTime = seconds(left);
    record->rightMaskTime = seconds(right);
    if (coloured) {
        record->leftMaskColor = platform::UIColor::redColor();
        record->rightMaskColor = platform::UIColor::systemBlue();
    }
    return record;
}

// Only the side being dragged is cut, to what the other side leaves of the container's width and
// never below zero. With W = 100, l = 80 and r = 40 a left drag gives 100 - 40 = 60; with W = 30
// it would be -10 and becomes 0. Without a drag both keep their widths even though 80 + 40 exceeds
// 100.
TEST_F(MaskViewTest, DraggedSideGivesWayInsideTheContainer) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::optional<bool> draggingLeft;
        // A missing superview counts as a width of zero, so the dragged side shrinks to 0. A width
        // that is not a number sets no limit, and 80 stays 80.
        std::optional<CGFloat> W;  // none: no superview
        double l, r;               // in points (seconds × 10)
        CGFloat left, right;
    };
    const std::vector<Case> cases = {
        {"no trim, overlapping", std::nullopt, 100, 80, 40, 80, 40},
        {"left handle", true, 100, 80, 40, 60, 40},
        {"right handle", false, 100, 80, 40, 80, 20},
        {"left handle, narrow", true, 30, 80, 40, 0, 40},
        {"right handle, narrow", false, 30, 10, 40, 10, 20},
        {"room for both", true, 100, 30, 20, 30, 20},
        {"no superview", true, std::nullopt, 80, 40, 0, 40},
        {"limit not a number", true, nan, 80, 40, 80, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This local keeps the delegate alive through the update; the masks do not own it, as the
        // next test shows.
        auto delegate = std::make_shared<FakeMaskDelegate>();
        delegate->draggingLeft = c.draggingLeft;
        auto masks = VantrelHandleMaskView::make();
        masks->delegate = delegate;
        auto parent = platform::UIView::make();
        // In the case without a width the masks are never added, so they have no superview to
        // measure.
        if (c.W) {
            parent->setBounds(CGRect{0, 0, *c.W, 40});
            parent->addSubview(masks);
        }
        // The division undoes the delegate's ten points per second: 80 points go in as 8 s and
        // come back as 80.
        masks->updateDecorateItem(recordOf(c.l / 10, c.r / 10));
        EXPECT_EQ(widthConstant(*masks->leftMaskView()), c.left);
        EXPECT_EQ(widthConstant(*masks->rightMaskView()), c.right);
    }
}

// Widths and colours are independent: the first part has a delegate but no colours, the second has
// colours but no delegate.
TEST_F(MaskViewTest, ColoursWithoutADelegateAndWidthsWithoutColours) {
    auto delegate = std::make_shared<FakeMaskDelegate>();
    auto masks = VantrelHandleMaskView::make();
    masks->delegate = delegate;
    masks->updateDecorateItem(recordOf(2, 3, false));
    EXPECT_EQ(widthConstant(*masks->leftMaskView()), 20);
    EXPECT_EQ(widthConstant(*masks->rightMaskView()), 30);
    EXPECT_EQ(masks->leftMaskView()->backgroundColor(), nullptr);
    EXPECT_EQ(masks->rightMaskView()->backgroundColor(), nullptr);

    // Drops the only strong reference. From here the masks have nobody to ask for widths, so 20
    // and 30 must fall to 0 while the colours are still applied.
    delegate.reset();
    masks->updateDecorateItem(recordOf(2, 3));
    EXPECT_EQ(widthConstant(*masks->leftMaskView()), 0);
    EXPECT_EQ(widthConstant(*masks->rightMaskView()), 0);
    EXPECT_TRUE(platform::isEqual(masks->leftMaskView()->backgroundColor(), platform::UIColor::redColor()));
    EXPECT_TRUE(platform::isEqual(masks->rightMaskView()->backgroundColor(), platform::UIColor::systemBlue()));

    // No record counts as an empty one.
    masks->updateDecorateItem(nullptr);
    // The update before this one set red, so a null colour proves that a null record overwrites
    // the old state and is not skipped.
    EXPECT_EQ(masks->leftMaskView()->backgroundColor(), nullptr);
    EXPECT_EQ(widthConstant(*masks->leftMaskView()), 0);
}

// At 48 points per second the six-second item is 288 points wide. The left mask of 2 s covers 0 to
// 96, and the right mask of 1 s covers the last 48 points, from 240 to 288.
TEST_F(MaskViewTest, MasksDrawnInAPictureInPictureContainer) {
    auto window = makeKeyWindow();
    window->setBackgroundColor(platform::UIColor::white());
    auto source = std::make_shared<ContainerDataSourceStub>();  // 10 s over 480 points
    auto item = VantrelPIPModel::make();
    item->type = EffectSourceType::image;  // no url: no strip
    item->duration = seconds(6);
    item->decorateItem = recordOf(2, 1);
    auto container = VantrelPIPContainerView::make(48, CMTimeMake(1, 1));
    container->dataSource = source;
    container->configModel(item);
    host(window, container, CGRect{0, 100, 288, 40});
    container->isShowHighlightView = true;
    container->updateHighlightState(true);

    auto picture = platform::render(std::static_pointer_cast<platform::UIView>(window), 1.0);
    platform::writePNG(picture, "Containers/pip_masks");
    // The frames are read after rendering, when layout has turned the width constraints into
    // positions.
    EXPECT_EQ(container->maskContainerView()->leftMaskView()->frame(), (CGRect{0, 0, 96, 40}));
    EXPECT_EQ(container->maskContainerView()->rightMaskView()->frame(), (CGRect{240, 0, 48, 40}));
    platform::expectPixelNear(picture, {50, 120}, Pixel{255, 0, 0, 255});
    // The probes at 94 and 98 enclose the left mask's edge at 96, and the one at 238 lies just
    // before the right mask's start at 240.
    platform::expectPixelNear(picture, {94, 120}, Pixel{255, 0, 0, 255});
    platform::expectPixelNear(picture, {98, 120}, Pixel{255, 255, 255, 255});
    platform::expectPixelNear(picture, {238, 120}, Pixel{255, 255, 255, 255});
    // First rules out the bare background, then checks for the blue itself, both within a
    // tolerance of 10.
    EXPECT_FALSE(platform::pixelNear(picture, {264, 120}, Pixel{255, 255, 255, 255}, 10));
    EXPECT_TRUE(platform::pixelNear(picture, {264, 120}, Pixel{0, 122, 255, 255}, 10));

    // Not highlighted: no masks.
    container->isShowHighlightView = false;
    container->updateHighlightState(false);
    picture = platform::render(std::static_pointer_cast<platform::UIView>(window), 1.0);
    // The same point was red above, so white means that the mask is gone and the item's own
    // background is back.
    platform::expectPixelNear(picture, {50, 120}, Pixel{255, 255, 255, 255});
}

}  // namespace
}  // namespace vantrel::testing
