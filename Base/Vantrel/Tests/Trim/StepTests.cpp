// Trim steps: the kept edge stays exact, media start times per source, the minimum width,
// each limit, the media boundary once per arrival, the seeks, the callback order and the
// console lines of a left-handle trim.
#include <gtest/gtest.h>

#include <cmath>

#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "TrimTestSupport.h"

namespace vantrel::testing {
namespace {

using platform::CMTime;
using platform::URL;

// Times and positions convert at 100 points per second in these tests, so an item at 0.75 s starts
// at x 75. A plain step moves the finger by a distance; the forms ending in To take the x that the
// dragged edge should reach.
class TrimStepTest : public TrimFixture {
protected:
    // Reads the overlay, which exists only while a trim runs, so call it between grab and lift.
    // After the lift, look at the cell's frame or the model's times instead.
    platform::CGFloat edge(bool left) { return left ? overlayFrame().minX() : overlayFrame().maxX(); }
};

TEST_F(TrimStepTest, ARightTrimKeepsTheStartAndSeeksOneMillisecondBeforeTheEnd) {
    showTimeline({item("a", 0.75, 0.75), item("b", 3, 0.5)});
    select({0, 0});
    auto a = view->selectedModel();
    grab(false);
    // The right edge goes from 150 to 170, so the end becomes 1.7 s and the duration 0.95 s. This
    // target and the later 130 lie more than 6 points from the playhead at 200 and from b at 300,
    // so no snap alters the numbers.
    slow(20);
    EXPECT_DOUBLE_EQ(edge(false), 170);
    EXPECT_EQ(a->startTime, ms(750));
    EXPECT_EQ(a->duration, exact(0.95));
    // Taking the seeks also empties the record, which is why the count after the lift covers only
    // the second step.
    auto seeks = takeSeeks();
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(seeks[0].time, exact(1.699));
    EXPECT_EQ(seeks[0].state, VantrelViewDraggingState::change);
    EXPECT_EQ(recorder->log.back(), "adjusting(a, right)") << "after the seek";
    EXPECT_DOUBLE_EQ(handleFrame(false).minX(), 170) << "the handle follows";
    slow(-40);
    EXPECT_DOUBLE_EQ(edge(false), 130);
    EXPECT_EQ(a->startTime, ms(750));
    EXPECT_EQ(a->duration, exact(0.55));
    lift();
    EXPECT_EQ(trimLog(), (std::vector<std::string>{"didBeginAdjusting(a, right)", "adjusting(a, right)",
                                                   "adjusting(a, right)", "didEndAdjusting(a, right)"}));
    EXPECT_TRUE(takeSeeks().size() == 1u) << "the second step's seek only; the end seeks nothing";
    EXPECT_NEAR(frameOf({0, 0}).maxX(), 130, 1e-9) << "the cell shows the new times";
    EXPECT_TRUE(capturedLines().empty());
}

TEST_F(TrimStepTest, ALeftTrimKeepsTheEndExactlySeeksToTheStartAndLogsEachCorrection) {
    showTimeline({item("a", 0.75, 0.75)});
    select({0, 0});
    auto a = view->selectedModel();
    // Kept before the trim so that the sum can be compared exactly. At x 105 the start is 1.05 s
    // and the duration has to shrink to 0.45 s for the end to stay at 1.5 s.
    const CMTime end = a->startTime + a->duration;
    grab(true);
    slowTo(105);
    EXPECT_DOUBLE_EQ(edge(true), 105);
    EXPECT_DOUBLE_EQ(edge(false), 150);
    EXPECT_EQ(a->startTime, exact(1.05));
    EXPECT_EQ(a->startTime + a->duration, end);
    slowTo(87.5);
    EXPECT_DOUBLE_EQ(edge(true), 87.5);
    EXPECT_EQ(a->startTime, exact(0.875));
    EXPECT_EQ(a->startTime + a->duration, end);
    const auto seeks = takeSeeks();
    ASSERT_EQ(seeks.size(), 2u);
    EXPECT_EQ(seeks[0].time, exact(1.05));
    EXPECT_EQ(seeks[1].time, exact(0.875));
    // The lines say that the left handle slides to the right, then to the left, matching the moves
    // from 75 to 105 and back to 87.5. The trailing space belongs to the expected text.
    EXPECT_EQ(capturedLines(), (std::vector<std::string>{"左把手。向右边滑 ", "左把手。向左边滑 "}));
    lift();
    EXPECT_EQ(a->startTime + a->duration, end);
}

TEST_F(TrimStepTest, MediaStartMovesWithTheStartExceptForAStillImage) {
    struct Case {
        const char* name;
        EffectSourceType type;
        CMTime expected;
    };
    const std::vector<Case> cases = {
        {"video", EffectSourceType::video, exact(2.3)},
        {"gif", EffectSourceType::gif, exact(2.3)},
        {"image", EffectSourceType::image, CMTime::zero()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pip = VantrelPIPModel::make(URL::fileURLWithPath("/nowhere/source"), c.type);
        pip->modelID = "v";
        pip->effectType = VantrelType::pip;
        pip->startTime = exact(0.75);
        pip->duration = exact(0.75);
        // The image gets a nonzero media start as well, so its expected zero shows that the 2 s do
        // not survive the trim. For video and gif the start moves by 0.3 s, from 0.75 s to 1.05 s,
        // and 2 s becomes 2.3 s.
        pip->mediaFileStartTime = exact(2);
        pip->mediaClipDuration = exact(20);
        view.reset();
        showTimeline({pip});
        select({0, 0});
        grab(true);
        slowTo(105);
        lift();
        EXPECT_EQ(pip->startTime, exact(1.05));
        EXPECT_EQ(pip->mediaFileStartTime, c.expected);
    }
}

TEST_F(TrimStepTest, ShrinkingStopsAtTheMinimumWidthAndAFurtherShrinkChangesNothing) {
    auto a = item("a", 0.75, 1.25);
    a->minDuration = ms(500);
    showTimeline({a});
    select({0, 0});
    grab(false);
    // The finger asks for x 100, a width of only 25 points. The minimum of 0.5 s is 50 points, so
    // the edge stops at 125. A fast step also avoids a snap or hold at the playhead, where this
    // edge starts.
    fast(-100);
    EXPECT_DOUBLE_EQ(overlayFrame().width(), 50);
    EXPECT_EQ(a->duration, ms(500));
    recorder->clear();
    fast(-10);
    EXPECT_DOUBLE_EQ(overlayFrame().width(), 50);
    EXPECT_TRUE(recorder->log.empty());
    lift();
    EXPECT_EQ(a->duration, ms(500));
}

TEST_F(TrimStepTest, EachLimitRowHoldsTheEdgeAndTheLimitTimesAreExact) {
    // c ends at 0.5 s and b starts at 2.5 s: a (1…1.5 s) may reach from x 50 to x 250.
    showTimeline({item("c", 0, 0.5), item("a", 1, 0.5), item("b", 2.5, 0.5)});
    select({0, 1});
    auto a = view->selectedModel();
    grab(false);
    // The finger goes to 280 while the edge stops at 250. The next two steps put it at 290 and
    // 275, both still beyond the limit, and the last one brings it to 240, where the edge follows
    // again.
    fast(130);
    EXPECT_DOUBLE_EQ(edge(false), 250) << "clamped at the next item";
    EXPECT_EQ(a->duration, ms(1500)) << "the limit's own time";
    recorder->clear();
    fast(10);
    EXPECT_TRUE(recorder->log.empty()) << "pushing on at the limit";
    // Moving back while the finger is still beyond the limit changes nothing either.
    fast(-15);
    EXPECT_DOUBLE_EQ(edge(false), 250);
    EXPECT_TRUE(recorder->log.empty());
    fast(-35);
    EXPECT_DOUBLE_EQ(edge(false), 240);
    lift();

    grab(true);
    // From 100 the finger goes to 30, then 20, then 35, all left of the limit at 50. The end stays
    // at the 2.4 s left by the right trim, so the duration grows to 1.9 s.
    fast(-70);
    EXPECT_DOUBLE_EQ(edge(true), 50) << "clamped at the previous item";
    EXPECT_EQ(a->startTime, ms(500)) << "the limit's own time";
    EXPECT_EQ(a->startTime + a->duration, ms(2400));
    recorder->clear();
    fast(-10);
    EXPECT_TRUE(recorder->log.empty());
    // Back to the right while the finger is still left of the limit: nothing.
    fast(15);
    EXPECT_DOUBLE_EQ(edge(true), 50);
    EXPECT_TRUE(recorder->log.empty());
    fastTo(60);
    EXPECT_DOUBLE_EQ(edge(true), 60);
    lift();
}

TEST_F(TrimStepTest, TheMediaBoundaryIsReportedOncePerArrival) {
    // The audio of m (2 s from 0) ends at 2.75 s, x 275; nothing else limits its end before.
    showTimeline({makeMusic("m", 0.75, 0.5, 2)});
    select({0, 0});
    grab(false);
    // The edge starts at 125 and reaches 255, still short of the audio's end, so no boundary is
    // reported yet.
    fast(130);
    ASSERT_DOUBLE_EQ(edge(false), 255);
    EXPECT_TRUE(recorder->entries("didReachBoundary").empty());
    fast(30);
    EXPECT_DOUBLE_EQ(edge(false), 275);
    EXPECT_EQ(recorder->entries("didReachBoundary"), (std::vector<std::string>{"didReachBoundary(m, right, 2.75 s)"}));
    fast(20);
    fast(20);
    EXPECT_EQ(recorder->entries("didReachBoundary").size(), 1u) << "pushing on";
    // The two pushes took the finger to 325. This step brings it back to 265, inside the boundary,
    // and the next to 245; only after such a return does reaching 275 count as a new arrival.
    fast(-60);
    fast(-20);
    EXPECT_DOUBLE_EQ(edge(false), 245);
    fast(40);
    EXPECT_DOUBLE_EQ(edge(false), 275);
    EXPECT_EQ(recorder->entries("didReachBoundary").size(), 2u) << "again after leaving";
    lift();
}

TEST_F(TrimStepTest, SeeksStayInsideTheVideoAndTheTrackEndIsSoughtExactly) {
    // One 2 s clip, 200 points, the item reaching its end.
    showTimeline({item("a", 0.75, 0.75)}, {2});
    select({0, 0});
    auto a = view->selectedModel();
    grab(false);
    // Fast steps do not snap, so 180 and then 200 come from the finger alone, although the video's
    // end at x 200 is a snap candidate.
    fast(30);
    auto seeks = takeSeeks();
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(seeks[0].time, exact(1.799));
    fast(20);
    EXPECT_DOUBLE_EQ(edge(false), 200);
    EXPECT_EQ(a->startTime + a->duration, ms(2000));
    seeks = takeSeeks();
    ASSERT_EQ(seeks.size(), 1u);
    // The exact end, then limited to the video's last 1/600 s.
    EXPECT_EQ(seeks[0].time, ms(2000) - platform::CMTimeMake(1, 600));
    lift();
}

}  // namespace
}  // namespace vantrel::testing

namespace vantrel::testing {
namespace {

TEST_F(TrimStepTest, WithoutATrackWidthStepsWriteOnlyFiniteTimes) {
    // A zero time per thumbnail leaves no track width: every position is 0 and every time zero.
    makeView();
    // Set before the timeline is shown, so the layout and both trims work with a width of zero.
    // Converting a position to a time by dividing by that width would give a value that is not
    // finite.
    view->setPerThumbDuration(platform::CMTimeMake(0, 1));
    showTimeline({item("a", 0.75, 0.75)});
    ASSERT_EQ(VantrelViewTestAccess::trackWidth(*view), 0);
    select({0, 0});
    auto a = view->selectedModel();
    for (bool left : {false, true}) {
        SCOPED_TRACE(left ? "left" : "right");
        grab(left);
        fast(30);
        // Close to the right edge of the screen, inside the auto-scroll zone, so the time advanced
        // next also covers scrolling without a track width.
        fingerTo(380);
        touches->advance(0.1);
        fast(-60);
        lift();
        // Untouched times would be finite too, so the checks below need a trim that has run.
        EXPECT_FALSE(recorder->entries("didEndAdjusting").empty()) << "a trim ran";
        EXPECT_TRUE(std::isfinite(a->startTime.seconds()));
        EXPECT_TRUE(std::isfinite(a->duration.seconds()));
        for (const auto& seek : takeSeeks()) EXPECT_TRUE(std::isfinite(seek.time.seconds()));
    }
}

}  // namespace
}  // namespace vantrel::testing
