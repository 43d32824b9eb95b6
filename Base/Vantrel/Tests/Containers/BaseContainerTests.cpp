// The item container base: its one-time set-up reaching the kind's override, the looks of
// kinds and drag states, the highlight corners, and the editor's scale in points per second.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "../Support/ContainerDataSourceStub.h"
#include "../Views/ViewTestSupport.h"
#include "Core/CustomView/VantrelBaseContainerView.h"
#include "Core/CustomView/VantrelMusicBoxContainerView.h"
#include "Core/CustomView/VantrelMusicContainerView.h"
#include "Core/CustomView/VantrelPIPContainerView.h"
#include "Core/Extension/UIColorExtension.h"
#include "Platform/Testing/PixelProbe.h"
#include "Platform/Testing/UIFixture.h"

namespace vantrel::testing {
namespace {

using platform::CGRect;
using platform::CMTime;
using platform::CMTimeMake;
using platform::Pixel;
using platform::UIColor;

using BaseContainerTest = platform::UIFixture;

// A kind that counts its set-up runs, calling the base first as the kinds do.
class CountingContainer : public VantrelBaseContainerView {
public:
    using VantrelBaseContainerView::VantrelBaseContainerView;
    void commonSetup() override {
        VantrelBaseContainerView::commonSetup();
        ++setUpRuns;
        borderWidthAfterBase = layer()->borderWidth();
    }
    int setUpRuns = 0;
    platform::CGFloat borderWidthAfterBase = -1;
};

TEST_F(BaseContainerTest, SetUpRunsOnceAndReachesTheKindsOverride) {
    auto container = platform::make<CountingContainer>(CGRect{0, 0, 80, 30}, 48, CMTimeMake(1, 1));
    EXPECT_EQ(container->setUpRuns, 1);
    EXPECT_EQ(container->borderWidthAfterBase, 2);
    // Reconfiguring and rescaling set nothing up again.
    container->configModel(itemOfType(VantrelType::music));
    container->updatePerThumbWidth(60, CMTimeMake(2, 1), true);
    EXPECT_EQ(container->setUpRuns, 1);

    // The content holder fills the container, whatever its kind.
    for (const std::shared_ptr<VantrelBaseContainerView>& made : std::vector<std::shared_ptr<VantrelBaseContainerView>>{
             VantrelBaseContainerView::make(48, CMTimeMake(1, 1)),
             VantrelMusicBoxContainerView::make(48, CMTimeMake(1, 1)),
             VantrelMusicContainerView::make(48, CMTimeMake(1, 1)), VantrelPIPContainerView::make(48, CMTimeMake(1, 1)),
             container}) {
        // Rearmost (the picture-in-picture container adds its overlays above it).
        ASSERT_FALSE(made->subviews().empty()) << made->className();
        EXPECT_EQ(made->subviews().front(), made->customView());
        made->setFrame(CGRect{0, 0, 120, 40});
        made->layoutIfNeeded();
        EXPECT_EQ(made->customView()->frame(), (CGRect{0, 0, 120, 40})) << made->className();
        EXPECT_TRUE(made->clipsToBounds());
        EXPECT_EQ(made->layer()->cornerRadius(), 4);
    }
}

TEST_F(BaseContainerTest, NewContainerShowsAPlainItemWithTheDefaultBackground) {
    auto container = VantrelBaseContainerView::make(48, CMTimeMake(1, 1));
    ASSERT_TRUE(container->model);
    EXPECT_EQ(container->model->effectType, VantrelType::music);
    EXPECT_EQ(container->backgroundColor(), nullptr);
    EXPECT_EQ(container->dragState, VantrelDrageState::none);
    EXPECT_FALSE(container->isShowHighlightView);
    // A drag state of none on a new container changes nothing, not even the background.
    container->updateDragState(VantrelDrageState::none);
    EXPECT_EQ(container->backgroundColor(), nullptr);
}

TEST_F(BaseContainerTest, BackgroundFollowsKindAndDragState) {
    const auto musicBox = rgba(245, 245, 245, 1);
    const auto music = rgba(207, 253, 168, 1);
    const auto clear = UIColor::clear();
    const auto grey = rgba(195, 195, 195, 0.7);
    const auto marker = UIColor::make(0.1, 0.2, 0.3, 1);
    struct Case {
        VantrelType type;
        std::vector<VantrelDrageState> states;
        // Set between the last two states, to see whether the last one colours again.
        bool markBeforeLast;
        std::shared_ptr<const UIColor> expected;
    };
    using S = VantrelDrageState;
    const Case cases[] = {
        {VantrelType::musicBox, {}, false, musicBox},
        {VantrelType::music, {}, false, music},
        {VantrelType::pip, {}, false, clear},
        {VantrelType::music, {S::invalid}, false, grey},
        {VantrelType::music, {S::invalid, S::invalid}, true, marker},
        {VantrelType::music, {S::invalid, S::dragging}, false, music},
        {VantrelType::musicBox, {S::invalid, S::dragging}, false, musicBox},
        {VantrelType::music, {S::dragging, S::none}, false, music},
        {VantrelType::music, {S::invalid, S::none}, false, grey},
        {VantrelType::pip, {S::dragging}, false, clear},
        {VantrelType::pip, {S::invalid, S::dragging}, false, clear},
        {VantrelType::music, {S::dragging, S::dragging}, true, marker},
    };
    for (const auto& c : cases) {
        auto container = VantrelBaseContainerView::make(48, CMTimeMake(1, 1));
        container->configModel(itemOfType(c.type));
        for (size_t i = 0; i < c.states.size(); ++i) {
            if (c.markBeforeLast && i + 1 == c.states.size()) container->setBackgroundColor(marker);
            container->updateDragState(c.states[i]);
        }
        EXPECT_TRUE(isEqual(container->backgroundColor(), c.expected))
            << c.type.rawValue() << " after " << c.states.size() << " states";
        if (!c.states.empty()) {
            EXPECT_EQ(container->dragState, c.states.back());
        }
    }
}

TEST_F(BaseContainerTest, ConfiguringReplacesTheItemAndColoursByItsKind) {
    auto container = VantrelMusicContainerView::make(48, CMTimeMake(1, 1));
    auto first = itemOfType(VantrelType::music);
    auto second = itemOfType(VantrelType::musicBox);
    container->configModel(first);
    container->configModel(second);
    EXPECT_EQ(container->model, second);
    // The base colours by the item's kind even when the class is another kind's.
    EXPECT_TRUE(isEqual(container->backgroundColor(), rgba(245, 245, 245, 1)));
    // A replacement with new settings changes nothing in the base.
    container->updateContentModel(first);
    EXPECT_EQ(container->model, second);
}

TEST_F(BaseContainerTest, HighlightCornersFollowTheFieldNotTheArgument) {
    auto container = VantrelBaseContainerView::make(48, CMTimeMake(1, 1));
    struct Case {
        bool field;
        bool argument;
        platform::CGFloat radius;
    };
    for (const Case& c : {Case{true, true, 0}, Case{true, false, 0}, Case{false, true, 4}, Case{false, false, 4}}) {
        container->isShowHighlightView = c.field;
        container->updateHighlightState(c.argument);
        EXPECT_EQ(container->layer()->cornerRadius(), c.radius) << c.field << c.argument;
    }
}

TEST_F(BaseContainerTest, PointsPerSecondOnlyForAPositiveFiniteScale) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        platform::CGFloat width;
        CMTime duration;
        platform::CGFloat expected;
    };
    const Case cases[] = {
        {48, CMTimeMake(1, 1), 48},
        {48, CMTimeMake(2, 1), 24},
        {60, CMTimeMake(1, 2), 120},
        {48, CMTime::zero(), 0},
        {48, CMTimeMake(-1, 1), 0},
        {48, CMTime::invalid(), 0},
        {48, CMTime::indefinite(), 0},
        {48, CMTime::positiveInfinity(), 0},
        {0, CMTimeMake(1, 1), 0},
        {-48, CMTimeMake(1, 1), 0},
        {nan, CMTimeMake(1, 1), 0},
        {inf, CMTimeMake(1, 1), 0},
        // A finite quotient too large for a double.
        {1e308, CMTimeMake(1, 1000000000), 0},
    };
    for (const auto& c : cases) {
        auto container = VantrelBaseContainerView::make(c.width, c.duration);
        EXPECT_EQ(container->perSecondScreenWidth(), c.expected) << c.width << " per " << c.duration;
    }
    // Made from a frame, a container has no scale until it is given one.
    auto unscaled = VantrelBaseContainerView::make(CGRect{0, 0, 50, 20});
    EXPECT_EQ(unscaled->frame(), (CGRect{0, 0, 50, 20}));
    EXPECT_EQ(unscaled->perSecondScreenWidth(), 0);
    unscaled->updatePerThumbWidth(48, CMTimeMake(1, 2), false);
    EXPECT_EQ(unscaled->perSecondScreenWidth(), 96);
}

TEST_F(BaseContainerTest, DataSourceIsHeldWeakly) {
    auto container = VantrelPIPContainerView::make(48, CMTimeMake(1, 1));
    auto source = std::make_shared<ContainerDataSourceStub>();
    container->dataSource = source;
    EXPECT_EQ(container->dataSource.lock()->timelineTrackWidth(), 480);
    source.reset();
    EXPECT_EQ(container->dataSource.lock(), nullptr);
}

// The look as drawn: 80 × 30 points at one pixel per point, over a white window background.
std::shared_ptr<const platform::UIImage> drawn(VantrelType type, VantrelDrageState state, bool highlighted) {
    auto backdrop = platform::UIView::make(CGRect{0, 0, 100, 50});
    backdrop->setBackgroundColor(UIColor::white());
    auto container = VantrelBaseContainerView::make(48, CMTimeMake(1, 1));
    container->setFrame(CGRect{10, 10, 80, 30});
    container->configModel(itemOfType(type));
    container->updateDragState(state);
    container->isShowHighlightView = highlighted;
    container->updateHighlightState(highlighted);
    backdrop->addSubview(container);
    return renderAtScale1(backdrop);
}

TEST_F(BaseContainerTest, DrawnCornersBorderAndInvalidTint) {
    const Pixel white{255, 255, 255, 255};
    const Pixel black{0, 0, 0, 255};
    auto plain = drawn(VantrelType::music, VantrelDrageState::dragging, false);
    platform::writePNG(plain, "BaseContainer/music-dragging");
    expectPixelNear(plain, {10.2, 10.2}, white, 40);  // the rounded corner leaves the backdrop
    expectPixelNear(plain, {10.5, 25}, black);        // the 2-point border on the left edge
    expectPixelNear(plain, {50, 11.5}, black);        // and on the top edge
    expectPixelNear(plain, {50, 25}, Pixel{207, 253, 168, 255});

    // Invalid: the grey tint at 0.7 over the white backdrop.
    auto invalid = drawn(VantrelType::music, VantrelDrageState::invalid, false);
    platform::writePNG(invalid, "BaseContainer/music-invalid");
    const int tinted = static_cast<int>(std::lround(195 * 0.7 + 255 * 0.3));
    expectPixelNear(
        invalid, {50, 25},
        Pixel{static_cast<uint8_t>(tinted), static_cast<uint8_t>(tinted), static_cast<uint8_t>(tinted), 255});

    // Highlighted: square corners, so the border reaches the very corner.
    auto highlighted = drawn(VantrelType::pip, VantrelDrageState::none, true);
    platform::writePNG(highlighted, "BaseContainer/pip-highlighted");
    expectPixelNear(highlighted, {10.2, 10.2}, black);
    expectPixelNear(highlighted, {50, 25}, white);  // a picture-in-picture item is clear
}

}  // namespace
}  // namespace vantrel::testing
