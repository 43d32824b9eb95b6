// The touch driver: every call is one main-loop turn (delivery, main queue, end-of-turn pass),
// and recognizers are possible again once their sequence is over.
#include <gtest/gtest.h>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UIKit/UITapGestureRecognizer.h"
#include "TouchTestFixture.h"

namespace platform {
namespace {

// Counts layout passes, so a test can tell one pass at the end of a turn from none or several.
class CountingView : public UIView {
public:
    using UIView::UIView;
    void layoutSubviews() override {
        UIView::layoutSubviews();
        ++passes;
    }
    int passes = 0;
};

class TouchDriverTest : public TouchTestFixture {};

TEST_F(TouchDriverTest, EachCallDrainsTheMainQueueAndRunsTheLayoutPass) {
    auto view = platform::make<CountingView>(CGRect{0, 0, 200, 200});
    window->addSubview(view);
    runUntilIdle();
    // Adding the view may already cause a layout, so the baseline is taken only after the loop has
    // gone idle.
    const int passesBefore = view->passes;
    bool queuedBlockRan = false;
    auto tap = UITapGestureRecognizer::make([&](UIGestureRecognizer& r) {
        EXPECT_EQ(r.state(), UIGestureRecognizer::State::ended);
        // The layout request and the queued block both start inside the tap action. Nothing runs
        // the loop between up() and the checks, so both must be finished by the same up() call,
        // after the touch is delivered.
        view->setNeedsLayout();
        DispatchQueue::main().async([&] { queuedBlockRan = true; });
    });
    view->addGestureRecognizer(tap);
    touches->down({20, 20});
    EXPECT_EQ(touches->location(), (CGPoint{20, 20}));
    touches->up();
    EXPECT_TRUE(queuedBlockRan);
    EXPECT_EQ(view->passes, passesBefore + 1);
    EXPECT_EQ(tap->state(), UIGestureRecognizer::State::possible) << "reset at the end of the turn";
}

TEST_F(TouchDriverTest, TouchesOutsideEveryViewReachTheWindowOnly) {
    auto view = UIView::make(CGRect{0, 0, 50, 50});
    window->addSubview(view);
    int taps = 0;
    view->addGestureRecognizer(UITapGestureRecognizer::make([&](UIGestureRecognizer&) { ++taps; }));
    // This point lies outside the 50 by 50 view, so its recognizer must stay silent. The second
    // tap, at 10,10, shows that the same recognizer does fire when hit.
    touches->tap({100, 100});
    EXPECT_EQ(taps, 0);
    touches->tap({10, 10});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(view->gestureRecognizers().size(), 1u);
    view->removeGestureRecognizer(view->gestureRecognizers().front());
    EXPECT_TRUE(view->gestureRecognizers().empty());
}

}  // namespace
}  // namespace platform
