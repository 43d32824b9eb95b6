// Scroll views: programmatic sets, animations on the 60 Hz clock, finger drags with
// deceleration, and offset observation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/Testing/ScrollDelegateRecorder.h"
#include "Platform/UIKit/UIPanGestureRecognizer.h"
#include "Platform/UIKit/UIScrollView.h"
#include "TouchTestFixture.h"

namespace platform {
namespace {

// Logs delegate calls and observations into one list, so their order shows.
class LoggingDelegate : public UIScrollViewDelegate {
public:
    // Keeps a reference, so the list has to outlive the delegate. The observer's closure appends
    // to the same list.
    explicit LoggingDelegate(std::vector<std::string>& log) : log_(log) {}
    void scrollViewDidScroll(UIScrollView& s) override { log_.push_back("didScroll " + text(s.contentOffset())); }
    // Rounds to whole points, so that log lines can be compared as plain text.
    static std::string text(const CGPoint& p) {
        return std::to_string(static_cast<int>(std::lround(p.x))) + "," + std::to_string(static_cast<int>(std::lround(p.y)));
    }

private:
    std::vector<std::string>& log_;
};

class ScrollViewTest : public TouchTestFixture {
protected:
    void SetUp() override {
        TouchTestFixture::SetUp();
        // The content is 2000 wide in a view of 390, which leaves offsets from 0 to 1610. The
        // content is exactly as high as the view, so a drag has no vertical room unless a test
        // enlarges it.
        scrollView = UIScrollView::make(CGRect{0, 100, 390, 200});
        scrollView->setContentSize({2000, 200});
        window->addSubview(scrollView);
        recorder = std::make_shared<ScrollDelegateRecorder>();
        scrollView->delegate = recorder;
        // Lets the work caused by adding the view finish, so it does not mix with what a test
        // records.
        runUntilIdle();
    }
    void TearDown() override {
        // Drops the fixture's reference before the base class takes down what it set up.
        scrollView.reset();
        TouchTestFixture::TearDown();
    }

    std::shared_ptr<UIScrollView> scrollView;
    std::shared_ptr<ScrollDelegateRecorder> recorder;
};

TEST_F(ScrollViewTest, NonAnimatedSetCallsDidScrollOnlyOnChangeButObserversAlways) {
    std::vector<std::string> log;
    auto logger = std::make_shared<LoggingDelegate>(log);
    scrollView->delegate = logger;
    auto token = scrollView->observeContentOffset(
        NSKeyValueObservation::new_ | NSKeyValueObservation::old, [&](UIScrollView&, const UIScrollView::OffsetChange& c) {
            // Both values can be dereferenced because the observation asks for both new_ and old.
            // Without old, oldValue is empty, as the second observer below checks.
            log.push_back("observe " + LoggingDelegate::text(*c.oldValue) + "->" + LoggingDelegate::text(*c.newValue));
        });

    // The offset is already 0,0, so the delegate hears nothing, but the observer still gets a
    // change with equal values.
    scrollView->setContentOffset({0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"observe 0,0->0,0"}));

    log.clear();
    scrollView->setContentOffset({120, 0});
    // The order is part of the check: the delegate is called first, then the observer.
    EXPECT_EQ(log, (std::vector<std::string>{"didScroll 120,0", "observe 0,0->120,0"}));

    // Offsets outside the content are kept as given.
    log.clear();
    scrollView->setContentOffset({-500, 3000});
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{-500, 3000}));
    EXPECT_EQ(log.size(), 2u);

    // A dropped token ends the observation; so does invalidate().
    log.clear();
    token.reset();
    // The delegate entry shows that the set still took effect, so the missing observe line comes
    // from the dropped token.
    scrollView->setContentOffset({10, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"didScroll 10,0"}));

    int seen = 0;
    auto second = scrollView->observeContentOffset(NSKeyValueObservation::new_,
                                                   [&](UIScrollView&, const UIScrollView::OffsetChange& c) {
                                                       EXPECT_FALSE(c.oldValue.has_value());
                                                       ++seen;
                                                   });
    scrollView->setContentOffset({20, 0});
    // The token is still held here, so it is invalidate() itself that stops the calls. Of the two
    // sets, only the one to 20 is counted.
    second->invalidate();
    scrollView->setContentOffset({30, 0});
    EXPECT_EQ(seen, 1);
}

TEST_F(ScrollViewTest, NonFiniteValuesAreRefused) {
    scrollView->setContentOffset({NAN, 0});
    scrollView->setContentOffsetAnimated({INFINITY, 0}, true);
    scrollView->setContentSize({NAN, 1});
    scrollView->setContentInset({0, INFINITY, 0, 0});
    // One usage error for each of the four calls, so a single non-finite component is enough to
    // refuse the whole value.
    EXPECT_EQ(takeUsageErrors().size(), 4u);
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 0}));
    EXPECT_EQ(scrollView->contentSize(), (CGSize{2000, 200}));
    EXPECT_TRUE(recorder->entries().empty());
}

TEST_F(ScrollViewTest, AnimatedSetToTheCurrentOffsetDoesNothing) {
    scrollView->setContentOffset({50, 0});
    recorder->clear();
    // No frames are run for a distance of zero, and no end of animation is reported either.
    scrollView->setContentOffsetAnimated({50, 0}, true);
    advance(1.0);
    EXPECT_TRUE(recorder->entries().empty());
}

TEST_F(ScrollViewTest, AnimatedSetRunsEighteenFramesOnTheClockThenEnds) {
    int observed = 0;
    auto token = scrollView->observeContentOffset(NSKeyValueObservation::new_,
                                                  [&](UIScrollView&, const UIScrollView::OffsetChange&) { ++observed; });
    // Frame times are compared with this start, so it has to be read before the call that starts
    // the animation.
    const double t0 = clock->now();
    scrollView->setContentOffsetAnimated({180, 0}, true);
    EXPECT_TRUE(recorder->entries().empty()) << "no frame inside the call";
    EXPECT_FALSE(scrollView->isDragging());
    EXPECT_FALSE(scrollView->isDecelerating());
    // One second is 60 ticks, far more than the 18 the animation needs, so surplus frames would
    // show up in the count.
    advance(1.0);

    auto frames = recorder->entriesNamed("didScroll");
    ASSERT_EQ(frames.size(), 18u);
    for (int k = 1; k <= 18; ++k) {
        const double u = k / 18.0;
        // An ease-in, ease-out curve with zero speed at both ends. At frame 6, u is 1/3 and the
        // offset 180 × 7/27, about 46.7; at frame 9 it is exactly half, 90; at frame 18 it is 180.
        const double expected = 180 * (3 * u * u - 2 * u * u * u);
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(frames[k - 1].time, t0 + k / 60.0);
        EXPECT_NEAR(frames[k - 1].offset.x, expected, 1e-9);
    }
    // The last frame has to hit the target exactly, without the small tolerance allowed along the
    // curve.
    EXPECT_EQ(frames.back().offset, (CGPoint{180, 0}));
    ASSERT_EQ(recorder->names().back(), "didEndScrollingAnimation");
    EXPECT_EQ(recorder->entriesNamed("didEndScrollingAnimation").size(), 1u);
    // The end is reported at the time of the 18th frame, not one tick later.
    EXPECT_DOUBLE_EQ(recorder->entries().back().time, t0 + 18 / 60.0);
    EXPECT_EQ(observed, 18) << "frames are observed like any set";
}

TEST_F(ScrollViewTest, ReplacingAnAnimationReportsTheOldEndInsideTheCall) {
    for (bool reportReplaced : {true, false}) {
        SCOPED_TRACE(reportReplaced);
        // The switch is static and so applies to scroll views in general, which is why each pass
        // sets it before doing anything else.
        UIScrollView::setReportsEndOfReplacedAnimation(reportReplaced);
        // The second pass starts where the first one ended, at 400, so the offset goes back to 0
        // for equal conditions.
        scrollView->setContentOffset({0, 0});
        recorder->clear();
        const double t0 = clock->now();
        scrollView->setContentOffsetAnimated({180, 0}, true);
        advance(5 / 60.0);
        // Five of 18 frames have run, so this is about 34 of the 180 points. The end report of the
        // replaced animation must carry this offset, not the target it never reached.
        const CGPoint left = scrollView->contentOffset();
        // Forgets the first five frames, so what is recorded next comes from the replacing call
        // alone.
        recorder->clear();

        scrollView->setContentOffsetAnimated({400, 0}, true);
        if (reportReplaced) {
            ASSERT_EQ(recorder->names(), (std::vector<std::string>{"didEndScrollingAnimation"}));
            EXPECT_EQ(recorder->entries()[0].offset, left);
            EXPECT_DOUBLE_EQ(recorder->entries()[0].time, t0 + 5 / 60.0);
        } else {
            EXPECT_TRUE(recorder->entries().empty());
        }
        advance(1.0);
        // The new animation gets a full 18 frames of its own and the old one adds none. When
        // replaced ends are reported, the second end comes from the new animation finishing
        // normally.
        EXPECT_EQ(recorder->entriesNamed("didScroll").size(), 18u);
        EXPECT_EQ(recorder->entriesNamed("didEndScrollingAnimation").size(), reportReplaced ? 2u : 1u);
        EXPECT_EQ(scrollView->contentOffset(), (CGPoint{400, 0}));
    }
}

TEST_F(ScrollViewTest, NonAnimatedSetOrTouchStopsAnAnimationWithoutEnd) {
    scrollView->setContentOffsetAnimated({300, 0}, true);
    advance(3 / 60.0);
    // A plain set takes over at once. If the animation were still alive, the following second
    // would carry the offset on to 300.
    scrollView->setContentOffset({10, 0});
    advance(1.0);
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{10, 0}));
    EXPECT_TRUE(recorder->entriesNamed("didEndScrollingAnimation").empty());

    scrollView->setContentOffsetAnimated({300, 0}, true);
    touches->advance(3 / 60.0);
    // The offset part of the way to 300. The touch has to freeze the content here, neither jumping
    // to the target nor going back.
    const CGPoint atTouch = scrollView->contentOffset();
    touches->down({100, 200});
    EXPECT_TRUE(scrollView->isTracking());
    // The finger rests for a second without moving, long enough for a surviving animation to reach
    // its end.
    touches->advance(1.0);
    touches->up();
    EXPECT_FALSE(scrollView->isTracking());
    EXPECT_EQ(scrollView->contentOffset(), atTouch);
    EXPECT_TRUE(recorder->entriesNamed("didEndScrollingAnimation").empty());
}

TEST_F(ScrollViewTest, DragFollowsTheFingerThenDecelerates) {
    scrollView->setContentOffset({500, 0});
    recorder->clear();
    touches->down({300, 200});
    touches->advance(1 / 60.0);
    touches->move({295, 200});  // below the pan's 10 points: nothing yet
    EXPECT_TRUE(recorder->entries().empty());
    touches->advance(1 / 60.0);
    // Now 20 points from touch-down, which passes the pan's threshold and begins the drag. The 5
    // points held back before are not lost: the offset goes from 500 to 520.
    touches->move({280, 200});
    EXPECT_TRUE(scrollView->isDragging());
    // Five moves of 10 points take the offset from 520 to 570. At one move per frame the finger
    // travels at 600 points per second, which gives the release enough speed to decelerate.
    for (int i = 0; i < 5; ++i) {
        touches->advance(1 / 60.0);
        touches->moveBy(-10, 0);
    }
    const double releaseTime = clock->now();
    touches->up();
    EXPECT_FALSE(scrollView->isDragging());
    EXPECT_TRUE(scrollView->isDecelerating());
    touches->advance(5.0);
    EXPECT_FALSE(scrollView->isDecelerating());

    auto names = recorder->names();
    // Guards the fixed indexes below. Entry 0 is the begin, 1 to 6 are the drag's scrolls, 7 is
    // the end of the drag, and the deceleration frames start at 8.
    ASSERT_GE(names.size(), 10u);
    EXPECT_EQ(names[0], "willBeginDragging");
    // The begin move already scrolls by the whole movement since touch-down.
    EXPECT_EQ(names[1], "didScroll");
    EXPECT_EQ(recorder->entries()[1].offset, (CGPoint{520, 0}));
    EXPECT_EQ(recorder->entries()[6].offset, (CGPoint{570, 0}));
    EXPECT_EQ(names[7], "didEndDragging");
    EXPECT_TRUE(recorder->entries()[7].willDecelerate);
    EXPECT_EQ(names.back(), "didEndDecelerating");
    // Deceleration frames: 60 Hz from the release, moving on with falling speed.
    auto& entries = recorder->entries();
    // Larger than a real step, so the first comparison passes and later frames compare with their
    // predecessor.
    CGFloat lastStep = 1e9;
    // Stops one short, because the last entry is didEndDecelerating and not a frame.
    for (size_t i = 8; i + 1 < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].name, "didScroll");
        // Entry 8 is the first frame, due 1/60 s after the release, hence i - 7.
        EXPECT_DOUBLE_EQ(entries[i].time, releaseTime + static_cast<double>(i - 7) / 60.0);
        // For the first frame the previous entry is didEndDragging, whose recorded offset is the
        // point of release.
        const CGFloat step = entries[i].offset.x - entries[i - 1].offset.x;
        EXPECT_GT(step, 0);
        EXPECT_LT(step, lastStep);
        lastStep = step;
    }
    // The motion has to fade out rather than break off. A step times 60 is its speed in points per
    // second, and the limit is 10 divided by one frame's decay: 0.998 to the power 16.67 is about
    // 0.967, so about 10.3.
    EXPECT_LT(lastStep * 60, 10 / std::pow(0.998, 1000.0 / 60.0) + 1e-9);
    // The end report adds no movement of its own.
    EXPECT_EQ(entries.back().offset, entries[entries.size() - 2].offset);
}

TEST_F(ScrollViewTest, DragIsClampedToTheContentAndFollowsTheDirectionalLock) {
    scrollView->setContentSize({2000, 600});
    // In the order top, left, bottom, right. Horizontal offsets now reach from -30 to 2000 + 20 -
    // 390 = 1630, vertical ones from 0 to 600 - 200 = 400.
    scrollView->setContentInset({0, 30, 0, 20});
    struct Case {
        bool lock;
        CGPoint finger;
        CGPoint expected;
    } cases[] = {
        {false, {200, 180}, {-30, 20}},       // pulled past the start: stops at -inset.left
        {false, {-2000, 200}, {1630, 0}},     // pushed past the end: content + inset.right - bounds
        {true, {160, 170}, {-30, 0}},         // diagonal, more horizontal: only x moves
        {true, {140, 160}, {-30, 0}},         // a tie goes horizontal
        {true, {110, 60}, {0, 140}},          // more vertical: only y moves
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.finger.x) + "," + std::to_string(c.finger.y));
        scrollView->isDirectionalLockEnabled = c.lock;
        scrollView->setContentOffset({0, 0});
        // Each case starts here, and the offset is the reverse of the movement. For the finger at
        // (200, 180) that is -100 and 20, and clamping x gives (-30, 20). With the lock on, (110,
        // 60) means 10 across and 140 up, so x stays at 0 and y becomes 140.
        touches->down({100, 200});
        touches->move(c.finger);
        EXPECT_EQ(scrollView->contentOffset(), c.expected);
        // A cancelled touch still ends the drag for the delegate, but does not start a
        // deceleration. That also leaves the next case with content at rest.
        touches->cancel();
        EXPECT_EQ(recorder->entries().back().name, "didEndDragging");
        EXPECT_FALSE(recorder->entries().back().willDecelerate);
    }
}

TEST_F(ScrollViewTest, TouchStopsDecelerationSilently) {
    scrollView->setContentOffset({500, 0});
    touches->drag({300, 200}, {100, 200}, 5, 5 / 60.0);
    // Without this precondition the test would pass even if the drag had been too slow to
    // decelerate.
    ASSERT_TRUE(scrollView->isDecelerating());
    touches->advance(3 / 60.0);
    // Drops the entries of the drag and the first frames. The list then stays empty, which shows
    // that a stopping touch reports neither more scrolling nor didEndDecelerating.
    recorder->clear();
    touches->down({200, 200});
    EXPECT_FALSE(scrollView->isDecelerating());
    touches->advance(2.0);
    touches->up();
    EXPECT_TRUE(recorder->entries().empty());
}

TEST_F(ScrollViewTest, NonAnimatedSetLeavesTheDragGoing) {
    touches->down({300, 200});
    touches->move({280, 200});
    ASSERT_TRUE(scrollView->isDragging());
    scrollView->setContentOffset({700, 0});
    EXPECT_TRUE(scrollView->isDragging());
    recorder->clear();
    touches->move({270, 200});
    EXPECT_EQ(recorder->names(), (std::vector<std::string>{"didScroll"}));
    // The drag works from the offset at touch-down, not from the current one: 0 plus the 30 points
    // moved from 300 to 270. The 700 set in between is overwritten by the next move, and it is not
    // the base for 710.
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{30, 0}));
    touches->up();
    EXPECT_EQ(recorder->names().back(), "didEndDragging");
}

}  // namespace
}  // namespace platform
