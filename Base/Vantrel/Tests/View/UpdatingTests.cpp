// Changed items taken into the editor: swapped in with the visible cell drawn anew and no
// reload, re-placed by the placement rule with the selection following, a refused re-add put
// back in place, off-screen items, content-only updates and the trim overlay's update.
#include <gtest/gtest.h>

#include "../Support/VantrelViewFixture.h"
#include "Core/CustomView/VantrelPIPContainerView.h"

namespace vantrel::testing {
namespace {

using platform::IndexPath;

class UpdatingTest : public VantrelViewFixture {
protected:
    // A 10 s video 1000 points wide: a [0, 1) and b [1.5, 2.5) on track 0, far [9, 10).
    void showItems() {
        makeView();
        view->setPerThumbWidth(100);
        a = makeItem("a", 0, 1);
        b = makeItem("b", 1.5, 1);
        far = makeItem("far", 9, 1);
        show({10}, {a, b, far});
        recorder->clear();
    }
    // The host's new object for an item: same identifier and times.
    std::shared_ptr<VantrelBaseModel> replacement(const std::shared_ptr<VantrelBaseModel>& model) {
        return makeItem(model->modelID, model->startTime.seconds(), model->duration.seconds(), model->layerIndex);
    }
    std::shared_ptr<VantrelBaseModel> a, b, far;
};

TEST_F(UpdatingTest, InPlaceChangesRedrawTheVisibleCellWithoutAReload) {
    for (bool realtime : {false, true}) {
        showItems();
        view->selectEffectWithModelID("a");
        auto cell = cellAt({0, 0});
        ASSERT_TRUE(cell);
        const auto frame = cell->frame();
        auto container = cell->containerView;
        auto other = cellAt({0, 1});
        other->setHidden(true);  // a reload would show it again

        auto changed = replacement(a);
        if (realtime) {
            view->updateRealtimeContentWithModel(changed);
        } else {
            EXPECT_EQ(view->updateEffectWithModel(changed, false), nullptr);
        }
        EXPECT_EQ(view->effectModelWithModelID("a"), changed);
        EXPECT_EQ(view->selectedModel(), changed);
        EXPECT_EQ(cellAt({0, 0}), cell);
        EXPECT_EQ(cell->frame(), frame);
        // A configuration hands the container the new object; a content update does not.
        EXPECT_EQ(cell->containerView->model, realtime ? a : changed) << realtime;
        EXPECT_TRUE(other->isHidden()) << "no reload";
        EXPECT_TRUE(recorder->log.empty());
        view->removeFromSuperview();
    }
}

TEST_F(UpdatingTest, OffScreenItemsChangeInTheirTrackOnly) {
    showItems();
    view->selectEffectWithModelID("far");
    view->updateWithContentOffsetX(-195, false, true, true);
    ASSERT_EQ(collection().cellForItemAt({0, 2}), nullptr);
    auto changed = replacement(far);
    view->updateCellWithModel(changed);
    EXPECT_EQ(view->effectModelWithModelID("far"), changed);
    EXPECT_EQ(view->selectedModel(), changed);
    view->updateWithContentOffsetX(700, false, true, true);
    runUntilIdle();
    ASSERT_TRUE(cellAt({0, 2}));
    EXPECT_EQ(cellAt({0, 2})->containerView->model, changed);

    // Unknown items change nothing.
    const auto before = view->getEffectModelList();
    view->updateCellWithModel(makeItem("nope", 0, 1));
    view->updateRealtimeContentWithModel(makeItem("nope", 0, 1));
    EXPECT_EQ(view->updateEffectWithModel(makeItem("nope", 0, 1), true), nullptr);
    EXPECT_EQ(view->getEffectModelList(), before);
}

TEST_F(UpdatingTest, LengthenedItemIsPlacedAgainAndStaysSelected) {
    showItems();
    view->selectEffectWithModelID("a");
    auto longer = makeItem("a", 0, 2);  // now overlapping b
    auto answer = view->updateEffectWithModel(longer, true);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->state, VantrelAddState::success);
    const auto path = VantrelViewTestAccess::selectedIndexPath(*view);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->section, 1) << "the next track with room";
    EXPECT_EQ(view->collectionViewItemAt(collection(), *path), longer);
    EXPECT_EQ(view->selectedModel(), longer);
    ASSERT_TRUE(cellAt(*path));
    EXPECT_TRUE(cellAt(*path)->isShowHighlightView);
    EXPECT_FALSE(cellAt({0, 0})->isShowHighlightView);
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(UpdatingTest, RefusedReAddPutsTheItemBack) {
    showItems();
    view->selectEffectWithModelID("b");
    auto refused = makeItem("a", 0, 1);
    refused->maxDuration = platform::CMTimeMakeWithSeconds(0.05, 600);  // shorter than its minimum
    auto answer = view->updateEffectWithModel(refused, true);
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->state, VantrelAddState::success);
    EXPECT_EQ(trackIDs()[0], (std::vector<std::string>{"a", "b", "far"}));
    EXPECT_EQ(view->effectModelWithModelID("a"), refused);
    EXPECT_EQ(collection().numberOfItemsInSection(0), 3);
    ASSERT_TRUE(cellAt({0, 0}));
    EXPECT_EQ(cellAt({0, 0})->containerView->model, refused);
    EXPECT_EQ(VantrelViewTestAccess::selectedIndexPath(*view), (IndexPath{0, 1}));
    EXPECT_EQ(view->selectedModel(), b);
    EXPECT_TRUE(cellAt({0, 1})->isShowHighlightView);
}

TEST_F(UpdatingTest, TheTrimOverlayIsConfiguredOnlyForItsOwnItem) {
    showItems();
    view->updateAdjustingEffectWithModel(replacement(a));  // no trim: nothing to do

    auto overlay = VantrelPIPContainerView::make(100, view->perThumbDuration());
    overlay->configModel(a);
    VantrelViewTestAccess::setAdjustingItemView(*view, overlay);
    view->updateAdjustingEffectWithModel(replacement(b));
    EXPECT_EQ(overlay->model, a);
    auto changed = replacement(a);
    view->updateAdjustingEffectWithModel(changed);
    EXPECT_EQ(overlay->model, changed);
    EXPECT_EQ(view->effectModelWithModelID("a"), a) << "the tracks are not touched";
}

}  // namespace
}  // namespace vantrel::testing
