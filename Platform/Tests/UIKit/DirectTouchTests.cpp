// A second touch sequence on one recognizer (DirectTouch, RecognizerDriver) beside the routed
// finger: each recognizer gets only its own actions, a direct pan begins at 10 points and
// reports translation and velocity on the clock, and misuse delivers nothing.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Platform/Testing/RecognizerDriver.h"
#include "Platform/UIKit/DirectTouch.h"
#include "Platform/UIKit/UIPanGestureRecognizer.h"
#include "TouchTestFixture.h"

namespace platform {
namespace {

using State = UIGestureRecognizer::State;

// The three vectors grow together, one entry per action call, so the last translation and velocity
// belong to the last state. The action keeps the log's address, so a log must stay where it is
// once its action has been handed to a recognizer.
struct PanLog {
    std::vector<State> states;
    std::vector<CGFloat> translations;
    std::vector<CGFloat> velocities;
    UIGestureRecognizer::Action action() {
        return [this](UIGestureRecognizer& r) {
            auto& pan = static_cast<UIPanGestureRecognizer&>(r);
            states.push_back(pan.state());
            // Only x is kept: every move in these tests stays on y = 50.
            translations.push_back(pan.translationIn(static_cast<const UIView*>(nullptr)).x);
            velocities.push_back(pan.velocityIn(static_cast<const UIView*>(nullptr)).x);
        };
    }
};

class DirectTouchTest : public TouchTestFixture {
protected:
    // The views cover x 0 to 100 and 200 to 300 with a gap between them, so a touch at x = 50 can
    // only concern the left pan and one at x = 250 only the right one. Each pan writes to its own
    // log, which makes an action delivered to the wrong recognizer visible.
    void SetUp() override {
        TouchTestFixture::SetUp();
        left = UIView::make(CGRect{0, 0, 100, 100});
        right = UIView::make(CGRect{200, 0, 100, 100});
        window->addSubview(left);
        window->addSubview(right);
        routedPan = UIPanGestureRecognizer::make(routed.action());
        directPan = UIPanGestureRecognizer::make(direct.action());
        left->addGestureRecognizer(routedPan);
        right->addGestureRecognizer(directPan);
        runUntilIdle();
    }
    // The views go first, while the window they were added to still exists; the base class then
    // drops the window.
    void TearDown() override {
        left.reset();
        right.reset();
        TouchTestFixture::TearDown();
    }
    std::shared_ptr<UIView> left, right;
    std::shared_ptr<UIPanGestureRecognizer> routedPan, directPan;
    PanLog routed, direct;
};

// The two sequences are interleaved on purpose: the second starts while the first is running and
// outlives it.
TEST_F(DirectTouchTest, TwoFingersEachDriveOnlyTheirOwnPan) {
    RecognizerDriver second(directPan);
    touches->down({50, 50});
    touches->advance(0.02);
    touches->move({62, 50});
    ASSERT_EQ(routed.states, (std::vector<State>{State::began}));

    // The 9-point move stays silent but is not lost. Once the pan begins at x = 270, its
    // translation is 270 − 250 = 20, measured from the touch-down and not from the point where the
    // threshold was crossed.
    second.down({250, 50});
    clock->advance(0.05);
    second.move({259, 50});
    EXPECT_TRUE(direct.states.empty()) << "9 points: not yet";
    clock->advance(0.05);
    second.move({270, 50});
    ASSERT_EQ(direct.states, (std::vector<State>{State::began}));
    EXPECT_DOUBLE_EQ(direct.translations.back(), 20);
    // 20 points over the last 100 ms.
    EXPECT_NEAR(direct.velocities.back(), 200, 1e-6);

    // The routed move is absolute, 70 − 50 = 20 from its start. The second finger moves by a step,
    // from 270 to 275, which makes 25 in all.
    touches->advance(0.02);
    touches->move({70, 50});
    second.moveBy(5, 0);
    EXPECT_EQ(routed.states, (std::vector<State>{State::began, State::changed}));
    EXPECT_DOUBLE_EQ(routed.translations.back(), 20);
    EXPECT_EQ(direct.states, (std::vector<State>{State::began, State::changed}));
    EXPECT_DOUBLE_EQ(direct.translations.back(), 25);

    // The routed finger lifts; the second one keeps going, then lifts.
    touches->up();
    EXPECT_EQ(routed.states.back(), State::ended);
    second.moveBy(5, 0);
    EXPECT_EQ(direct.states.back(), State::changed);
    EXPECT_EQ(routed.states.size(), 3u);
    second.up();
    EXPECT_EQ(direct.states.back(), State::ended);
    // The log still ends with the ended state while the recognizer has already gone back to
    // possible, which is why the outcome is read from the log.
    EXPECT_EQ(directPan->state(), State::possible) << "reset at the end of the turn";

    // A new sequence begins afresh.
    direct.states.clear();
    // The last sequence stopped at x = 280, yet only the new start counts. Going from 250 to 240
    // is exactly 10 points, and to the left, so the threshold includes its limit and ignores the
    // sign.
    second.down({250, 50});
    second.move({240, 50});
    EXPECT_EQ(direct.states, (std::vector<State>{State::began}));
    second.cancel();
    EXPECT_EQ(direct.states.back(), State::cancelled);
    EXPECT_TRUE(takeUsageErrors().empty());
}

// The move to 270 crosses the threshold and asks the delegate once. After the refusal the move to
// 280 must not ask again, and lifting the finger makes the recognizer ready for another sequence.
TEST_F(DirectTouchTest, TheDelegateIsAskedAndARefusalFailsWithoutAnAction) {
    struct Refuse : UIGestureRecognizerDelegate {
        int asked = 0;
        bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override {
            ++asked;
            return false;
        }
    };
    auto refuse = std::make_shared<Refuse>();
    directPan->delegate = refuse;
    RecognizerDriver second(directPan);
    second.down({250, 50});
    second.move({270, 50});
    second.move({280, 50});
    EXPECT_EQ(refuse->asked, 1);
    EXPECT_TRUE(direct.states.empty());
    second.up();
    EXPECT_EQ(directPan->state(), State::possible);
}

TEST_F(DirectTouchTest, MisuseIsAUsageErrorAndDeliversNothing) {
    // It shares the log of the direct pan, so an action from either recognizer would show in the
    // state checks at the end.
    auto loose = UIPanGestureRecognizer::make(direct.action());
    const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
    struct Case {
        std::string name;
        std::function<bool()> call;
    } cases[] = {
        {"no view", [&] { return DirectTouch::down(*loose, {10, 10}); }},
        {"view outside a window",
         [&] {
             auto orphan = UIView::make(CGRect{0, 0, 10, 10});
             orphan->addGestureRecognizer(loose);
             return DirectTouch::down(*loose, {10, 10});
         }},
        {"not finite", [&] { return DirectTouch::down(*directPan, {nan, 10}); }},
        {"already following",
         [&] {
             // This first down succeeds and stays open. The moves and the lift after the loop
             // continue that sequence, so this case has to come last.
             EXPECT_TRUE(DirectTouch::down(*directPan, {250, 50}));
             return DirectTouch::down(*directPan, {250, 50});
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
        // Taking the errors also empties the list, as each case expects exactly one of its own.
        EXPECT_EQ(takeUsageErrors().size(), 1u);
    }
    // A non-finite move of a running sequence is refused too.
    DirectTouch::move(*directPan, {nan, 50});
    EXPECT_EQ(takeUsageErrors().size(), 1u);
    // The refused move left the sequence intact: 30 points from the start, this one begins the pan
    // as its first action.
    DirectTouch::move(*directPan, {280, 50});
    EXPECT_EQ(direct.states, (std::vector<State>{State::began}));
    DirectTouch::up(*directPan, {280, 50});
    runUntilIdle();
    EXPECT_EQ(direct.states.back(), State::ended);
}

}  // namespace
}  // namespace platform
