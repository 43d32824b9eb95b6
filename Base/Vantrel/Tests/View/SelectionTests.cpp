// Host lookups and selection: identifiers matched as text with track 0 first, the track's own
// object selected, silent misses, items that cannot be highlighted, re-selection, the row
// brought into view (not while an animated scroll runs) and the end of a trim first.
#include <gtest/gtest.h>

#include "../Support/VantrelViewFixture.h"
#include "Core/CustomView/VantrelPIPContainerView.h"

namespace vantrel::testing {
namespace {

using platform::CGPoint;
using platform::IndexPath;

class SelectionTest : public VantrelViewFixture {
protected:
    // One item on each of the three rows the view lays out, "t0", "t1", "t2" at 1 s, in a
    // view only 40 points high.
    void showStack() {
        // The items share one start time and differ only in track, so what tells them apart on
        // screen is their vertical position.
        std::vector<std::shared_ptr<VantrelBaseModel>> items;
        for (int t = 0; t < 3; ++t) items.push_back(makeItem("t" + std::to_string(t), 1, 1, t));
        makeView();
        // The height shrinks before the items are shown, so the rows are laid out in a view that
        // is too short for them and has to scroll.
        auto frame = view->frame();
        frame.size.height = 40;
        view->setFrame(frame);
        show({10}, items);
        // Messages sent while the items were set up are dropped, so the tests see only what their
        // own calls cause.
        recorder->clear();
    }
};

TEST_F(SelectionTest, LookupsMatchTheIdentifierTextTrackZeroFirst) {
    makeView();
    // The item on track 1 starts earlier and is handed over first, so only the rule that track 0
    // is searched first can make "dup" give the other one.
    auto late = makeItem("dup", 0, 1, 1);
    auto early = makeItem("dup", 5, 1, 0);
    auto other = makeItem("x", 0, 1, 0);
    show({10}, {late, early, other});
    EXPECT_EQ(view->effectModelWithModelID("dup"), early);
    EXPECT_EQ(view->effectModelWithModelID(std::string("x")), other);
    EXPECT_EQ(view->effectModelWithModelID("nope"), nullptr);
    EXPECT_EQ(view->effectModelWithModelID(""), nullptr);
    // The list runs track by track and by start time within a track: x at 0 s, dup at 5 s, then
    // the dup on track 1.
    EXPECT_EQ(view->getEffectModelList(), (VantrelView::ModelList{other, early, late}));
    EXPECT_EQ(view->getVideoClipList().size(), 1u);
}

TEST_F(SelectionTest, HostSelectionTakesTheTrackObjectAndTellsNobody) {
    makeView();
    auto a = makeItem("a", 0, 1);
    auto b = makeItem("b", 2, 1);
    show({10}, {a, b});
    recorder->clear();

    // Another object with b's identifier selects the object on the track.
    view->selectEffectWithModel(makeItem("b", 7, 3));
    // The object passed in starts at 7 s and b at 2 s. The pointer comparison shows that the
    // argument serves only as a carrier of the identifier and never becomes the selection.
    EXPECT_EQ(view->selectedModel(), b);
    EXPECT_EQ(VantrelViewTestAccess::selectedIndexPath(*view), (IndexPath{0, 1}));
    ASSERT_TRUE(cellAt({0, 1}));
    EXPECT_TRUE(cellAt({0, 1})->isShowHighlightView);
    EXPECT_FALSE(VantrelViewTestAccess::leftHandler(*view)->isHidden());

    // Misses are silent; re-selecting keeps the highlight.
    for (const std::string id : {"nope", "", "b"}) {
        // The last round names the item that is already selected, which must not work as a toggle.
        view->selectEffectWithModelID(id);
        EXPECT_EQ(view->selectedModel(), b) << id;
        EXPECT_TRUE(cellAt({0, 1})->isShowHighlightView) << id;
    }
    // Null counts as a miss and does not clear the selection; that takes deselectCurrentEffect
    // below.
    view->selectEffectWithModel(nullptr);
    EXPECT_EQ(view->selectedModel(), b);

    view->selectEffectWithModelID("a");
    EXPECT_TRUE(cellAt({0, 0})->isShowHighlightView);
    EXPECT_FALSE(cellAt({0, 1})->isShowHighlightView);

    view->deselectCurrentEffect();
    EXPECT_EQ(view->selectedModel(), nullptr);
    EXPECT_FALSE(VantrelViewTestAccess::selectedIndexPath(*view));
    EXPECT_FALSE(cellAt({0, 0})->isShowHighlightView);
    EXPECT_TRUE(VantrelViewTestAccess::leftHandler(*view)->isHidden());
    // The message calls front() on the log, which is valid because the streamed part is evaluated
    // only when the check fails, that is when the log has an entry.
    EXPECT_TRUE(recorder->log.empty()) << recorder->log.front();
}

TEST_F(SelectionTest, AnItemThatCannotBeHighlightedIsReportedAndLeavesTheSelection) {
    makeView();
    auto a = makeItem("a", 0, 1);
    auto plain = makeItem("plain", 2, 1);
    plain->isHighlightable = false;
    show({10}, {a, plain});
    view->selectEffectWithModelID("a");
    recorder->clear();

    view->selectEffectWithModelID("plain");
    // The host hears of the item through both callbacks, the plain one and the one that carries
    // the interaction, although the selection stays on a.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"didSelect(plain)", "didSelect(plain, invoke)"}));
    EXPECT_EQ(view->selectedModel(), a);
    EXPECT_TRUE(cellAt({0, 0})->isShowHighlightView);
    EXPECT_FALSE(cellAt({0, 1})->isShowHighlightView);
}

TEST_F(SelectionTest, RowIsBroughtIntoViewVertically) {
    showStack();
    const auto inset = collection().contentInset();
    const auto height = collection().bounds().size.height;
    // If the stack fitted into the view, no row would need a scroll and the cases below would
    // prove nothing.
    ASSERT_GT(frameOf({2, 0}).maxY(), height) << "the stack is taller than the view";

    struct Case {
        const char* what;
        double startY;
        std::string id;
        // A function rather than a number, so the row's frame is read when its case runs, after
        // the scroll under test.
        std::function<std::optional<double>()> expectedY;  // none: unchanged
    };
    for (const Case& c : {
             Case{"below: its bottom at the bottom edge", 0, "t2",
                  [&]() -> std::optional<double> {
                      // The two bottoms meet where the offset is the row's bottom less the visible
                      // height: without a top inset, a row ending at 150 in a height of 40 needs
                      // 110.
                      return frameOf({2, 0}).maxY() - height - inset.top;
                  }},
             Case{"above: its top at the top edge", 1000, "t0",
                  [&]() -> std::optional<double> {
                      return frameOf({0, 0}).minY() - inset.top;
                  }},
             Case{"inside: no move", 0, "t0", [&]() -> std::optional<double> { return std::nullopt; }},
             Case{"partly below", 0, "t1",
                  [&]() -> std::optional<double> {
                      return frameOf({1, 0}).maxY() - height - inset.top;
                  }},
         }) {
        view->updateWithContentOffset({collection().contentOffset().x, c.startY}, false, true, true);
        // The start is read back instead of taken from the case, since an unmoved view has to keep
        // the position it really reached.
        const double startY = collection().contentOffset().y;
        view->scrollToEffectYPositionWithModelID(c.id, false, true);
        // A case without an expected value falls back to the start, which turns the same check
        // into "did not move".
        EXPECT_DOUBLE_EQ(collection().contentOffset().y, c.expectedY().value_or(startY))
            << c.what << " from " << startY;
    }
    // Unknown items and ignored seeks: nothing moves, nothing is sent.
    const CGPoint before = collection().contentOffset();
    view->scrollToEffectYPositionWithModelID("nope", false, false);
    EXPECT_EQ(collection().contentOffset(), before);
    EXPECT_TRUE(recorder->seeks.empty());
}

TEST_F(SelectionTest, SelectionScrollsToTheRowUnlessAnAnimatedScrollRuns) {
    showStack();
    view->selectEffectWithModelID("t2");
    runUntilIdle();
    // The selection's scroll may be animated, so a second has to pass before the offset is final;
    // the idle runs on both sides let queued work start and finish.
    advance(1);
    runUntilIdle();
    EXPECT_GT(collection().contentOffset().y, 0) << "the row came into view";
    EXPECT_TRUE(recorder->seeks.empty()) << "the selection's scroll sends no seek";

    // Back to the top row, so that any later vertical movement shows as an offset other than 0.
    view->updateWithContentOffset({collection().contentOffset().x, 0}, false, true, true);
    view->updateWithProgress(0.5, true, true, true);
    // Without a running animation the next selection would be free to scroll, and the final check
    // would test the wrong case.
    ASSERT_TRUE(view->isScrolling());
    // From offset 0, t1 lies partly below the edge and would normally be scrolled to. The
    // selection itself still changes; only the vertical scroll is left out, and it is not made up
    // for later.
    view->selectEffectWithModelID("t1");
    EXPECT_EQ(view->selectedModel()->modelID, "t1");
    advance(1);
    runUntilIdle();
    EXPECT_EQ(collection().contentOffset().y, 0);
}

TEST_F(SelectionTest, SelectionDuringATrimEndsTheTrimFirst) {
    makeView();
    show({10}, {makeItem("a", 0, 1), makeItem("b", 2, 1)});
    // A pan that stands in for a running trim of a, its cell hidden under an overlay.
    auto trim = beginStandInTrim();
    ASSERT_EQ(trim.pan->state(), platform::UIGestureRecognizer::State::began);
    auto overlay = VantrelPIPContainerView::make(48, view->perThumbDuration());
    collection().addSubview(overlay);
    // The view knows a running trim by its pan, the item's path and the overlay, so all are set
    // before the list update below.
    VantrelViewTestAccess::setAdjustingPanGesture(*view, trim.pan);
    VantrelViewTestAccess::setAdjustingIndexPath(*view, IndexPath{0, 0});
    VantrelViewTestAccess::setAdjustingItemView(*view, overlay);
    // Handing the view a copy of its own list makes it draw the cells again with the trim state in
    // place, and this is what hides the cell of a.
    view->updateWithEffectModelList(VantrelView::ModelList(view->getEffectModelList()));
    ASSERT_TRUE(cellAt({0, 0})->isHidden());

    view->selectEffectWithModelID("b");
    EXPECT_EQ(view->adjustingPanGesture(), nullptr);
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_FALSE(cellAt({0, 0})->isHidden()) << "the trimmed item's cell shows again";
    // Exactly one cancelled entry: the pan is ended once, and it is left enabled so that it can
    // take later touches.
    EXPECT_EQ(*trim.states,
              (std::vector<platform::UIGestureRecognizer::State>{platform::UIGestureRecognizer::State::cancelled}));
    EXPECT_TRUE(trim.pan->isEnabled());
    EXPECT_EQ(view->selectedModel()->modelID, "b");
    trim.finger->up();

    // With no trim running, the cancel changes nothing.
    view->cancelAditingStateIfNeed();
    EXPECT_EQ(view->selectedModel()->modelID, "b");
}

}  // namespace
}  // namespace vantrel::testing
