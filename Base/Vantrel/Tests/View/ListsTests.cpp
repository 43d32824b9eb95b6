// The view's clips and tracks: the track width and the layout's settings from the clips and
// the scale, tracks padded to four, item lists with and without a reload, clip updates that
// move items or not, keep the offset in points and deselect, and the cells: highlight, the
// hidden states, and the placeholder for a path with no item.
#include <gtest/gtest.h>

#include "../Support/VantrelViewFixture.h"

namespace vantrel::testing {
namespace {

using platform::CMTime;
using platform::CMTimeMake;
using platform::IndexPath;

using ListsTest = VantrelViewFixture;

// Just the id and the end time are set. Tests build fresh clip objects for each list, so clips of
// two lists can be matched by clipID but not by object identity.
std::shared_ptr<VantrelVideoClip> clipNamed(const std::string& id, double seconds) {
    auto clip = VantrelVideoClip::make();
    clip->clipID = id;
    clip->endClipTime = platform::CMTimeMakeWithSeconds(seconds, 600);
    return clip;
}

TEST_F(ListsTest, TrackWidthAndLayoutSettingsFromClipsAndScale) {
    struct Case {
        std::vector<double> clips;
        double perThumbWidth;
        CMTime perThumbDuration;
        double seconds;
        double trackWidth;
        double maxAutoScrollDistance;
    };
    // The width is the seconds times the points per second, rounded to whole points: 5.5 * 48 =
    // 264, and 0.5 * 49 = 24.5 gives 25. The auto-scroll limit is 0.3 of the rounded width per
    // second, not of the scale that was set: 25 / 0.5 = 50 gives 15, where 49 would give 14.7. No
    // clips, or a thumb duration of zero, must give 0 and not the infinity or NaN of a division.
    for (const Case& c : {
             Case{{2, 3.5}, 48, CMTimeMake(1, 1), 5.5, 264, 14.4},
             Case{{0.5}, 49, CMTimeMake(1, 1), 0.5, 25, 15},  // 24.5 rounds away from zero
             Case{{}, 48, CMTimeMake(1, 1), 0, 0, 0},
             Case{{4}, 48, CMTime::zero(), 4, 0, 0},            // no finite width
         }) {
        makeView();
        // The scale goes in before the clips, because the clip update is what turns it into a
        // width.
        view->setPerThumbWidth(c.perThumbWidth);
        view->setPerThumbDuration(c.perThumbDuration);
        view->defaultEffectHeight = 40;
        view->updateWithVideoClipList(clipsOfSeconds(c.clips), false);
        EXPECT_DOUBLE_EQ(VantrelViewTestAccess::videoDuration(*view).seconds(), c.seconds);
        EXPECT_EQ(VantrelViewTestAccess::trackWidth(*view), c.trackWidth) << c.perThumbWidth;
        const auto& layout = VantrelViewTestAccess::layout(*view);
        EXPECT_EQ(layout->trackWidth, c.trackWidth);
        EXPECT_NEAR(layout->maxAutoScrollDistance, c.maxAutoScrollDistance, 1e-9);
        EXPECT_EQ(layout->defaultEffectHeight, 40);
        view->removeFromSuperview();
    }
}

// The default scale is 48 points a second, so 10 s are 480 points wide. The new scale of 100 shows
// up as 1000 points once clips are set again, even though the clips have the same length.
TEST_F(ListsTest, ScaleSettingAloneChangesNothingUntilTheNextClipUpdate) {
    makeView();
    show({10}, {});
    view->setPerThumbWidth(100);
    EXPECT_EQ(VantrelViewTestAccess::trackWidth(*view), 480);
    view->updateWithVideoClipList(clipsOfSeconds({10}), false);
    EXPECT_EQ(VantrelViewTestAccess::trackWidth(*view), 1000);
}

TEST_F(ListsTest, ItemListsArePaddedToFourTracks) {
    struct Case {
        std::vector<std::shared_ptr<VantrelBaseModel>> items;
        size_t tracks;
    };
    // The last argument of makeItem is the track index. Index 6 needs sections 0 to 6, which makes
    // 7, while index 1 needs two sections and is padded to 4.
    for (const Case& c : {Case{{}, 4}, Case{{makeItem("a", 0, 1, 1)}, 4}, Case{{makeItem("b", 0, 1, 6)}, 7}}) {
        makeView();
        show({10}, c.items);
        EXPECT_EQ(VantrelViewTestAccess::sections(*view).size(), c.tracks);
        EXPECT_EQ(collection().numberOfSections(), static_cast<int64_t>(c.tracks));
        view->removeFromSuperview();
    }
}

TEST_F(ListsTest, ItemListWithoutReloadLeavesTheCollectionViewAndAPlaceholderStandsIn) {
    makeView();
    show({10}, {makeItem("a", 0, 1), makeItem("b", 9, 1)});
    ASSERT_TRUE(collection().cellForItemAt({0, 0}));
    ASSERT_FALSE(collection().cellForItemAt({0, 1})) << "b starts off screen";

    // From here the view's sections and the collection view's counts disagree on purpose: the
    // model holds no items, the collection view still believes in two.
    view->updateWithEffectModelList({}, false);
    EXPECT_EQ(VantrelViewTestAccess::sections(*view)[0]->itemCount(), 0);
    EXPECT_EQ(collection().numberOfItemsInSection(0), 2) << "the old counts stay until a reload";

    // At 48 points a second b starts at 9 * 48 = 432. The offset of 480 - 200 = 280 brings that on
    // screen, so the collection view asks for a cell whose item is gone. The data source still has
    // to return a cell, and must not index into the empty section.
    view->updateWithContentOffsetX(VantrelViewTestAccess::trackWidth(*view) - 200, false, false, false);
    runUntilIdle();
    auto placeholder = std::dynamic_pointer_cast<VantrelViewEffectCell>(collection().cellForItemAt({0, 1}));
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->isHidden());
}

TEST_F(ListsTest, ClipUpdateMovesItemsWithTheirClipsOnlyWhenAsked) {
    makeView();
    auto a = makeItem("a", 1, 0.5);
    // The first clip list keeps the items' times even when asked to move them.
    view->updateWithEffectModelList({a});
    // There is no earlier clip list to measure a's place against, so a stays at 1 s, inside clip A
    // [0, 2).
    view->updateWithVideoClipList({clipNamed("A", 2), clipNamed("B", 3)}, true);
    EXPECT_EQ(a->startTime, CMTimeMake(1, 1));

    view->updateWithVideoClipList({clipNamed("B", 3), clipNamed("A", 2)}, false);
    EXPECT_EQ(a->startTime, CMTimeMake(1, 1));

    // Restores the order A, B without moving a, because a move is measured from the list in force
    // just before it. In that list a lies 1 s into A; with B first, A starts at 3 s and a lands at
    // 3 + 1 = 4 s.
    view->updateWithVideoClipList({clipNamed("A", 2), clipNamed("B", 3)}, false);
    view->updateWithVideoClipList({clipNamed("B", 3), clipNamed("A", 2)}, true);
    EXPECT_EQ(a->startTime, CMTimeMake(4, 1)) << "1 s into clip A, which now starts at 3 s";
    // The move changes the start time on the caller's own item object and does not replace it with
    // a copy.
    EXPECT_EQ(view->collectionViewItemAt(collection(), {0, 0}), a);
}

TEST_F(ListsTest, ClipUpdateKeepsTheOffsetInPointsAndDeselects) {
    makeView();
    show({10}, {makeItem("a", 0, 2)});
    view->updateWithContentOffsetX(100, false, false, false);
    VantrelViewTestAccess::select(*view, IndexPath{0, 0}, false, EffectInteractionType::invoke());
    recorder->clear();

    view->updateWithVideoClipList(clipsOfSeconds({20}), false);
    EXPECT_EQ(view->contentOffset().x, 100);
    EXPECT_FALSE(view->selectedModel());
    // One deselection is reported twice, first without and then with the interaction type, and
    // this order is part of what is checked.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"didDeselect(nil)", "didDeselect(nil, invoke)"}));

    recorder->clear();
    view->updateWithVideoClipList(clipsOfSeconds({20}), false);
    EXPECT_TRUE(recorder->log.empty()) << "nothing selected, nothing reported";
}

// The quiet flags keep a reload's own offset changes from being reported. During an animated
// scroll they must stay down, or that scroll's seeks would be lost.
TEST_F(ListsTest, ReloadsSetTheQuietFlagsOnlyWhenNoAnimationRuns) {
    makeView();
    show({10}, {});
    EXPECT_TRUE(VantrelViewTestAccess::ignoreSeekCallback(*view));
    EXPECT_TRUE(VantrelViewTestAccess::ignoreSynLinkageScrollView(*view));

    view->updateWithContentOffsetX(200, true, false, false);
    ASSERT_TRUE(view->isScrolling());
    view->updateWithEffectModelList({makeItem("a", 0, 1)});
    EXPECT_FALSE(VantrelViewTestAccess::ignoreSeekCallback(*view));
    EXPECT_FALSE(VantrelViewTestAccess::ignoreSynLinkageScrollView(*view));
}

TEST_F(ListsTest, ShrinkingContentMovedBackSendsNoSeek) {
    platform::UIScrollView::setMovesOffsetBackWhenContentShrinks(true);
    makeView();
    show({10}, {});
    // A request past the end is limited to it, so the playhead stands at the end of the 480 point
    // track. Two seconds are just 96 points wide, which leaves this offset beyond the new content
    // and forces the scroll view to move it back.
    view->updateWithContentOffsetX(VantrelViewTestAccess::trackWidth(*view), false, false, false);
    recorder->clear();
    view->updateWithVideoClipList(clipsOfSeconds({2}), false);
    runUntilIdle();
    EXPECT_TRUE(recorder->seeks.empty());
    EXPECT_TRUE(recorder->entries("changeContentOffset").empty());
}

TEST_F(ListsTest, CellsTakeTheHighlightAndHideWhileDraggedTrimmedOrPinched) {
    makeView();
    show({10}, {makeItem("a", 0, 1), makeItem("b", 2, 1)});
    VantrelViewTestAccess::select(*view, IndexPath{0, 1}, false, EffectInteractionType::invoke());
    auto cellAt = [&](IndexPath path) {
        return std::dynamic_pointer_cast<VantrelViewEffectCell>(collection().cellForItemAt(path));
    };
    // Scrolled out of view and back, the selected cell is highlighted again, and only it.
    view->updateWithContentOffsetX(2000, false, false, false);
    // The collection view hands out cells for what is on screen, so the layout has to run before a
    // cell is looked up.
    runUntilIdle();
    view->updateWithContentOffsetX(-195, false, false, false);
    runUntilIdle();
    ASSERT_TRUE(cellAt({0, 0}) && cellAt({0, 1}));
    EXPECT_FALSE(cellAt({0, 0})->isShowHighlightView);
    EXPECT_TRUE(cellAt({0, 1})->isShowHighlightView);
    EXPECT_TRUE(cellAt({0, 1})->containerView->isShowHighlightView);

    struct Case {
        const char* what;
        std::function<void()> set;
        std::vector<bool> hidden;
    };
    // A trim hides the cell at its own index path, a pinch hides them all. The last case proves
    // that a reload also shows cells again that the cases before it had hidden.
    for (const Case& c : {
             Case{"trim", [&] { VantrelViewTestAccess::setAdjustingIndexPath(*view, IndexPath{0, 0}); }, {true, false}},
             Case{"pinch", [&] { VantrelViewTestAccess::setUpdatingPerThumbDuration(*view, true); }, {true, true}},
             Case{"none", [&] {}, {false, false}},
         }) {
        // Both states are cleared first, so that a case doesn't inherit the one before it.
        VantrelViewTestAccess::setAdjustingIndexPath(*view, std::nullopt);
        VantrelViewTestAccess::setUpdatingPerThumbDuration(*view, false);
        c.set();
        // The hidden state is read after a reload, which configures the cells anew from the states
        // just set.
        view->updateWithEffectModelList({makeItem("a", 0, 1), makeItem("b", 2, 1)});
        EXPECT_EQ(cellAt({0, 0})->isHidden(), c.hidden[0]) << c.what;
        EXPECT_EQ(cellAt({0, 1})->isHidden(), c.hidden[1]) << c.what;
    }
}

}  // namespace
}  // namespace vantrel::testing
