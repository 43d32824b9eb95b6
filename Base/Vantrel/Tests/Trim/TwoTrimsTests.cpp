// Two trims in a row: what the first leaves behind (limits, a snap's remainder and time)
// restricts or holds nothing of the second.
#include <gtest/gtest.h>

#include "TrimTestSupport.h"

namespace vantrel::testing {
namespace {

class TwoTrimsTest : public TrimFixture {};

TEST_F(TwoTrimsTest, AnItemWithoutLimitsOfItsOwnIsNotHeldByTheLastTrimsLimits) {
    // x follows c on track 0, so its start may not go before 1 s; y sits on track 1.
    auto y = item("y", 0.75, 0.75, 1);
    showTimeline({item("c", 0, 1), item("x", 1.25, 0.75), y});
    select({0, 1});
    grab(true);
    ASSERT_EQ(trim().leftLimitTime, exact(1));
    lift();

    // y's track number now names no track: its class gives no limits.
    y->layerIndex = 99;
    select({1, 0});
    grab(true);
    const auto state = trim();
    EXPECT_EQ(state.leftLimitTime, platform::CMTime::zero());
    EXPECT_DOUBLE_EQ(state.minLeftEdgeX, 0);
    EXPECT_NEAR(state.maxLeftEdgeX, 930, 1e-9);
    EXPECT_EQ(state.rightLimitTime, VantrelViewTestAccess::videoDuration(*view) + exact(1.3));
    slowTo(60);
    lift();
    EXPECT_EQ(y->startTime, exact(0.6)) << "not held at the last trim's 1 s";
    EXPECT_EQ(y->startTime + y->duration, exact(1.5));
}

TEST_F(TwoTrimsTest, ASnapThatEndedTheLastTrimNeitherAbsorbsNorHoldsTheNextOnesFirstMoves) {
    showTimeline({item("a", 0.75, 0.75)});
    select({0, 0});
    grab(false);
    slowTo(195.5);
    ASSERT_DOUBLE_EQ(overlayFrame().maxX(), 200);
    ASSERT_DOUBLE_EQ(trim().adsorbOffsetX, 4.5);
    lift();

    // Within half a second of that snap, a slow first move of the next trim.
    grab(false);
    EXPECT_EQ(trim().adsorbOffsetX, 0);
    EXPECT_EQ(trim().adsorbTimeInterval, 0);
    step(-20, 0.2);
    EXPECT_DOUBLE_EQ(overlayFrame().maxX(), 180);
    lift();
    EXPECT_EQ(view->selectedModel()->startTime + view->selectedModel()->duration, exact(1.8));

    // And a small move toward the old snap's side is not absorbed either.
    grab(false);
    slowTo(195.5);
    lift();
    grab(false);
    step(2, 0.2);
    EXPECT_DOUBLE_EQ(overlayFrame().maxX(), 202);
    lift();
}

}  // namespace
}  // namespace vantrel::testing
