// The edge auto-scroll of a trim: when it starts, keeps and stops, its step against the
// finger's depth in the zone, the ticks carrying the edge with the content, the offset's
// limits, the stop at a limit, the direction of every start, and a view gone mid-scroll.
#include <gtest/gtest.h>

#include "TrimTestSupport.h"

namespace vantrel::testing {
namespace {

constexpr double kTick = 1.0 / 60;

class TrimAutoScrollTest : public TrimFixture {
protected:
    bool scrolling() { return trim().timer != nullptr; }
    platform::CGFloat offsetX() { return collection().contentOffset().x; }
};

TEST_F(TrimAutoScrollTest, TheZoneCheckStartsKeepsOrStopsTheScroll) {
    struct Case {
        const char* name;
        bool left;               // the handle
        platform::CGFloat offset;  // the content offset (the playhead at offset + 195)
        double start;            // the item's start (it lasts 0.75 s)
        platform::CGFloat screenX;
        bool scrolls;
    };
    const std::vector<Case> cases = {
        {"right zone, moving right", false, 5, 0.75, 366, true},
        {"just outside the right zone", false, 5, 0.75, 341, false},
        // The offset stops at 605, where the playhead reaches the track end.
        {"right zone with the playhead at the track end", false, 606, 6.5, 366, false},
        {"left zone, moving left", true, 5, 0.75, 24, true},
        {"left zone with the playhead at the start", true, -195, 0.75, 24, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.reset();
        showTimeline({item("a", c.start, 0.75)}, {8}, c.offset);
        select({0, 0});
        grab(c.left);
        fingerTo(c.screenX);
        EXPECT_EQ(scrolling(), c.scrolls);
        if (c.scrolls) {
            EXPECT_EQ(trim().scrollingRight, !c.left);
        }
        lift();
        EXPECT_FALSE(scrolling()) << "the end stops it";
    }
}

TEST_F(TrimAutoScrollTest, SmallJitterKeepsTheScrollAndALargerMoveBackOrLeavingTheZoneStopsIt) {
    showTimeline({item("a", 0.75, 0.75)});
    select({0, 0});
    grab(false);
    fingerTo(366);
    ASSERT_TRUE(scrolling());
    const auto timer = trim().timer;
    step(-0.5, 0);
    EXPECT_EQ(trim().timer, timer);
    step(0, 0);
    EXPECT_EQ(trim().timer, timer);
    step(-1, 0);
    EXPECT_FALSE(scrolling());
    fingerTo(370);
    ASSERT_TRUE(scrolling());
    fingerTo(300);
    EXPECT_FALSE(scrolling());
    lift();
}

TEST_F(TrimAutoScrollTest, TheStepGrowsWithTheDepthInTheZoneAndStepsWriteNothingWhileItRuns) {
    // One thumbnail is 100 points: the full step is 30.
    showTimeline({item("a", 0.75, 0.75)});
    select({0, 0});
    auto a = view->selectedModel();
    grab(false);
    struct Case {
        platform::CGFloat screenX;
        platform::CGFloat distance;
    };
    for (const Case& c : {Case{343, 1}, Case{366, 15}, Case{380, 23}, Case{400, 30}}) {
        SCOPED_TRACE(c.screenX);
        recorder->clear();
        fingerTo(c.screenX);
        ASSERT_TRUE(scrolling());
        EXPECT_DOUBLE_EQ(trim().autoScrollingDistance, c.distance);
        EXPECT_EQ(a->duration, exact(0.75)) << "the ticks write, not the steps";
        EXPECT_TRUE(recorder->log.empty());
    }
    lift();
}

TEST_F(TrimAutoScrollTest, TicksCarryTheEdgeWithTheContentWriteSeekAndStopAtTheLimit) {
    showTimeline({item("a", 0.75, 0.75)});
    select({0, 0});
    auto a = view->selectedModel();
    grab(false);
    fingerTo(366);
    const platform::CGFloat edge = overlayFrame().maxX();
    recorder->clear();
    touches->advance(kTick);
    EXPECT_DOUBLE_EQ(offsetX(), 20);
    EXPECT_DOUBLE_EQ(overlayFrame().maxX(), edge + 15) << "the edge stays under the finger";
    EXPECT_DOUBLE_EQ(handleFrame(false).minX(), std::floor(edge + 15));
    EXPECT_NEAR((a->startTime + a->duration).seconds(), (edge + 15) / 100, 1e-8);
    const auto seeks = takeSeeks();
    ASSERT_EQ(seeks.size(), 1u) << "the scroll itself sends no seek";
    EXPECT_NEAR(seeks[0].time.seconds(), (edge + 15) / 100 - 0.001, 1e-8);
    EXPECT_EQ(trimLog(), (std::vector<std::string>{"adjusting(a, right)"}));
    EXPECT_FALSE(recorder->entries("changeContentOffset").empty()) << "mirrored";

    // On to the limit (the video's end and the screen third): the timer stops there, the
    // offset within the content's end.
    fingerTo(400);
    touches->advance(2);
    EXPECT_FALSE(scrolling());
    EXPECT_NEAR(overlayFrame().maxX(), 930, 1e-6);
    EXPECT_LE(offsetX(), collection().contentSize().width + collection().contentInset().right - 390);
    lift();
    EXPECT_NEAR(frameOf({0, 0}).maxX(), 930, 1e-6);
}

TEST_F(TrimAutoScrollTest, EveryStartTakesTheFingersDirection) {
    // a reaches far to the left, so its right edge can follow the finger into the left zone.
    showTimeline({item("a", 0.25, 1.25)});
    select({0, 0});
    grab(false);
    fingerTo(366);
    touches->advance(kTick);
    ASSERT_DOUBLE_EQ(offsetX(), 20);
    const auto timer = trim().timer;
    // Into the left zone, a quarter deep.
    fingerTo(36, 0.01);
    EXPECT_EQ(trim().timer, timer) << "the running timer";
    EXPECT_FALSE(trim().scrollingRight);
    EXPECT_DOUBLE_EQ(trim().autoScrollingDistance, 7);
    const platform::CGFloat edge = overlayFrame().maxX();
    touches->advance(kTick);
    EXPECT_DOUBLE_EQ(offsetX(), 13);
    EXPECT_DOUBLE_EQ(overlayFrame().maxX(), edge - 7);
    lift();
}

TEST_F(TrimAutoScrollTest, AViewGoneMidScrollLeavesNothingToRun) {
    showTimeline({item("a", 0.75, 0.75)});
    select({0, 0});
    grab(false);
    fingerTo(366);
    ASSERT_TRUE(scrolling());
    std::weak_ptr<platform::Timer> timer = trim().timer;
    view->removeFromSuperview();
    view.reset();
    const auto logged = recorder->log.size();
    touches->advance(1);
    step(-60, 0.1);
    lift();
    EXPECT_EQ(recorder->log.size(), logged);
    auto left = timer.lock();
    EXPECT_TRUE(!left || !left->isValid()) << "invalidated";
}

}  // namespace
}  // namespace vantrel::testing
