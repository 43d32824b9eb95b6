// The time under the playhead, the scroll primitive and the seeks every kind of scroll sends:
// finger drags with and without deceleration, animated and direct sets, chains of animated
// requests (with the replaced animation's end reported inside the replacing call or not),
// pending exact targets and completions, the linked scroll view.
#include <gtest/gtest.h>

#include <cmath>

#include "../Support/VantrelViewFixture.h"
#include "Platform/Testing/TouchDriver.h"

namespace vantrel::testing {
namespace {

using platform::CGPoint;
using platform::CMTime;
using platform::CMTimeMake;
using State = VantrelViewDraggingState;

// Drops the times, so that a test can compare the order of the states alone.
std::vector<State> statesOf(const std::vector<RecordedSeek>& seeks) {
    std::vector<State> states;
    for (const auto& seek : seeks) states.push_back(seek.state);
    return states;
}

class ScrollingTest : public VantrelViewFixture {
protected:
    // A 10 s video 1000 points wide: one point is 10 ms.
    void showTenSeconds() {
        // The scale has to be set before the clips, since it takes effect at the next clip update.
        // What the setup itself reported is cleared afterwards, so tests start with an empty log.
        makeView();
        view->setPerThumbWidth(100);
        show({10}, {});
        recorder->clear();
    }
    // The same with items whose starts lie under the playhead at offsets 105, 305 and 505.
    void showTenSecondsWithMarks() {
        makeView();
        view->setPerThumbWidth(100);
        // The playhead sits 195 points right of the content offset. The item at 3 s starts at x =
        // 300 and is therefore under the playhead at 300 - 195 = 105.
        show({10}, {makeItem("at3", 3, 1), makeItem("at5", 5, 1), makeItem("at7", 7, 1)});
        recorder->clear();
    }
    // The scroll is always animated, so the completion waits for the animation's end unless a
    // later request replaces it.
    void scrollToStartOf(const std::string& id, std::function<void()> completion) {
        view->scrollToEffectStartPositionWithModelID(id, true, false, false, std::move(completion));
    }
};

TEST_F(ScrollingTest, TimeUnderThePlayhead) {
    showTenSeconds();
    ASSERT_EQ(VantrelViewTestAccess::trackWidth(*view), 1000);
    struct Case {
        double requestedX;
        double appliedX;
        CMTime time;
    };
    const CMTime ten = VantrelViewTestAccess::videoDuration(*view);
    // The time is (offset + 195) * 10 ms: 305 gives 500 points and 5 s, 803 gives 998 points and
    // 9.98 s, and -2195 gives -2000 points and -20 s. From less than or exactly 1 point before the
    // end on, the whole duration is reported, so 999.5 points read as 10 s and not 9.995 s. An
    // offset of exactly 805 stops a point short, while one beyond it is limited to 805.
    for (const Case& c : {
             Case{305, 305, CMTimeMake(5000000000, 1000000000)},  // the middle
             Case{804.5, 804.5, ten},                              // within 1 point of the end
             Case{803, 803, CMTimeMake(9980000000, 1000000000)},   // 2 points before it
             Case{805, 804, ten},                                  // the end itself: 1 point before
             Case{2000, 805, ten},                                 // limited to the end
             Case{-2195, -2195, CMTimeMake(-20, 1)},               // before the start: unclamped
         }) {
        view->updateWithContentOffsetX(c.requestedX, false, false, false);
        EXPECT_EQ(view->contentOffset().x, c.appliedX) << c.requestedX;
        EXPECT_EQ(view->currentVideoTime(), c.time) << c.requestedX;
    }
    view->updateWithContentOffsetX(305, false, false, false);
    // CMTime compares by value across timescales, so the comparisons above would pass with another
    // scale. The nanosecond scale needs its own check.
    EXPECT_EQ(view->currentVideoTime().timescale, 1000000000);
    EXPECT_DOUBLE_EQ(view->currentProgress(), 0.5);

    // Progress 1 asks for x = 1000 and is stopped at 999. Time and progress differ there: the time
    // already reads as the full 10 s, the progress stays the plain 999 / 1000.
    view->updateWithProgress(1, false, false, false);
    EXPECT_EQ(playheadX(), 999);
    EXPECT_EQ(view->currentVideoTime(), ten);
    EXPECT_EQ(view->currentProgress(), 0.999);

    view->updateWithContentOffset({std::nan(""), 0}, false, false, false);
    view->updateWithProgress(INFINITY, false, false, false);
    EXPECT_EQ(playheadX(), 999) << "non-finite requests are ignored";
}

// The track is 0 points wide here, so a plain division by the width would yield infinity or NaN in
// place of zero.
TEST_F(ScrollingTest, EmptyTimelineIsAtZero) {
    makeView();
    view->updateWithContentOffsetX(100, false, false, false);
    EXPECT_EQ(view->currentVideoTime(), CMTime::zero());
    EXPECT_EQ(view->currentProgress(), 0);
}

TEST_F(ScrollingTest, SeeksAreClampedToTheVideo) {
    struct Case {
        std::vector<double> clips;
        double x;
        CMTime expected;
    };
    const CMTime lastFrameOfTen = CMTimeMake(10, 1) - CMTimeMake(1, 600);
    // Seeks stay between zero and the duration less 1/600 s, although the time under the playhead
    // may lie outside. Offset -400 means -205 points or -2.05 s and is sent as zero. A clip of
    // 0.001 s is shorter than 1/600 s, so its upper limit would be negative and is raised to zero.
    for (const Case& c : {Case{{10}, 805, lastFrameOfTen}, Case{{10}, -400, CMTime::zero()},
                          Case{{0.001}, 400, CMTime::zero()}, Case{{}, 400, CMTime::zero()}}) {
        makeView();
        view->setPerThumbWidth(100);
        show(c.clips, {});
        recorder->clear();
        view->updateWithContentOffsetX(c.x, false, false, false);
        auto seeks = takeSeeks();
        ASSERT_FALSE(seeks.empty());
        EXPECT_EQ(seeks.back().state, State::end);
        EXPECT_EQ(seeks.back().time, c.expected) << c.x;
        // The change steps are checked too, because the clamp must hold for them and not just for
        // the end seek.
        for (const auto& seek : seeks) {
            EXPECT_GE(seek.time, CMTime::zero());
            EXPECT_LE(seek.time, std::max(VantrelViewTestAccess::videoDuration(*view) - CMTimeMake(1, 600),
                                          CMTime::zero()));
        }
        view->removeFromSuperview();
    }
}

// A direct set has no duration, so it sends no start and doesn't count as a scroll that ended.
TEST_F(ScrollingTest, DirectSetSendsChangeThenEndWithoutEndOfScroll) {
    showTenSeconds();
    view->updateWithContentOffsetX(305, false, false, false);
    auto seeks = takeSeeks();
    ASSERT_EQ(statesOf(seeks), (std::vector<State>{State::change, State::end}));
    EXPECT_EQ(seeks[1].time, CMTimeMake(5, 1));
    EXPECT_EQ(recorder->endScrollCount, 0);

    // Within half a point of the offset: not animated, and still the end.
    view->updateWithContentOffsetX(305.4, true, false, false);
    // The move is just 0.4 points, so the request is handled as a direct set. Its end seek has to
    // come at once, as there is no animation whose end could send it.
    EXPECT_FALSE(view->isScrolling());
    seeks = takeSeeks();
    ASSERT_FALSE(seeks.empty());
    EXPECT_EQ(seeks.back().state, State::end);
    EXPECT_NE(seeks.front().state, State::start);
}

TEST_F(ScrollingTest, NoSeekBeforeTheFirstLayoutPassOrOutsideAWindow) {
    // The view is built by hand and not put into a window, and the clip update below gives it its
    // first layout pass.
    view = VantrelView::make({0, 100, 390, 200});
    recorder = std::make_shared<VantrelViewDelegateRecorder>();
    view->delegate = recorder;
    view->updateWithContentOffsetX(50, false, false, false);
    EXPECT_FALSE(VantrelViewTestAccess::ready(*view));
    EXPECT_TRUE(recorder->seeks.empty());

    view->updateWithVideoClipList(clipsOfSeconds({10}), false);
    ASSERT_TRUE(VantrelViewTestAccess::ready(*view)) << "the reload laid the view out";
    recorder->clear();
    view->updateWithContentOffsetX(100, false, false, false);
    // Outside a window only the end of the set is reported.
    EXPECT_EQ(statesOf(takeSeeks()), std::vector<State>{State::end});
    EXPECT_TRUE(recorder->entries("changeContentOffset").empty());
}

TEST_F(ScrollingTest, FingerDragWithoutDeceleration) {
    showTenSeconds();
    platform::TouchDriver finger(window);
    finger.down({300, 280});
    for (int step = 0; step < 6; ++step) {
        finger.advance(0.02);
        finger.moveBy(-15, 0);
    }
    // The pause before the lift takes the speed out of the finger, so the scroll ends with the
    // lift and doesn't decelerate.
    finger.advance(0.3);
    finger.up();
    finger.advance(0.5);
    auto seeks = takeSeeks();
    ASSERT_GE(seeks.size(), 3u);
    EXPECT_EQ(seeks.front().state, State::start);
    EXPECT_EQ(seeks.back().state, State::end);
    for (size_t i = 1; i + 1 < seeks.size(); ++i) EXPECT_EQ(seeks[i].state, State::change);
    // The last seek must match the resting position, or the player would stay on a frame other
    // than the one under the playhead.
    EXPECT_EQ(seeks.back().time, view->currentVideoTime());
    EXPECT_GT(view->currentVideoTime(), CMTime::zero());
    EXPECT_EQ(recorder->endScrollCount, 1);
    EXPECT_EQ(recorder->log.back(), "didEndScroll");
}

TEST_F(ScrollingTest, FingerFlickDeceleratesThenEnds) {
    showTenSeconds();
    platform::TouchDriver finger(window);
    finger.drag({300, 280}, {150, 280}, 6, 0.05);
    // The number of seeks sent so far is also the index of the first one sent after the lift.
    const auto atLift = recorder->seeks.size();
    EXPECT_EQ(recorder->endScrollCount, 0);
    finger.advance(5);
    auto seeks = takeSeeks();
    ASSERT_GT(seeks.size(), atLift);
    EXPECT_EQ(seeks.front().state, State::start);
    EXPECT_EQ(seeks[atLift].state, State::change) << "deceleration steps follow the lift";
    EXPECT_EQ(seeks.back().state, State::end);
    // The lift must not send an end of its own while deceleration follows. The one end belongs to
    // the standstill.
    EXPECT_EQ(std::count_if(seeks.begin(), seeks.end(), [](auto& s) { return s.state == State::end; }), 1);
    EXPECT_EQ(recorder->endScrollCount, 1);
}

TEST_F(ScrollingTest, AnimatedScrollSendsStartStepsEndAndEndOfScroll) {
    showTenSeconds();
    view->updateWithContentOffsetX(305, true, false, false);
    EXPECT_TRUE(view->isScrolling());
    // The start is sent inside the call, before any time has passed; the steps and the end come as
    // the clock advances.
    EXPECT_EQ(statesOf(recorder->seeks), std::vector<State>{State::start});
    advance(0.5);
    auto seeks = takeSeeks();
    ASSERT_GE(seeks.size(), 3u);
    EXPECT_EQ(seeks.back().state, State::end);
    EXPECT_EQ(seeks.back().time, CMTimeMake(5, 1));
    EXPECT_EQ(recorder->endScrollCount, 1);
    EXPECT_FALSE(view->isScrolling());
}

// At 10 ms a point, 50 ms are the last 5 points before the target. Steps in that range report
// exactly 5 s, so the player settles on the target early and isn't sent through nearby times.
TEST_F(ScrollingTest, PendingTargetSnapsStepsWithin50Milliseconds) {
    showTenSecondsWithMarks();
    const CMTime target = ms(5000);
    scrollToStartOf("at5", nullptr);
    advance(0.5);
    auto seeks = takeSeeks();
    ASSERT_FALSE(seeks.empty());
    int snapped = 0;
    for (const auto& seek : seeks) {
        // The start and end seeks are left out, as the snapping under test concerns the steps.
        if (seek.state != State::change) continue;
        if (seek.time == target) {
            ++snapped;
        } else {
            EXPECT_GT(std::abs((seek.time - target).seconds()), 0.05) << seek.time;
        }
    }
    // Without a snapped step the loop above could pass and prove nothing.
    EXPECT_GE(snapped, 1);
    EXPECT_EQ(seeks.back().state, State::end);
    EXPECT_EQ(seeks.back().time, target);
}

// Seeking is pointless when the player already shows the target, so even start and end are
// dropped. The scroll itself still runs and reports its end.
TEST_F(ScrollingTest, PlayerAtThePendingTargetSuppressesEverySeek) {
    showTenSecondsWithMarks();
    source->playbackTime = ms(5000);
    scrollToStartOf("at5", nullptr);
    advance(0.5);
    EXPECT_TRUE(recorder->seeks.empty());
    EXPECT_EQ(recorder->endScrollCount, 1);
}

// The end callback runs before the completion of the scroll that ended. A request made inside that
// callback stores a new completion, which must neither replace the first one nor run in its place.
TEST_F(ScrollingTest, CompletionRunsOnceAfterItsOwnEnd) {
    showTenSecondsWithMarks();
    std::vector<std::string> order;
    recorder->onEndScroll = [&] {
        order.push_back("end of first");
        // A scroll-to started from inside the end callback keeps its own completion.
        scrollToStartOf("at3", [&] { order.push_back("second"); });
    };
    scrollToStartOf("at5", [&] { order.push_back("first"); });
    // This is long enough for the first animation to end, but not the second one that was started
    // at that end.
    advance(0.31);
    runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"end of first", "first"}));
    advance(0.5);
    // Two ends are counted, yet the callback's entry appears once, so the hook is expected to run
    // for the first end alone.
    EXPECT_EQ(order, (std::vector<std::string>{"end of first", "first", "second"}));
    EXPECT_EQ(recorder->endScrollCount, 2);
}

// The animation ends, with the replaced animation's end reported inside the replacing call
// and without it.
class AnimationEndTest : public ScrollingTest, public ::testing::WithParamInterface<bool> {
protected:
    // The switch is static and so applies to the scroll views of the whole test. It is set after
    // the base setup, so nothing done there can override it.
    void SetUp() override {
        ScrollingTest::SetUp();
        platform::UIScrollView::setReportsEndOfReplacedAnimation(GetParam());
    }
};

// A chain of animated requests counts as one scroll: one start, one end and one completion. With
// two requests the view rests at 505, with three at 105. This must hold whether or not the
// replaced animation reports its end, as that report comes in the middle of the chain and would
// otherwise look like the real end.
TEST_P(AnimationEndTest, ChainsOfRequestsEndOnce) {
    for (int requests : {2, 3}) {
        showTenSecondsWithMarks();
        int completions = 0;
        const double targets[] = {305, 505, 105};
        const char* ids[] = {"at5", "at7", "at3"};
        for (int i = 0; i < requests; ++i) {
            scrollToStartOf(ids[i], [&] { ++completions; });
            // A tenth of a second is less than an animation takes, so the next request replaces
            // one that is still running.
            advance(0.1);
        }
        advance(1);
        const auto seeks = takeSeeks();
        EXPECT_EQ(std::count_if(seeks.begin(), seeks.end(), [](auto& s) { return s.state == State::start; }), 1);
        EXPECT_EQ(std::count_if(seeks.begin(), seeks.end(), [](auto& s) { return s.state == State::end; }), 1);
        EXPECT_EQ(seeks.back().state, State::end);
        EXPECT_EQ(view->contentOffset().x, targets[requests - 1]);
        EXPECT_EQ(recorder->endScrollCount, 1) << requests;
        EXPECT_EQ(completions, 1) << requests;
        EXPECT_FALSE(view->isScrolling());
        view->removeFromSuperview();
    }
}

// If the animating state outlived the interruption, the reload would leave the quiet flags down
// and the next request would pass for part of the old chain and send no start. The checks after
// the branch look for both.
TEST_P(AnimationEndTest, DragOrClipUpdateDuringAnAnimationClearsIt) {
    for (bool byDrag : {true, false}) {
        showTenSeconds();
        view->updateWithContentOffsetX(305, true, false, false);
        advance(0.1);
        ASSERT_TRUE(view->isScrolling());
        if (byDrag) {
            platform::TouchDriver finger(window);
            finger.down({300, 280});
            finger.advance(0.02);
            // The move turns the touch into a drag, and that clears the animation, not the later
            // lift.
            finger.moveBy(-20, 0);
            EXPECT_FALSE(view->isScrolling());
            finger.advance(0.3);
            finger.up();
        } else {
            view->updateWithVideoClipList(clipsOfSeconds({10}), false);
            EXPECT_FALSE(view->isScrolling());
        }
        advance(1);
        // The next reload sets the quiet flags, and the next request starts with its seek.
        view->updateWithEffectModelList({});
        EXPECT_TRUE(VantrelViewTestAccess::ignoreSeekCallback(*view));
        recorder->clear();
        view->updateWithContentOffsetX(505, true, false, false);
        EXPECT_EQ(statesOf(recorder->seeks), std::vector<State>{State::start});
        advance(1);
        EXPECT_EQ(recorder->endScrollCount, 1);
        view->removeFromSuperview();
    }
}

// A tap stops the animation without starting a drag, so no end of scroll is reported for it. What
// is left of that animation must not swallow the end of the next request.
TEST_P(AnimationEndTest, BareTouchStoppingAnAnimationDoesNotBlockTheNextEnd) {
    showTenSeconds();
    view->updateWithContentOffsetX(305, true, false, false);
    advance(0.1);
    platform::TouchDriver finger(window);
    finger.tap({300, 280});
    advance(1);
    EXPECT_EQ(recorder->endScrollCount, 0);
    view->updateWithContentOffsetX(505, true, false, false);
    advance(1);
    EXPECT_EQ(recorder->endScrollCount, 1);
    EXPECT_EQ(recorder->seeks.back().state, State::end);
    EXPECT_EQ(view->contentOffset().x, 505);
    EXPECT_FALSE(view->isScrolling());
}

// Runs the suite with false and true, that is, without and with the report of the replaced
// animation's end.
INSTANTIATE_TEST_SUITE_P(ReplacedEndReported, AnimationEndTest, ::testing::Bool());

TEST_F(ScrollingTest, LinkedScrollViewFollowsWithoutEchoOrSeek) {
    showTenSeconds();
    auto linked = platform::UIScrollView::make({0, 0, 390, 100});
    linked->setContentSize({2000, 100});
    // The vertical offset of 7 is there to show that linking carries over x and leaves the linked
    // view's y alone.
    linked->setContentOffset({0, 7});
    window->addSubview(linked);
    view->updateLinkageScrollView(linked);

    view->updateWithContentOffsetX(305, false, false, false);
    EXPECT_EQ(linked->contentOffset(), (CGPoint{305, 7}));
    // Setting the linked view's offset makes it report a scroll in turn. A second entry here would
    // mean that this report came back as a new change.
    EXPECT_EQ(recorder->entries("changeContentOffset").size(), 1u);

    recorder->clear();
    // In the other direction the view follows the linked one quietly, as the seek and offset
    // reports are for scrolls that begin in the view itself.
    linked->setContentOffset({100, 7});
    EXPECT_EQ(view->contentOffset().x, 100);
    EXPECT_TRUE(recorder->seeks.empty());
    EXPECT_TRUE(recorder->entries("changeContentOffset").empty());
    EXPECT_EQ(linked->contentOffset(), (CGPoint{100, 7}));

    // Passing null undoes the link both ways, which the two moves after it check in turn.
    view->updateLinkageScrollView(nullptr);
    linked->setContentOffset({400, 7});
    EXPECT_EQ(view->contentOffset().x, 100);
    view->updateWithContentOffsetX(200, false, false, false);
    EXPECT_EQ(linked->contentOffset().x, 400);
}

TEST_F(ScrollingTest, ForceStopOnARestingViewDoesNothing) {
    showTenSeconds();
    view->forceStopScrollingIfNeeded();
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(ScrollingTest, ForceStopEndsAFingerDragWithTheFingerDown) {
    showTenSeconds();
    platform::TouchDriver finger(window);
    finger.down({300, 280});
    for (int step = 0; step < 4; ++step) {
        finger.advance(0.02);
        finger.moveBy(-15, 0);
    }
    ASSERT_TRUE(collection().isDragging());
    recorder->clear();
    view->forceStopScrollingIfNeeded();
    // Kept as the editor always did: the end seek comes while the finger is still down.
    EXPECT_EQ(statesOf(takeSeeks()), std::vector<State>{State::end});
    // The stop doesn't cancel the pan itself, so the collection view goes on dragging until the
    // finger lifts.
    EXPECT_TRUE(collection().isDragging());
    finger.up();
}

TEST_F(ScrollingTest, ForceStopCancelsARunningTrimOnce) {
    showTenSeconds();
    auto trim = beginStandInTrim();
    ASSERT_EQ(trim.pan->state(), platform::UIGestureRecognizer::State::began);
    VantrelViewTestAccess::setAdjustingPanGesture(*view, trim.pan);

    view->forceStopScrollingIfNeeded();
    EXPECT_EQ(*trim.states, std::vector<platform::UIGestureRecognizer::State>{
                                platform::UIGestureRecognizer::State::cancelled});
    // A recognizer left disabled after the cancel would take no more touches, and no later trim
    // could begin.
    EXPECT_TRUE(trim.pan->isEnabled());
    trim.finger->moveBy(20, 0);
    trim.finger->up();
    // The finger goes on moving and lifts after the cancel, and neither may add a changed, ended
    // or second cancelled state.
    EXPECT_EQ(trim.states->size(), 1u);
    EXPECT_TRUE(recorder->seeks.empty());
}

}  // namespace
}  // namespace vantrel::testing
