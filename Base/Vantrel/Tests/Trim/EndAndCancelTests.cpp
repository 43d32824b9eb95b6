// The end of a trim and the host's ways of ending one: its cancel, a selection of another
// item and a stop of scrolling. Each ends the trim once, for the trimmed item only; the
// finger's later moves and lift change nothing, also when a new trim has begun meanwhile.
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Testing/RecognizerDriver.h"
#include "TrimTestSupport.h"

namespace vantrel::testing {
namespace {

using Log = std::vector<std::string>;

class TrimEndTest : public TrimFixture {
protected:
    void SetUp() override {
        TrimFixture::SetUp();
        SetUpItems();
    }
    void SetUpItems() {
        showTimeline({item("a", 0.75, 0.75), item("b", 3, 0.5)});
        select({0, 0});
        a = view->selectedModel();
        b = view->collectionViewItemAt(collection(), {0, 1});
    }
    VantrelView::Model a, b;
};

TEST_F(TrimEndTest, TheEndWritesTheItemShowsItsCellKeepsTheSelectionAndSeeksNothing) {
    grab(false);
    slowTo(170);
    takeSeeks();
    lift();
    EXPECT_EQ(trimLog(), (Log{"didBeginAdjusting(a, right)", "adjusting(a, right)", "didEndAdjusting(a, right)"}));
    EXPECT_TRUE(takeSeeks().empty());
    EXPECT_EQ(a->duration, exact(0.95));
    EXPECT_FALSE(trim().overlay);
    EXPECT_FALSE(trim().indexPath);
    EXPECT_FALSE(trim().timer);
    EXPECT_EQ(view->selectedModel(), a);
    auto cell = collection().cellForItemAt({0, 0});
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->isHidden());
    EXPECT_NEAR(cell->frame().maxX(), 170, 1e-9);
}

TEST_F(TrimEndTest, EachWayOfTheHostEndsTheTrimOnceForTheTrimmedItemOnly) {
    struct Case {
        const char* name;
        std::function<void(VantrelView&)> end;
    };
    const std::vector<Case> cases = {
        {"cancel", [](VantrelView& v) { v.cancelAditingStateIfNeed(); }},
        {"selecting another item", [](VantrelView& v) { v.selectEffectWithModelID("b"); }},
        {"stopping the scroll, then selecting another item",
         [](VantrelView& v) {
             v.forceStopScrollingIfNeeded();
             v.selectEffectWithModelID("b");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.reset();
        SetUpItems();
        grab(false);
        slowTo(170);
        c.end(*view);
        EXPECT_EQ(trimLog(), (Log{"didBeginAdjusting(a, right)", "adjusting(a, right)", "didEndAdjusting(a, right)"}));
        EXPECT_EQ(a->duration, exact(0.95));
        EXPECT_FALSE(trim().overlay);
        EXPECT_FALSE(view->adjustingPanGesture());
        // The finger goes on and lifts: nothing more, in either item.
        slowTo(190);
        slowTo(120);
        lift();
        EXPECT_EQ(trimLog().size(), 3u);
        EXPECT_EQ(a->startTime, exact(0.75));
        EXPECT_EQ(a->duration, exact(0.95));
        EXPECT_EQ(b->startTime, exact(3));
        EXPECT_EQ(b->duration, exact(0.5));
        EXPECT_FALSE(trim().overlay);
    }
}

TEST_F(TrimEndTest, ATrimBegunAfterAHostCancelSurvivesTheOldFingersMovesAndLift) {
    grab(false);
    slowTo(170);
    view->cancelAditingStateIfNeed();
    EXPECT_TRUE(panOf(false)->state() == platform::UIGestureRecognizer::State::changed) << "still running";

    // A second finger trims the left handle while the first is still down.
    platform::RecognizerDriver second(panOf(true));
    const auto left = handleFrame(true);
    second.down(windowPoint({left.midX(), left.midY()}));
    second.moveBy(0, 10);
    ASSERT_EQ(view->adjustingPanGesture(), panOf(true));
    slowTo(200);
    lift();
    EXPECT_TRUE(trim().overlay) << "the old finger's lift ends nothing";
    EXPECT_DOUBLE_EQ(overlayFrame().maxX(), 170);
    second.moveBy(20, 0);
    second.up();
    EXPECT_EQ(trimLog(), (Log{"didBeginAdjusting(a, right)", "adjusting(a, right)", "didEndAdjusting(a, right)",
                              "didBeginAdjusting(a, left)", "adjusting(a, left)", "didEndAdjusting(a, left)"}));
    EXPECT_EQ(a->startTime + a->duration, exact(1.7));
    EXPECT_FALSE(view->adjustingPanGesture());
}

TEST_F(TrimEndTest, DeletingAnyItemMidTrimDropsTheOverlayAndTheEndOnlyReloads) {
    // b sits on another track, so a's right edge auto-scrolls.
    view.reset();
    showTimeline({item("a", 0.75, 0.75), item("b", 3, 0.5, 1)});
    select({0, 0});
    a = view->selectedModel();
    grab(false);
    slowTo(170);
    fingerTo(366);
    ASSERT_TRUE(trim().timer);
    view->deleteEffectWithModelID("b");
    EXPECT_FALSE(trim().overlay);
    recorder->clear();
    touches->advance(0.5);
    step(-20);
    lift();
    EXPECT_TRUE(trimLog().empty()) << "no end callback";
    EXPECT_TRUE(recorder->seeks.empty());
    EXPECT_FALSE(trim().timer);
    EXPECT_FALSE(view->adjustingPanGesture());
    EXPECT_EQ(a->duration, exact(0.95)) << "the last step's times";
    EXPECT_FALSE(collection().cellForItemAt({0, 0})->isHidden());
}

}  // namespace
}  // namespace vantrel::testing
