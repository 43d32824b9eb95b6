// Snapping of the moving edge: which candidate wins, the haptic of each new snap, the
// distance that the finger makes up after a snap, the half-second hold, fast steps, and the
// candidate's exact time within 0.1 point.
#include <gtest/gtest.h>

#include "Platform/Foundation/Date.h"
#include "Platform/UIKit/UIImpactFeedbackGenerator.h"
#include "TrimTestSupport.h"

namespace vantrel::testing {
namespace {

using platform::CMTime;
using platform::UIImpactFeedbackGenerator;

// a: 0.75…1.5 s (x 75…150), its right edge trimmed. Candidates: 0, the playhead (x 200),
// the video's end (800), and the edges of b on the next track.
class TrimSnapTest : public TrimFixture {
protected:
    void start(double bStart) {
        auto b = item("b", 0, 0.5, 1);
        b->startTime = exact(bStart);
        showTimeline({item("a", 0.75, 0.75), b});
        select({0, 0});
        grab(false);
    }
    platform::CGFloat edge() { return overlayFrame().maxX(); }
    size_t impacts() { return UIImpactFeedbackGenerator::recordedImpacts().size(); }
};

TEST_F(TrimSnapTest, TheNearestCandidateWithinSixPointsWinsAndTheLaterOfEquals) {
    struct Case {
        const char* name;
        double bStart;
        platform::CGFloat to;  // where the finger puts the edge
        std::optional<CMTime> snap;
    };
    const std::vector<Case> cases = {
        {"inside", 5, 195.5, ms(2000)},
        {"exactly 6 points", 5, 194, ms(2000)},
        {"just beyond", 5, 193.875, std::nullopt},
        {"nearer of two", 2.0625, 204, exact(2.0625)},
        {"a tie: the later in the list", 2.0625, 203.125, exact(2.0625)},
        {"a tie with the candidate on the other side", 1.9375, 196.875, exact(1.9375)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.reset();
        start(c.bStart);
        slow(c.to - 150);
        const auto state = trim();
        EXPECT_EQ(state.adsorbTime, c.snap);
        if (c.snap) {
            const platform::CGFloat x = c.snap->seconds() * 100;
            EXPECT_DOUBLE_EQ(edge(), x);
            EXPECT_DOUBLE_EQ(state.adsorbOffsetX, x - c.to);
            EXPECT_EQ(view->selectedModel()->startTime + view->selectedModel()->duration, *c.snap) << "exact";
            ASSERT_EQ(impacts(), 1u);
            EXPECT_EQ(UIImpactFeedbackGenerator::recordedImpacts()[0],
                      (UIImpactFeedbackGenerator::Impact{platform::UIImpactFeedbackStyle::light, clock->now()}));
            EXPECT_DOUBLE_EQ(state.adsorbTimeInterval, platform::Date::now().secondsSince1970);
        } else {
            EXPECT_DOUBLE_EQ(edge(), c.to);
            EXPECT_EQ(impacts(), 0u);
            EXPECT_EQ(state.adsorbOffsetX, 0);
        }
        lift();
    }
}

TEST_F(TrimSnapTest, AfterASnapTheFingerMakesUpTheDistanceThenTheSamePointChangesNothing) {
    start(5);
    slow(45.5);
    ASSERT_DOUBLE_EQ(edge(), 200);
    ASSERT_DOUBLE_EQ(trim().adsorbOffsetX, 4.5);
    slow(1);
    EXPECT_DOUBLE_EQ(trim().adsorbOffsetX, 3.5);
    slow(2);
    EXPECT_DOUBLE_EQ(trim().adsorbOffsetX, 1.5);
    EXPECT_DOUBLE_EQ(edge(), 200) << "absorbed";
    slow(2);
    EXPECT_EQ(trim().adsorbOffsetX, 0);
    EXPECT_DOUBLE_EQ(edge(), 200.5) << "follows the finger again; the same point pulls it back no more";
    EXPECT_EQ(impacts(), 1u);
    EXPECT_EQ(trim().adsorbTime, (std::optional<CMTime>{ms(2000)}));
    auto a = view->selectedModel();
    EXPECT_EQ(a->duration, exact(1.255)) << "beyond 0.1 point: the edge's own time";
    slow(-0.4375);
    EXPECT_DOUBLE_EQ(edge(), 200.0625);
    EXPECT_EQ(a->startTime + a->duration, ms(2000)) << "within 0.1 point: the snap's exact time";

    // Away from every candidate, and back: a new snap with its haptic.
    slow(10);
    EXPECT_FALSE(trim().adsorbTime);
    EXPECT_EQ(trim().adsorbTimeInterval, 0);
    slow(-10);
    EXPECT_DOUBLE_EQ(edge(), 200);
    EXPECT_EQ(impacts(), 2u);
    lift();
}

TEST_F(TrimSnapTest, SlowStepsHoldForHalfASecondAndFastStepsNeitherHoldNorSnap) {
    start(5);
    slow(45.5);
    ASSERT_DOUBLE_EQ(edge(), 200);
    step(-10, 0.2);
    EXPECT_EQ(trim().adsorbOffsetX, 0) << "the other way clears the remainder";
    EXPECT_DOUBLE_EQ(edge(), 200) << "held: slow and within 0.5 s";
    step(-1, 0.2);
    EXPECT_DOUBLE_EQ(edge(), 200) << "0.4 s";
    step(-1, 0.2);
    EXPECT_DOUBLE_EQ(edge(), 183.5) << "0.6 s: the edge goes to the finger";

    // A fast step right after a snap moves at once and leaves the point.
    slow(12);
    ASSERT_DOUBLE_EQ(edge(), 200);
    fast(-8);
    EXPECT_DOUBLE_EQ(edge(), 187.5);
    EXPECT_FALSE(trim().adsorbTime);
    fast(12);
    EXPECT_DOUBLE_EQ(edge(), 199.5) << "no snap while fast";
    EXPECT_EQ(impacts(), 2u);
    lift();
}

TEST_F(TrimSnapTest, AnEdgeStartingOnACandidateIsNotSnappedWhenItFirstMoves) {
    // a ends at the playhead.
    showTimeline({item("a", 0.75, 1.25)});
    select({0, 0});
    grab(false);
    EXPECT_EQ(trim().adsorbTime, (std::optional<CMTime>{ms(2000)}));
    slow(-3);
    EXPECT_DOUBLE_EQ(overlayFrame().maxX(), 197);
    EXPECT_EQ(impacts(), 0u);
    lift();
}

}  // namespace
}  // namespace vantrel::testing
