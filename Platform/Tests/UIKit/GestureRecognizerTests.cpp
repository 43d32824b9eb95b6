// Gesture recognizers: the state machine, cancelling from code, arbitration within a touch
// sequence, failure requirements, and the tap, long-press and pan recognizers on the clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/UIKit/UILongPressGestureRecognizer.h"
#include "Platform/UIKit/UIPanGestureRecognizer.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UITapGestureRecognizer.h"
#include "TouchTestFixture.h"

namespace platform {
namespace {

using State = UIGestureRecognizer::State;

// There is no default case, so a compiler can warn when a state is added and not named here; the
// fallback serves values outside the enum.
const char* name(State s) {
    switch (s) {
        case State::possible: return "possible";
        case State::began: return "began";
        case State::changed: return "changed";
        case State::ended: return "ended";
        case State::cancelled: return "cancelled";
        case State::failed: return "failed";
    }
    return "?";
}

// Records every action of a recognizer as "state@time".
struct ActionLog {
    // Both vectors grow together, so the same index in each describes the same action.
    std::vector<std::string> states;
    std::vector<double> times;
    UIGestureRecognizer::Action action(const std::shared_ptr<ManualClock>& clock) {
        // The lambda keeps a plain pointer to the log, so the log must stay alive and in place for
        // as long as its recognizer can send actions. The clock is shared and needs no such care.
        return [this, clock](UIGestureRecognizer& r) {
            states.push_back(name(r.state()));
            times.push_back(clock->now());
        };
    }
};

// Answers with settable flags. The defaults let a gesture begin but not run alongside another one.
class Delegate : public UIGestureRecognizerDelegate {
public:
    bool shouldBegin = true;
    bool simultaneous = false;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return shouldBegin; }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer&, UIGestureRecognizer&) override {
        return simultaneous;
    }
};

class GestureRecognizerTest : public TouchTestFixture {
protected:
    void SetUp() override {
        TouchTestFixture::SetUp();
        // The view ends at y = 400, so tests can put a second target below it and touch that
        // without hitting this one.
        view = UIView::make(CGRect{0, 0, 390, 400});
        window->addSubview(view);
        runUntilIdle();
    }
    void TearDown() override {
        // The test's reference goes first, while the window and the rest of the base fixture still
        // exist.
        view.reset();
        TouchTestFixture::TearDown();
    }
    std::shared_ptr<UIView> view;
};

TEST_F(GestureRecognizerTest, LongPressBeginsExactlyAtItsDurationWithinItsAllowance) {
    struct Case {
        CGFloat movement;
        // The allowance includes its limit: 10 points still begin, 10.5 do not.
        bool begins;
    } cases[] = {{0, true}, {10, true}, {10.5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movement);
        ActionLog log;
        auto press = UILongPressGestureRecognizer::make(log.action(clock));
        view->addGestureRecognizer(press);
        const double t0 = clock->now();
        touches->down({100, 100});
        touches->move({100 + c.movement, 100});
        // The two steps straddle the duration: nothing at 0.49 s, begun by 0.51 s.
        touches->advance(0.49);
        EXPECT_TRUE(log.states.empty());
        touches->advance(0.02);
        if (c.begins) {
            ASSERT_EQ(log.states, (std::vector<std::string>{"began"}));
            // The clock delivers the timer at its due time within the step, so the action is
            // stamped t0 + 0.5 and not t0 + 0.51.
            EXPECT_DOUBLE_EQ(log.times[0], t0 + 0.5);
            // The allowance counts only until the press begins; after that, 30 points are just a
            // change.
            touches->moveBy(30, 0);
            touches->up();
            EXPECT_EQ(log.states, (std::vector<std::string>{"began", "changed", "ended"}));
        } else {
            EXPECT_EQ(press->state(), State::failed);
            touches->up();
            EXPECT_TRUE(log.states.empty());
        }
        EXPECT_EQ(press->state(), State::possible) << "reset once the sequence is over";
        // The log ends with this round, so the recognizer that points to it has to leave the view
        // first.
        view->removeGestureRecognizer(press);
    }
}

TEST_F(GestureRecognizerTest, LongPressLiftedEarlyFails) {
    ActionLog log;
    auto press = UILongPressGestureRecognizer::make(log.action(clock));
    view->addGestureRecognizer(press);
    touches->down({100, 100});
    touches->advance(0.3);
    touches->up();
    // Runs well past the 0.5 s at which the press would have begun, to show that lifting at 0.3 s
    // stopped it for good.
    touches->advance(1.0);
    EXPECT_TRUE(log.states.empty());
}

TEST_F(GestureRecognizerTest, RefusingDelegateFailsWithoutAction) {
    ActionLog log;
    auto pan = UIPanGestureRecognizer::make(log.action(clock));
    auto delegate = std::make_shared<Delegate>();
    delegate->shouldBegin = false;
    pan->delegate = delegate;
    view->addGestureRecognizer(pan);
    touches->down({100, 100});
    // A move of 30 points is enough for the pan to ask its delegate, and the refusal fails it at
    // once.
    touches->move({130, 100});
    EXPECT_EQ(pan->state(), State::failed);
    // More movement must not make a failed pan ask again within the same sequence.
    touches->move({160, 100});
    touches->up();
    EXPECT_TRUE(log.states.empty());
}

TEST_F(GestureRecognizerTest, SingleTapWaitsForTheDoubleTapToFail) {
    ActionLog single, twice;
    auto tap = UITapGestureRecognizer::make(single.action(clock));
    auto doubleTap = UITapGestureRecognizer::make(twice.action(clock));
    doubleTap->numberOfTapsRequired = 2;
    // The single tap is recognised at the lift but held back until the double tap can no longer
    // happen.
    tap->requireToFail(doubleTap);
    view->addGestureRecognizer(tap);
    view->addGestureRecognizer(doubleTap);

    const double t0 = clock->now();
    touches->tap({50, 60});
    // The limit lies between this step and the next: still waiting at 0.34 s, delivered by 0.36 s.
    touches->advance(0.34);
    EXPECT_TRUE(single.states.empty());
    touches->advance(0.02);
    ASSERT_EQ(single.states, (std::vector<std::string>{"ended"}));
    // The action comes when the double tap's wait runs out, not at the lift and not at the end of
    // the clock step.
    EXPECT_DOUBLE_EQ(single.times[0], t0 + UITapGestureRecognizer::maximumTapInterval);
    EXPECT_EQ(tap->locationIn(view), (CGPoint{50, 60}));
    EXPECT_TRUE(twice.states.empty());

    // Two quick taps: one double tap, no single.
    single.states.clear();
    touches->doubleTap({70, 80}, 0.2);
    // Gives a wrongly held single tap the time to come through before the logs are checked.
    touches->advance(1.0);
    EXPECT_EQ(twice.states, (std::vector<std::string>{"ended"}));
    EXPECT_TRUE(single.states.empty());

    // A press that travels more than 10 points is no tap.
    touches->down({10, 10});
    touches->move({10, 21});
    touches->up();
    touches->advance(1.0);
    EXPECT_TRUE(single.states.empty());
}

TEST_F(GestureRecognizerTest, CancellingARunningPanFromCodeSendsOneCancelInsideTheCall) {
    // Disabling and setting the state are two ways to the same cancel, so both must leave the same
    // log.
    for (bool byDisabling : {true, false}) {
        SCOPED_TRACE(byDisabling ? "isEnabled" : "state");
        ActionLog log;
        auto pan = UIPanGestureRecognizer::make(log.action(clock));
        view->addGestureRecognizer(pan);
        touches->down({100, 100});
        touches->move({120, 100});
        touches->move({130, 100});
        ASSERT_EQ(log.states, (std::vector<std::string>{"began", "changed"}));
        if (byDisabling)
            pan->setEnabled(false);
        else
            pan->setState(State::cancelled);
        EXPECT_EQ(log.states.back(), "cancelled") << "delivered inside the call";
        // The pan is already cancelled, so switching it off and on must not send a second cancel.
        pan->setEnabled(false);
        pan->setEnabled(true);
        pan->setEnabled(false);
        pan->setEnabled(true);
        // The pan is enabled again while the finger is still down, but it must not pick up a
        // sequence it has already left.
        touches->move({160, 100});
        touches->up();
        EXPECT_EQ(log.states, (std::vector<std::string>{"began", "changed", "cancelled"}));
        // The next sequence works again.
        touches->drag({100, 100}, {150, 100}, 2, 0.1);
        EXPECT_EQ(log.states.back(), "ended");
        view->removeGestureRecognizer(pan);
    }
}

TEST_F(GestureRecognizerTest, EndingFromCodeSendsOneEndedAndDisablingAPossibleOneFailsIt) {
    ActionLog log;
    auto pan = UIPanGestureRecognizer::make(log.action(clock));
    view->addGestureRecognizer(pan);
    touches->down({100, 100});
    touches->move({120, 100});
    pan->setState(State::ended);
    // The second call finds the gesture already over and sends nothing.
    pan->setState(State::ended);
    touches->move({140, 100});
    touches->up();
    EXPECT_EQ(log.states, (std::vector<std::string>{"began", "ended"}));

    log.states.clear();
    touches->down({100, 100});
    // Nothing has moved yet, so the pan is still possible. It fails silently, because a cancel is
    // sent only for a gesture that has begun.
    pan->setEnabled(false);
    EXPECT_EQ(pan->state(), State::failed);
    pan->setEnabled(true);
    // A move of 50 points would start a pan in a fresh sequence; this one was lost when the pan
    // was disabled.
    touches->move({150, 100});
    touches->up();
    EXPECT_TRUE(log.states.empty());
}

TEST_F(GestureRecognizerTest, BegunLongPressPreventsTheScrollDrag) {
    auto scrollView = UIScrollView::make(CGRect{0, 0, 390, 400});
    // The content is wider than the view so that a drag could scroll it; otherwise an offset of 0
    // would prove nothing.
    scrollView->setContentSize({2000, 400});
    window->addSubview(scrollView);
    ActionLog log;
    auto press = UILongPressGestureRecognizer::make(log.action(clock));
    scrollView->addGestureRecognizer(press);
    touches->down({200, 100});
    // Exactly the press duration, so the press has begun before the finger moves and the scroll
    // view's own pan is shut out.
    touches->advance(0.5);
    touches->moveBy(-50, 0);
    touches->moveBy(-50, 0);
    touches->up();
    EXPECT_EQ(log.states, (std::vector<std::string>{"began", "changed", "changed", "ended"}));
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 0}));
    EXPECT_FALSE(scrollView->isDragging());
}

TEST_F(GestureRecognizerTest, DeeperPanBeatsTheScrollPanUnlessSimultaneousIsAllowed) {
    for (bool simultaneous : {false, true}) {
        SCOPED_TRACE(simultaneous);
        auto scrollView = UIScrollView::make(CGRect{0, 0, 390, 400});
        scrollView->setContentSize({2000, 400});
        window->addSubview(scrollView);
        auto handle = UIView::make(CGRect{100, 100, 50, 50});
        // The handle lies inside the scroll view, so a touch on it reaches both its own pan and
        // the scroll view's.
        scrollView->addSubview(handle);
        ActionLog log;
        auto pan = UIPanGestureRecognizer::make(log.action(clock));
        auto delegate = std::make_shared<Delegate>();
        delegate->simultaneous = simultaneous;
        pan->delegate = delegate;
        handle->addGestureRecognizer(pan);

        // The finger goes 60 points left. If both pans may run, the content follows by the full
        // 60; if not, the offset stays 0.
        touches->drag({120, 120}, {60, 120}, 3, 0.05);
        EXPECT_EQ(log.states.front(), "began");
        EXPECT_EQ(log.states.back(), "ended");
        EXPECT_EQ(scrollView->contentOffset().x, simultaneous ? 60 : 0);
        // Takes this round's pan out of the window before the log it writes to goes away.
        scrollView->removeFromSuperview();
    }
}

TEST_F(GestureRecognizerTest, PanTranslationVelocityAndLocationFollowTheClockAndTheContent) {
    auto scrollView = UIScrollView::make(CGRect{0, 0, 390, 400});
    scrollView->setContentSize({2000, 400});
    window->addSubview(scrollView);
    auto content = UIView::make(CGRect{0, 0, 2000, 400});
    scrollView->addSubview(content);
    // Made without an action: the test reads state, translation and velocity straight from the
    // recognizer.
    auto pan = UIPanGestureRecognizer::make();
    content->addGestureRecognizer(pan);

    touches->down({100, 200});
    // A second sample at the same instant gives a time span of zero, for which the velocity has to
    // be 0 and not a division by zero.
    touches->move({100, 200});
    EXPECT_EQ(pan->velocityIn(content), (CGPoint{0, 0})) << "no time has passed";
    touches->advance(0.05);
    touches->move({120, 200});
    ASSERT_EQ(pan->state(), State::began);
    // The translation counts from the touch-down, so the distance travelled before the pan began
    // is included.
    EXPECT_EQ(pan->translationIn(content), (CGPoint{20, 0}));
    touches->advance(0.05);
    touches->move({140, 200});
    EXPECT_DOUBLE_EQ(pan->velocityIn(content).x, 400);  // 40 points over the last 0.1 s
    touches->advance(0.05);
    // A sample from a resting finger. The last 0.1 s now run from x = 120 at 0.05 s to x = 140 at
    // 0.15 s, so the velocity is 20 / 0.1 = 200.
    touches->move({140, 200});
    EXPECT_DOUBLE_EQ(pan->velocityIn(content).x, 200);  // 20 points over the samples of the last 0.1 s

    // Sets a new base for the translation: it reads 5 now, and the next 10 points of movement make
    // it 15.
    pan->setTranslationIn({5, 0}, content);
    EXPECT_EQ(pan->translationIn(content), (CGPoint{5, 0}));
    touches->move({150, 200});
    EXPECT_EQ(pan->translationIn(content), (CGPoint{15, 0}));

    // Content scrolling under a still finger moves the location, not the translation.
    const CGPoint before = pan->locationIn(content);
    scrollView->setContentOffset({30, 0});
    // The finger stays at 150 while the content moves 30 to the left under it, so in the content's
    // coordinates it is at 180.
    EXPECT_EQ(pan->locationIn(content), (CGPoint{before.x + 30, before.y}));
    // With a null view the location is the point where the finger was put, whatever the content
    // has scrolled.
    EXPECT_EQ(pan->locationIn(static_cast<const UIView*>(nullptr)), (CGPoint{150, 200}));
    EXPECT_EQ(pan->translationIn(content), (CGPoint{15, 0}));
    touches->up();
}

TEST_F(GestureRecognizerTest, ARecognizerWaitingForAFailureProceedsAtThatMomentOrNotAtAll) {
    ActionLog panLog, pressLog;
    auto pan = UIPanGestureRecognizer::make(panLog.action(clock));
    auto press = UILongPressGestureRecognizer::make(pressLog.action(clock));
    // Wider than the distance a pan needs, so there is a range of movement in which the pan is
    // ready while the press is still undecided.
    press->allowableMovement = 20;
    pan->requireToFail(press);
    view->addGestureRecognizer(pan);
    view->addGestureRecognizer(press);

    // The press fails on a 25-point move; the waiting pan begins right then.
    touches->down({100, 100});
    // 15 points are within the press's 20, so the pan has to wait.
    touches->move({115, 100});
    EXPECT_TRUE(panLog.states.empty());
    touches->move({125, 100});
    EXPECT_EQ(panLog.states, (std::vector<std::string>{"began"}));
    touches->up();
    EXPECT_EQ(panLog.states, (std::vector<std::string>{"began", "ended"}));

    // Lifted while still waiting: the pan never begins, not even when the press fails after.
    panLog.states.clear();
    touches->down({100, 100});
    touches->move({115, 100});
    touches->up();
    touches->advance(1.0);
    EXPECT_TRUE(panLog.states.empty());

    // The press begins: the waiting pan fails.
    touches->down({100, 100});
    touches->move({115, 100});
    // The press may begin because the finger is still within its allowance of 20 points.
    touches->advance(0.5);
    // Far enough for any pan, yet only the press reports it, as a change.
    touches->move({200, 100});
    touches->up();
    EXPECT_TRUE(panLog.states.empty());
    EXPECT_EQ(pressLog.states, (std::vector<std::string>{"began", "changed", "ended"}));
}

TEST_F(GestureRecognizerTest, ATouchElsewhereEndsAWaitingDoubleTap) {
    ActionLog single, twice;
    auto tap = UITapGestureRecognizer::make(single.action(clock));
    auto doubleTap = UITapGestureRecognizer::make(twice.action(clock));
    doubleTap->numberOfTapsRequired = 2;
    tap->requireToFail(doubleTap);
    view->addGestureRecognizer(tap);
    view->addGestureRecognizer(doubleTap);
    // Lies below the view, so a touch here never reaches the two tap recognizers directly.
    auto other = UIView::make(CGRect{0, 500, 100, 100});
    window->addSubview(other);

    touches->tap({50, 50});
    touches->advance(0.1);
    // Only 0.1 s after the tap, long before the wait would run out. A single tap stamped with this
    // time can therefore come only from the new touch.
    const double downElsewhere = clock->now();
    touches->down({50, 550});
    EXPECT_EQ(single.states, (std::vector<std::string>{"ended"})) << "the double tap failed at that touch-down";
    EXPECT_DOUBLE_EQ(single.times[0], downElsewhere);
    touches->up();
    EXPECT_TRUE(twice.states.empty());
}

TEST_F(GestureRecognizerTest, AViewHoldsItsRecognizersAndOneBelongsToOneViewAtATime) {
    ActionLog log;
    auto other = UIView::make(CGRect{0, 500, 100, 100});
    window->addSubview(other);
    // The inner scope drops the test's own reference, so the lock below succeeds only if the view
    // owns the recognizer.
    std::weak_ptr<UIGestureRecognizer> weakTap;
    {
        auto tap = UITapGestureRecognizer::make(log.action(clock));
        weakTap = tap;
        view->addGestureRecognizer(tap);
        // Adding it again must not list it twice.
        view->addGestureRecognizer(tap);
    }
    auto tap = weakTap.lock();
    ASSERT_TRUE(tap) << "the view keeps its recognizer";
    EXPECT_EQ(view->gestureRecognizers(), (std::vector<std::shared_ptr<UIGestureRecognizer>>{tap}));
    EXPECT_EQ(tap->view(), view);

    // Moving it: the old view no longer sees it, touches on the new one recognise it.
    other->addGestureRecognizer(tap);
    EXPECT_TRUE(view->gestureRecognizers().empty());
    EXPECT_EQ(tap->view(), other);
    touches->tap({50, 50});
    EXPECT_TRUE(log.states.empty());
    touches->tap({50, 550});
    EXPECT_EQ(log.states, (std::vector<std::string>{"ended"}));

    // Removing clears its view; removing it from a view it is not on changes nothing.
    view->removeGestureRecognizer(tap);
    EXPECT_EQ(tap->view(), other);
    other->removeGestureRecognizer(tap);
    EXPECT_EQ(tap->view(), nullptr);
    EXPECT_TRUE(other->gestureRecognizers().empty());
    // The recognizer is still alive in this test but on no view, so the tap adds nothing and the
    // count stays 1.
    touches->tap({50, 550});
    EXPECT_EQ(log.states.size(), 1u);
}

TEST_F(GestureRecognizerTest, ASecondFingerIsAUsageError) {
    touches->down({10, 10});
    // Goes to the routing directly while the first finger is down: the new touch is refused and
    // reported, and the first one can still be lifted normally.
    EXPECT_FALSE(TouchRouting::touchDown(window, {20, 20}));
    EXPECT_EQ(takeUsageErrors().size(), 1u);
    touches->up();
}

}  // namespace
}  // namespace platform
