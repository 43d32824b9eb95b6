// The editor's edits and the selection through them: the selection follows its item through
// every change of the tracks (or is cleared and reported when the item is gone), so the
// operations on the selected item act on the chosen one; adds that the rule refuses change
// nothing; the batch placement; copy misses; splits at and away from the edges; deletes and
// the track cleanup after them.
#include <gtest/gtest.h>

#include <algorithm>

#include "../Support/VantrelViewFixture.h"

namespace vantrel::testing {
namespace {

using platform::CMTime;
using platform::IndexPath;
using Tracks = std::vector<std::vector<std::string>>;

// The models are kept as members so that tests can compare by object: an item with the same id is
// not enough to pass as c.
class EditingTest : public VantrelViewFixture {
protected:
    // A 10 s video 1000 points wide (1 point = 10 ms). Track 0: a [0, 1), e [1.5, 2.5),
    // b [4, 5); track 1: d [0, 1), c [3, 3.5); c selected at (1, 1).
    void showAndSelectC() {
        // Makes a new view and new models on every call, so a test can run it once per case. c is
        // deliberately second on its track: a change in front of it then shifts its index, and a
        // selection that kept the old path would point at another item or at none.
        makeView();
        view->setPerThumbWidth(100);
        a = makeItem("a", 0, 1, 0);
        e = makeItem("e", 1.5, 1, 0);
        b = makeItem("b", 4, 1, 0);
        d = makeItem("d", 0, 1, 1);
        c = makeItem("c", 3, 0.5, 1);
        show({10}, {a, e, b, d, c});
        view->selectEffectWithModelID("c");
        runUntilIdle();
        // The selection just made is logged too; clearing leaves only the calls that the tested
        // change causes.
        recorder->clear();
    }
    // Hands over the same objects that are on the tracks, so a new list can be checked to keep c
    // itself selected. Needs showAndSelectC first, as the members are null before it.
    VantrelView::ModelList itemsWith(std::vector<std::shared_ptr<VantrelBaseModel>> extra, bool withC = true) {
        VantrelView::ModelList items{a, e, b, d};
        if (withC) items.push_back(c);
        items.insert(items.end(), extra.begin(), extra.end());
        return items;
    }
    // All selects come before all deselects, whatever their real order; good for checking that
    // there were none or which ones, not for the order between the two kinds.
    std::vector<std::string> selectionCalls() {
        std::vector<std::string> calls = recorder->entries("didSelect");
        for (const auto& entry : recorder->entries("didDeselect")) calls.push_back(entry);
        return calls;
    }
    // Whether the selected item's cell and only it is highlighted, with the lines around it.
    void expectHighlightAndHandlesAt(const IndexPath& path, const std::string& what) {
        for (const auto& visible : collection().visibleCells()) {
            auto cell = std::dynamic_pointer_cast<VantrelViewEffectCell>(visible);
            if (!cell) continue;
            // Compares the model object and not the id. Cells of another class are passed over,
            // and so are items whose cells are not visible.
            const bool own = cell->containerView && cell->containerView->model == c;
            EXPECT_EQ(cell->isShowHighlightView, own) << what << ": " << cell->containerView->model->modelID;
        }
        const auto frame = frameOf(path);
        // The top line is 2 points high and lies on the upper edge of the item at its new path, so
        // a line left at the old place fails here.
        EXPECT_EQ(VantrelViewTestAccess::topLine(*view)->frame(),
                  (platform::CGRect{frame.minX(), frame.minY(), frame.width(), 2}))
            << what;
        EXPECT_FALSE(VantrelViewTestAccess::leftHandler(*view)->isHidden()) << what;
    }

    std::shared_ptr<VantrelBaseModel> a, e, b, d, c;
};

// Each case starts from the same tracks with c at (1, 1), makes one change and then checks where c
// is. As long as c is still there, the selection has to move with it silently; when c is gone, it
// has to be cleared and reported.
TEST_F(EditingTest, SelectionFollowsItsItemThroughEveryTrackChange) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::optional<IndexPath> path;  // none: c is gone
        // False for the changes made without a reload: the cells and handles are not brought up to
        // date then, so only the model side of the selection is checked.
        bool reloads = true;
    };
    // 100 points per second, as the thumb width was set to 100.
    auto x = [](double seconds) { return seconds * 100; };
    for (const Case& k : {
             // n [1, 2) fits between d [0, 1) and c [3, 3.5), so track 1 becomes d, n, c and c
             // goes from index 1 to 2.
             Case{"add in front", [this] { view->addEffectAddModel(makeItem("n", 1, 1, 1)); }, IndexPath{1, 2}},
             Case{"copy in front", [this] { view->copyEffectWithEffectModelID("e"); }, IndexPath{1, 2}},
             Case{"delete in front", [this] { view->deleteEffectWithModelID("d"); }, IndexPath{1, 0}},
             Case{"re-add behind", [this] { view->updateEffectWithModel(makeItem("d", 5, 1, 1), true); },
                  IndexPath{1, 0}},
             Case{"drop behind on its track",
                  [&] {
                      // d dropped at x 600 starts at 6 s, behind c, so c becomes the first on
                      // track 1.
                      view->collectionViewDidMoveItemAtIndexPath(collection(), IndexPath{1, 0}, 1, x(6), std::nullopt,
                                                                 std::nullopt);
                  },
                  IndexPath{1, 0}},
             Case{"drop onto a new track",
                  [&] {
                      // The form without a section drops d on a new track; c is left as the only
                      // item of track 1.
                      view->collectionViewDidMoveItemAtIndexPath(collection(), IndexPath{1, 0}, x(6), std::nullopt,
                                                                 std::nullopt);
                  },
                  IndexPath{1, 0}},
             Case{"new item list", [this] { view->updateWithEffectModelList(itemsWith({makeItem("n", 1, 1, 1)})); },
                  IndexPath{1, 2}},
             Case{"new item list without reload",
                  [this] { view->updateWithEffectModelList(itemsWith({makeItem("n", 1, 1, 1)}), false); },
                  IndexPath{1, 2}, false},
             Case{"delete it", [this] { view->deleteEffectWithModelID("c"); }, std::nullopt},
             Case{"delete the selected", [this] { view->deleteSelectedEffect(); }, std::nullopt},
             Case{"new item list without it", [this] { view->updateWithEffectModelList(itemsWith({}, false)); },
                  std::nullopt},
             Case{"new item list without it, no reload",
                  [this] { view->updateWithEffectModelList(itemsWith({}, false), false); }, std::nullopt, false},
         }) {
        showAndSelectC();
        k.change();
        if (k.path) {
            EXPECT_EQ(VantrelViewTestAccess::selectedIndexPath(*view), k.path) << k.what;
            EXPECT_EQ(view->selectedModel(), c) << k.what;
            // Asks the data source at the new path as well, so the path and the tracks have to
            // agree and not just the remembered model.
            EXPECT_EQ(view->collectionViewItemAt(collection(), *k.path), c) << k.what;
            EXPECT_TRUE(selectionCalls().empty()) << k.what;
            if (k.reloads) expectHighlightAndHandlesAt(*k.path, k.what);
        } else {
            EXPECT_FALSE(VantrelViewTestAccess::selectedIndexPath(*view)) << k.what;
            EXPECT_EQ(view->selectedModel(), nullptr) << k.what;
            // One deselection reaches the host through two callbacks, the plain one and the one
            // that carries the interaction type; each must come exactly once.
            EXPECT_EQ(selectionCalls(), (std::vector<std::string>{"didDeselect(nil)", "didDeselect(nil, invoke)"}))
                << k.what;
            if (k.reloads) {
                EXPECT_TRUE(VantrelViewTestAccess::leftHandler(*view)->isHidden()) << k.what;
            }
        }
        // The next case makes a view of its own, so this one is taken out first.
        view->removeFromSuperview();
    }
}

// With d gone, c sits at (1, 0). Each operation below reads the selected path, so one that used
// the old (1, 1) would find no item.
TEST_F(EditingTest, OperationsOnTheSelectionActOnTheChosenItemAfterADeleteInFront) {
    showAndSelectC();
    view->deleteEffectWithModelID("d");
    ASSERT_EQ(VantrelViewTestAccess::selectedIndexPath(*view), (IndexPath{1, 0}));

    // Its own edges are left out of the candidates for the selected path.
    const auto candidates = VantrelViewTestAccess::candidates(*view, IndexPath{1, 0}, false);
    // No other item and no clip has an edge at 3 s or 3.5 s, so a hit here could only come from
    // c's own edges.
    for (const CMTime& own : {c->startTime, c->startTime + c->duration}) {
        EXPECT_EQ(std::count(candidates.begin(), candidates.end(), own), 0) << own.seconds();
    }

    auto copied = view->copySelectEffect();
    EXPECT_EQ(copied->state, VantrelAddState::success);
    EXPECT_EQ(copied->checkModel, c);

    // 3.25 s is the middle of c [3, 3.5), 0.25 s from either edge and so clear of the 0.1 s
    // minimum. After the split c is the shortened object and remains selected.
    view->scrollToMillisecondAnimated(platform::CMTimeMake(325, 100), false, true);
    auto split = view->splitSelectedEffect();
    ASSERT_EQ(split->state, VantrelAddState::success);
    EXPECT_EQ(split->checkModel, c);
    EXPECT_NEAR(c->duration.seconds(), 0.25, 1e-6);
    EXPECT_EQ(view->selectedModel(), c);
    expectHighlightAndHandlesAt(*VantrelViewTestAccess::selectedIndexPath(*view), "after the split");

    // Has to return c and not the new half, as the split left the selection on c.
    EXPECT_EQ(view->deleteSelectedEffect(), c);
    EXPECT_EQ(view->effectModelWithModelID("c"), nullptr);
}

TEST_F(EditingTest, AddsAskTheRuleAtTheModelsOwnStart) {
    showAndSelectC();
    // The playhead stands at the content offset plus the left inset, so this puts it at x 800,
    // which is 8 s. The items added below start at 6 s, which shows which of the two times is
    // used.
    view->updateWithContentOffsetX(800 - collection().contentInset().left, false, true, true);

    // Refused: nothing changes and nothing reloads.
    auto tooLong = makeItem("r", 6, 1, 2);
    // 6.05 s lies only 0.05 s after the item's start of 6 s, and the add is refused.
    tooLong->maxDuration = platform::CMTimeMakeWithSeconds(6.05, 600);
    // The marks sit on the cells and would be gone after a reload, so a mark found later shows
    // that none ran.
    markVisibleCells();
    const Tracks before = trackIDs();
    auto refused = view->addEffectAddModel(tooLong);
    EXPECT_NE(refused->state, VantrelAddState::success);
    EXPECT_EQ(trackIDs(), before);
    EXPECT_TRUE(anyCellMarked()) << "no reload";

    struct Case {
        bool defaultTime;
        std::optional<bool> passed;  // none: the one-argument form
        double duration;
    };
    // Without the flag, or with false, the item keeps its own 1 s; with true it takes its
    // addDefaultDuration of 3 s. The start stays at 6 s in all three cases.
    for (const Case& k : {Case{false, std::nullopt, 1}, Case{false, false, 1}, Case{true, true, 3}}) {
        auto item = makeItem("n", 6, 1, 2);
        item->addDefaultDuration = platform::CMTimeMakeWithSeconds(3, 600);
        auto answer = k.passed ? view->addEffectAddModel(item, *k.passed) : view->addEffectAddModel(item);
        ASSERT_EQ(answer->state, VantrelAddState::success);
        EXPECT_DOUBLE_EQ(item->startTime.seconds(), 6) << "not the playhead's 8 s";
        EXPECT_DOUBLE_EQ(item->duration.seconds(), k.duration);
        EXPECT_EQ(view->effectModelWithModelID("n"), item);
        // Frees the place and the id for the next case, which adds another "n" at the same time.
        view->deleteEffectWithModel(item);
    }
    // Neither the refused add nor the accepted ones move the playhead to the item.
    EXPECT_TRUE(recorder->seeks.empty());
}

TEST_F(EditingTest, BatchPlacementWithoutAView) {
    auto existing = VantrelView::ModelList{makeItem("x", 2, 1, 0), makeItem("w", 0, 1, 0), makeItem("y", 0, 1, 1)};
    auto names = [](const VantrelView::ModelList& models) {
        std::vector<std::string> ids;
        for (const auto& model : models) ids.push_back(model->modelID);
        return ids;
    };
    const auto clips = clipsOfSeconds({10});
    // With nothing to add, the existing items still come back ordered by track and then by start:
    // w at 0 s before x at 2 s on track 0, then y on track 1.
    EXPECT_EQ(names(VantrelView::addEffectsExistEffectList({}, existing, clips)),
              (std::vector<std::string>{"w", "x", "y"}));

    auto first = makeItem("n1", 0.5, 1, 0);  // overlaps w on 0, y on 1: goes to track 2
    // Stands between two items that fit, to show that a refusal leaves out this one item and does
    // not stop the batch. Its limit of 4.05 s is 0.05 s after its start.
    auto refused = makeItem("n2", 4, 1, 0);
    refused->maxDuration = platform::CMTimeMakeWithSeconds(4.05, 600);
    auto second = makeItem("n3", 1, 1, 2);  // overlaps n1 on track 2: the next track
    auto placed = VantrelView::addEffectsExistEffectList({first, refused, second}, existing, clips);
    EXPECT_EQ(names(placed), (std::vector<std::string>{"w", "x", "y", "n1", "n3"}));
    // The track is written into the models passed in, so the caller's objects change along with
    // the returned list.
    EXPECT_EQ(first->layerIndex, 2);
    EXPECT_EQ(second->layerIndex, 3);
}

TEST_F(EditingTest, NothingToCopyOrSplitAnswersFailWithAFreshModel) {
    showAndSelectC();
    view->deselectCurrentEffect();
    const Tracks before = trackIDs();
    // All three calls run while the list is built, before the first check in the loop; the track
    // comparison after the loop therefore covers them together.
    for (const auto& answer :
         {view->copySelectEffect(), view->copyEffectWithEffectModelID("nope"), view->splitSelectedEffect()}) {
        EXPECT_EQ(answer->state, VantrelAddState::fail);
        ASSERT_TRUE(answer->checkModel);
        // The answer carries a model even on failure, but one that is on no track, so changing it
        // cannot alter an item in the view.
        for (const auto& item : view->getEffectModelList()) EXPECT_NE(answer->checkModel, item);
        EXPECT_FALSE(answer->resultlist);
    }
    EXPECT_EQ(trackIDs(), before);
    EXPECT_EQ(view->deleteSelectedEffect(), nullptr);
}

TEST_F(EditingTest, SplitsWithinTheMinimumOfAnEdgeFail) {
    // 3.05 leaves 0.05 s on the left, 3.1 exactly the minimum, 3.41 leaves 0.09 s on the right and
    // 3.45 leaves 0.05 s. The exact minimum has to fail as well.
    for (double playhead : {3.05, 3.1, 3.41, 3.45}) {  // c is [3, 3.5), its minimum 0.1 s
        showAndSelectC();
        // Puts the playhead on the split time: 3.05 s is x 305, less the inset.
        view->updateWithContentOffsetX(playhead * 100 - collection().contentInset().left, false, true, true);
        markVisibleCells();
        auto answer = view->splitSelectedEffect();
        EXPECT_NE(answer->state, VantrelAddState::success) << playhead;
        EXPECT_EQ(trackIDs()[1], (std::vector<std::string>{"d", "c"})) << playhead;
        EXPECT_DOUBLE_EQ(c->duration.seconds(), 0.5) << playhead;
        EXPECT_TRUE(anyCellMarked()) << "no reload";
        view->removeFromSuperview();
    }
}

TEST_F(EditingTest, DeletesReturnTheTracksObjectAndCleanUpTracks) {
    showAndSelectC();
    // Shares only the id with the b on track 0; its start of 99 s is different. The delete must
    // find the item by id and give back the object from the track, not the one passed in.
    auto other = makeItem("b", 99, 1);
    EXPECT_EQ(view->deleteEffectWithModel(other), b);
    EXPECT_EQ(view->selectedModel(), c) << "another item's delete keeps the selection";
    EXPECT_TRUE(selectionCalls().empty());

    // A miss reloads nothing but drops a trim overlay and leaves the seek suppression set.
    auto overlay = VantrelBaseContainerView::make(platform::CGRect{0, 0, 10, 10});
    collection().addSubview(overlay);
    // Plants the overlay and its path by hand, as if a trim were under way, so the delete has
    // something to drop.
    VantrelViewTestAccess::setAdjustingItemView(*view, overlay);
    VantrelViewTestAccess::setAdjustingIndexPath(*view, IndexPath{0, 0});
    // Brings the seek suppression to false first; otherwise the true checked below could be left
    // from earlier.
    view->updateWithContentOffsetX(10, false, false, false);
    ASSERT_FALSE(VantrelViewTestAccess::ignoreSeekCallback(*view));
    markVisibleCells();
    EXPECT_EQ(view->deleteEffectWithModelID("nope"), nullptr);
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_TRUE(VantrelViewTestAccess::ignoreSeekCallback(*view));
    EXPECT_TRUE(anyCellMarked()) << "no reload";

    struct Case {
        const char* what;
        std::string id;
        Tracks tracks;
    };
    for (const Case& k : {
             // z is on track 3 and track 2 is empty, so removing z leaves two empty tracks at the
             // end and both go. Removing m also empties a track, but z still lies behind it;
             // dropping that track would shift z to another index.
             Case{"the last track's only item: the empty tracks before it go too", "z", {{"a"}, {"m"}}},
             Case{"a middle track's only item: the track stays", "m", {{"a"}, {}, {}, {"z"}}},
         }) {
        makeView();
        show({10}, {makeItem("a", 0, 1, 0), makeItem("m", 0, 1, 1), makeItem("z", 0, 1, 3)});
        view->deleteEffectWithModelID(k.id);
        EXPECT_EQ(trackIDs(), k.tracks) << k.what;
        EXPECT_EQ(collection().numberOfSections(), static_cast<int64_t>(k.tracks.size())) << k.what;
        view->removeFromSuperview();
    }
    makeView();
    show({10}, {makeItem("a", 0, 1, 0)});
    view->deleteEffectWithModelID("a");
    // The cleanup stops at one track, so the collection still has a section when no item is left.
    EXPECT_EQ(trackIDs(), (Tracks{{}})) << "one empty track remains";
}

}  // namespace
}  // namespace vantrel::testing
