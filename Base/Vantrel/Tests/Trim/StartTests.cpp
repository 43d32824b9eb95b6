// The start of a trim: which pans may begin, what a start whose guards fail leaves, the
// overlay that stands in for the cell, the auto-scroll zones, the limits and media edges of
// each kind, and the begin callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Core/CustomView/VantrelMusicContainerView.h"
#include "Core/CustomView/VantrelPIPContainerView.h"
#include "Platform/Testing/RecognizerDriver.h"
#include "TrimTestSupport.h"

namespace vantrel::testing {
namespace {

using platform::CGRect;
using platform::IndexPath;

class TrimStartTest : public TrimFixture {};

TEST_F(TrimStartTest, TheOverlayStandsInForTheHiddenCellAndTheHostHearsOneBegin) {
    showTimeline({item("a", 0.75, 0.75), item("b", 5, 1)});
    select({0, 0});
    const CGRect cellFrame = frameOf({0, 0});
    ASSERT_EQ(cellFrame.minX(), 75);
    ASSERT_EQ(cellFrame.maxX(), 150);
    grab(false);

    const auto state = trim();
    ASSERT_TRUE(state.overlay);
    EXPECT_TRUE(std::dynamic_pointer_cast<VantrelPIPContainerView>(state.overlay));
    EXPECT_EQ(state.overlay->frame(), cellFrame);
    EXPECT_TRUE(state.overlay->isShowHighlightView);
    EXPECT_EQ(state.overlay->model, view->selectedModel());
    EXPECT_EQ(state.indexPath, (std::optional<IndexPath>{IndexPath{0, 0}}));
    // Directly below the left handle, so handles and lines stay above it.
    const auto& siblings = collection().subviews();
    auto at = [&](const std::shared_ptr<platform::UIView>& v) {
        return std::find(siblings.begin(), siblings.end(), v) - siblings.begin();
    };
    EXPECT_EQ(at(state.overlay) + 1, at(VantrelViewTestAccess::leftHandler(*view)));
    auto cell = collection().cellForItemAt({0, 0});
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isHidden());
    EXPECT_EQ(trimLog(), (std::vector<std::string>{"didBeginAdjusting(a, right)"}));
    EXPECT_EQ(view->adjustingPanGesture(), panOf(false));
    lift();
    EXPECT_FALSE(trim().overlay);
    EXPECT_FALSE(collection().cellForItemAt({0, 0})->isHidden());
    EXPECT_EQ(trimLog(), (std::vector<std::string>{"didBeginAdjusting(a, right)", "didEndAdjusting(a, right)"}));
    EXPECT_FALSE(view->adjustingPanGesture());
}

}  // namespace
}  // namespace vantrel::testing

namespace vantrel::testing {
namespace {

TEST_F(TrimStartTest, NoPanBeginsWhenPansAreOffDuringAPinchOrWhileATrimRuns) {
    struct Case {
        const char* name;
        std::function<void(VantrelView&)> arrange;
    };
    const std::vector<Case> cases = {
        {"pans disabled", [](VantrelView& v) { v.enbalePanGesture = false; }},
        {"pinch zoom running", [](VantrelView& v) { VantrelViewTestAccess::setUpdatingPerThumbDuration(v, true); }},
        {"a trim running",
         [](VantrelView& v) {
             VantrelViewTestAccess::setAdjustingPanGesture(v, platform::UIPanGestureRecognizer::make());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.reset();
        showTimeline({item("a", 0.75, 0.75)});
        select({0, 0});
        c.arrange(*view);
        grab(true);
        step(20);
        lift();
        EXPECT_TRUE(trimLog().empty());
        EXPECT_FALSE(trim().overlay);
        EXPECT_EQ(view->selectedModel()->startTime, ms(750));
    }
}

TEST_F(TrimStartTest, AStartWhoseGuardsFailStillBlocksTheOtherHandleAndItsEndOnlyReloads) {
    showTimeline({item("a", 0.75, 0.75)});
    select({0, 0});
    // Nothing selected any more, but the left handle's pan is driven by a finger of its own.
    VantrelViewTestAccess::select(*view, std::nullopt, false, EffectInteractionType::invoke());
    platform::RecognizerDriver other(panOf(true));
    const auto left = handleFrame(true);
    other.down(windowPoint({left.midX(), left.midY()}));
    other.moveBy(0, 10);
    EXPECT_EQ(view->adjustingPanGesture(), panOf(true)) << "counts as running";
    EXPECT_FALSE(trim().overlay);

    select({0, 0});
    grab(false);
    step(20);
    EXPECT_TRUE(trimLog().empty()) << "the right handle's pan cannot begin";
    lift();
    other.moveBy(-20, 0);
    other.up();
    EXPECT_TRUE(trimLog().empty());
    EXPECT_FALSE(view->adjustingPanGesture());
    EXPECT_EQ(view->selectedModel()->duration, ms(750));

    // Afterwards a trim starts as usual.
    grab(false);
    EXPECT_EQ(trimLog(), (std::vector<std::string>{"didBeginAdjusting(a, right)"}));
    lift();
}

TEST_F(TrimStartTest, ZonesStartNarrowNearAScreenEdgeAndWidenBackUpTo48) {
    // a's left handle sits near the left edge of the visible area, c's right handle near the right.
    showTimeline({item("a", 0.25, 0.5), item("c", 2.5, 1.25)});
    select({0, 0});
    const CGRect left = handleFrame(true);
    const platform::CGFloat s = left.midX() - 5;
    ASSERT_LT(s, 48);
    grab(true);
    EXPECT_DOUBLE_EQ(trim().leftZone, s);
    EXPECT_DOUBLE_EQ(trim().rightZone, 48);
    slow(30);
    EXPECT_DOUBLE_EQ(trim().leftZone, std::min<platform::CGFloat>(s + 30, 48));
    slow(-10);
    EXPECT_DOUBLE_EQ(trim().leftZone, std::min<platform::CGFloat>(s + 30, 48)) << "never narrows within a trim";
    lift();

    select({0, 1});
    const CGRect right = handleFrame(false);
    const platform::CGFloat fromRight = 390 - (right.midX() - 5);
    ASSERT_LT(fromRight, 48);
    grab(false);
    EXPECT_DOUBLE_EQ(trim().rightZone, fromRight);
    EXPECT_DOUBLE_EQ(trim().leftZone, 48);
    slow(-20);
    EXPECT_DOUBLE_EQ(trim().rightZone, std::min<platform::CGFloat>(fromRight + 20, 48));
    lift();
}

TEST_F(TrimStartTest, LimitsAndMediaEdgesComeFromTheItemsClassAndAreRenewedAtEveryStart) {
    // m: music at 1…2 s whose audio (3 s, played from 0.5 s) runs from 0.5 s to 3.5 s;
    // p follows at 2.5 s.
    showTimeline({item("c", 0, 0.25), makeMusic("m", 1, 1, 3, 0.5), item("p", 2.5, 0.5)});
    select({0, 1});
    grab(false);
    auto state = trim();
    EXPECT_TRUE(std::dynamic_pointer_cast<VantrelMusicContainerView>(state.overlay));
    EXPECT_EQ(state.leftLimitTime, ms(500));
    EXPECT_EQ(state.rightLimitTime, ms(2500)) << "the next item's start, before the audio's end";
    EXPECT_DOUBLE_EQ(state.minLeftEdgeX, 50);
    EXPECT_DOUBLE_EQ(state.maxRightEdgeX, 250);
    EXPECT_DOUBLE_EQ(state.maxLeftEdgeX, 800 + 130);
    EXPECT_EQ(state.mediaLeftEdgeX, (std::optional<platform::CGFloat>{50}));
    EXPECT_EQ(state.mediaRightEdgeX, (std::optional<platform::CGFloat>{350}));
    lift();

    // A plain item: the neighbours' edges, and no media source.
    select({0, 2});
    grab(true);
    state = trim();
    EXPECT_TRUE(std::dynamic_pointer_cast<VantrelPIPContainerView>(state.overlay));
    EXPECT_EQ(state.leftLimitTime, ms(2000)) << "the music item's end";
    EXPECT_DOUBLE_EQ(state.minLeftEdgeX, 200);
    EXPECT_EQ(state.rightLimitTime, VantrelViewTestAccess::videoDuration(*view) + exact(1.3))
        << "the video's end and the screen third";
    EXPECT_NEAR(state.maxRightEdgeX, 930, 1e-6);
    EXPECT_FALSE(state.mediaLeftEdgeX);
    EXPECT_FALSE(state.mediaRightEdgeX);
    lift();
}

}  // namespace
}  // namespace vantrel::testing
