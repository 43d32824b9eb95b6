// The view's answers to its layout: snap candidates, placement checks, drops within a track,
// to another and to a new track with the exact snapped times, the start and end of a long
// press, taps, locked taps and double taps, by real touches where the layout passes them on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "../Support/VantrelViewFixture.h"
#include "Platform/Testing/TouchDriver.h"
#include "Platform/UIKit/UIImpactFeedbackGenerator.h"

namespace vantrel::testing {
namespace {

using platform::CGPoint;
using platform::CMTime;
using platform::CMTimeMake;
using platform::IndexPath;

// An item that offers snap times of its own.
class ItemWithOwnSnaps : public VantrelBaseModel {
public:
    // Out of order on purpose: 9 s before 1 s shows that the view passes the times on as given and
    // does not sort them.
    std::optional<std::vector<CMTime>> adsorbTimeList() const override {
        return std::vector<CMTime>{CMTimeMake(9, 1), CMTimeMake(1, 1)};
    }
};

class LayoutAnswersTest : public VantrelViewFixture {
protected:
    // A 10 s video 1000 points wide (1 point = 10 ms).
    void showItems(const std::vector<std::shared_ptr<VantrelBaseModel>>& items) {
        // May be called repeatedly in one test; the log and the impacts are emptied so each round
        // starts with none.
        makeView();
        view->setPerThumbWidth(100);
        show({10}, items);
        recorder->clear();
        platform::UIImpactFeedbackGenerator::clearRecordedImpacts();
    }
    // Frames are in content coordinates and touches in window coordinates, hence the conversion.
    // The point holds only until the next scroll or change of the items.
    CGPoint centreOf(IndexPath path) {
        const auto frame = frameOf(path);
        return windowPoint({frame.midX(), frame.midY()});
    }
};

TEST_F(LayoutAnswersTest, SnapCandidatesInTheirOrder) {
    makeView();
    auto own = platform::make<ItemWithOwnSnaps>();
    own->modelID = "own";
    own->startTime = CMTimeMake(6, 1);
    own->duration = CMTimeMake(1, 1);
    // Clips of 3 s and 4 s end at 3 s and 7 s, which are the two clip candidates expected below.
    view->updateWithVideoClipList(clipsOfSeconds({3, 4}), false);
    view->updateWithEffectModelList({makeItem("m", 0, 1), makeItem("x", 0, 5, 1), makeItem("y", 5, 1, 1), own});
    view->updateWithContentOffsetX(2.0 / 7 * VantrelViewTestAccess::trackWidth(*view) - 195, false, false, false);
    // Read back from the view and not written as 2 s, so rounding in the scroll offset cannot fail
    // the comparison.
    const CMTime playhead = view->currentVideoTime();

    // Tracks in order: track 0 holds m and own, track 1 x and y.
    const std::vector<CMTime> forM{CMTime::zero(),   playhead,         CMTimeMake(3, 1), CMTimeMake(7, 1),
                                   CMTimeMake(6, 1), CMTimeMake(7, 1), CMTime::zero(),   CMTimeMake(5, 1),
                                   CMTimeMake(5, 1), CMTimeMake(6, 1)};
    // The list is zero, the playhead, the clip ends 3 and 7, then start and end of each other
    // item: own 6 and 7, x 0 and 5, y 5 and 6. Repeated times stay in and nothing is sorted. m
    // offers no snaps itself, so the flag makes no difference.
    EXPECT_EQ(VantrelViewTestAccess::candidates(*view, IndexPath{0, 0}, true), forM);
    EXPECT_EQ(VantrelViewTestAccess::candidates(*view, IndexPath{0, 0}, false), forM);
    // The moving item's own snaps come last, only when asked; its edges never.
    const IndexPath ownPath{0, 1};
    ASSERT_EQ(view->collectionViewItemAt(collection(), ownPath), own);
    auto withOwn = VantrelViewTestAccess::candidates(*view, ownPath, true);
    // Four fixed times, two each for m, x and y, and the two the item offers: 4 + 6 + 2 = 12.
    // Without the flag it is 10. Indexes 10 and 11 are therefore the item's own snaps.
    ASSERT_EQ(withOwn.size(), 12u);
    EXPECT_EQ(withOwn[4], CMTime::zero()) << "m's start";
    EXPECT_EQ(withOwn[10], CMTimeMake(9, 1));
    EXPECT_EQ(withOwn[11], CMTimeMake(1, 1));
    EXPECT_EQ(VantrelViewTestAccess::candidates(*view, ownPath, false).size(), 10u);

    // No path, a track that does not exist, an index past the end and a negative track all give an
    // empty list, not even zero and the playhead.
    for (auto path : {std::optional<IndexPath>{}, std::optional<IndexPath>{IndexPath{9, 0}},
                      std::optional<IndexPath>{IndexPath{0, 5}}, std::optional<IndexPath>{IndexPath{-1, 0}}}) {
        EXPECT_TRUE(VantrelViewTestAccess::candidates(*view, path, true).empty());
    }
}

// The layout passes the x of a start snap, of an end snap, or neither, and the view turns this
// into a time. The start is tried first, then the end, then the plain origin.
TEST_F(LayoutAnswersTest, ProposedStartFromSnapsAndPositions) {
    // An 8 s video 1024 points wide (128 points a second, exact in binary). Candidates for
    // m: 0, the playhead (0), the clip ends 2.5 s (x 320) and 8 s, o's edges 41/16 s (x 328)
    // and 3 s (x 384).
    struct Case {
        const char* what;
        double originX;
        std::optional<double> start;
        std::optional<double> end;
        CMTime expected;
    };
    for (const Case& c : {
             // 330 is 2 points from o's start at 328 and 10 from the clip end at 320. In the next
             // case 324 is 4 points from both, and o's start, later in the list, wins. Then 360 is
             // 24 points from the nearest candidate and does not count, so end 386 goes to 384,
             // which is 3 s, less m's 0.5 s gives 2.5 s. With no snap 768 / 128 is 6 s, and 1023.5
             // becomes the full 8 s, not 7.996 s.
             Case{"start snap, the listed time itself", 0, 330, std::nullopt, CMTimeMake(41, 16)},
             Case{"start snap, a tie goes to the later candidate", 0, 324, std::nullopt, CMTimeMake(41, 16)},
             Case{"start snap out of reach falls back to the end snap", 700, 360, 386, CMTimeMake(5, 2)},
             Case{"end snap puts the end on the candidate", 700, std::nullopt, 380, CMTimeMake(5, 2)},
             Case{"nothing in reach: the origin", 768, 360, 360, CMTimeMake(6, 1)},
             Case{"origin within 1 point of the track end", 1023.5, std::nullopt, std::nullopt, CMTimeMake(8, 1)},
         }) {
        auto m = makeItem("m", 6, 0.5);
        auto o = makeItem("o", 0, 0, 1);
        // 41/16 s is 2.5625 s and 7/16 s later is 3 s; set directly so that the timescale of 16
        // can be recognised in the result.
        o->startTime = CMTimeMake(41, 16);
        o->duration = CMTimeMake(7, 16);
        makeView();
        view->setPerThumbWidth(128);
        show({2.5, 5.5}, {m, o});
        // The x values of all cases rest on this width, so another one stops the test here.
        ASSERT_EQ(VantrelViewTestAccess::trackWidth(*view), 1024);
        view->collectionViewDidMoveItemAtIndexPath(collection(), IndexPath{0, 0}, 0, c.originX, c.start, c.end);
        EXPECT_EQ(m->startTime, c.expected) << c.what;
        // A time taken from the candidate list keeps its timescale of 16; one worked out from x
        // could be equal in value with another timescale.
        if (c.expected.timescale == 16) {
            EXPECT_EQ(m->startTime.timescale, 16) << c.what;
        }
        view->removeFromSuperview();
    }
}

TEST_F(LayoutAnswersTest, ZeroTrackWidthPutsEveryDropAtZero) {
    makeView();
    auto m = makeItem("m", 3, 1);
    // No clips are set, so the track has no width and x 250 stands for no time. The drop still
    // goes through and moves m from 3 s to zero.
    view->updateWithEffectModelList({m});
    view->collectionViewDidMoveItemAtIndexPath(collection(), IndexPath{0, 0}, 0, 250, std::nullopt, std::nullopt);
    EXPECT_EQ(m->startTime, CMTime::zero());
}

TEST_F(LayoutAnswersTest, DragCheckAsksTheMoveRule) {
    showItems({makeItem("a", 0, 2), makeItem("b", 4, 2), makeItem("c", 1, 2, 1)});
    struct Case {
        IndexPath path;
        int64_t section;
        double x;
        bool fits;
    };
    // At x 200 the 2 s item a would fill [2, 4) and touch b's start, which is no overlap; at 350
    // it would fill [3.5, 5.5) and overlap b. On track 1, x 100 lands on c [1, 3), while 300
    // begins exactly at c's end. A path without an item answers false.
    for (const Case& c : {Case{{0, 0}, 0, 200, true},    // into the gap between a and b
                          Case{{0, 0}, 0, 350, false},   // overlapping b
                          Case{{0, 0}, 1, 100, false},   // onto c
                          Case{{0, 0}, 1, 300, true},
                          Case{{0, 0}, 0, 0, true},      // its own place counts as free
                          Case{{0, 9}, 0, 200, false}})  // no item there
    {
        EXPECT_EQ(view->collectionViewCheckDraggableViewFromIndexPath(collection(), c.path, c.section, c.x,
                                                                       std::nullopt, std::nullopt),
                  c.fits)
            << c.section << " " << c.x;
    }
}

TEST_F(LayoutAnswersTest, DropsReorderTracksAndReportThePreviousItem) {
    struct Case {
        const char* what;
        IndexPath from;
        std::optional<int64_t> toSection;  // none: a new track
        double x;
        std::vector<std::vector<std::string>> tracks;
        std::string previous;
    };
    // At x 400 a gets the same start as b and is placed after it; the drop itself does not refuse
    // the overlap, that is the job of the drag check. An item that becomes first on its track is
    // reported with the last item of the track before, so b on track 1 follows a. The new track
    // comes behind the four that are shown, and as track 3 is empty, c has no previous item.
    for (const Case& c : {
             Case{"within its track, after an equal start", {0, 0}, 0, 400, {{"b", "a"}, {"c"}, {"d"}}, "b"},
             Case{"to the front of another track", {0, 1}, 1, 0, {{"a"}, {"b", "c"}, {"d"}}, "a"},
             Case{"the last track's only item moves up", {2, 0}, 1, 700, {{"a", "b"}, {"c", "d"}}, "c"},
             Case{"to a new track, the emptied ones staying", {1, 0}, std::nullopt, 300,
                  {{"a", "b"}, {}, {"d"}, {}, {"c"}}, "nil"},
         }) {
        // a [0, 1) and b [4, 5) on track 0, c [1, 2) on track 1, d [8, 9) on track 2.
        showItems({makeItem("a", 0, 1), makeItem("b", 4, 1), makeItem("c", 1, 1, 1), makeItem("d", 8, 1, 2)});
        // Taken before the drop, as the path may name another item or none afterwards.
        auto moving = view->collectionViewItemAt(collection(), c.from);
        ASSERT_TRUE(moving);
        if (c.toSection) {
            view->collectionViewDidMoveItemAtIndexPath(collection(), c.from, *c.toSection, c.x, std::nullopt,
                                                       std::nullopt);
        } else {
            view->collectionViewDidMoveItemAtIndexPath(collection(), c.from, c.x, std::nullopt, std::nullopt);
        }
        const auto tracks = trackIDs();
        // Empty tracks at the end go; those before a used one stay.
        EXPECT_EQ(tracks, c.tracks) << c.what;
        ASSERT_EQ(recorder->moved.size(), 1u) << c.what;
        EXPECT_EQ(recorder->moved[0], moving);
        EXPECT_EQ(recorder->previous[0] ? recorder->previous[0]->modelID : "nil", c.previous) << c.what;
        const auto dragging = VantrelViewTestAccess::draggingIndexPath(*view);
        ASSERT_TRUE(dragging);
        // The dragged path has to follow the item to its new place, since the end of the press
        // uses it to name the item.
        EXPECT_EQ(view->collectionViewItemAt(collection(), *dragging), moving) << c.what;
        EXPECT_EQ(moving->layerIndex, dragging->section);
        EXPECT_EQ(collection().numberOfSections(), static_cast<int64_t>(c.tracks.size())) << "reloaded";
        view->removeFromSuperview();
    }
}

TEST_F(LayoutAnswersTest, DropsOutsideTheTracksChangeNothing) {
    auto a = makeItem("a", 0, 1);
    showItems({a});
    // Even one item is shown with four tracks, so 4 is the first index past the end.
    for (int64_t section : {-1, 4, 99}) {
        view->collectionViewDidMoveItemAtIndexPath(collection(), IndexPath{0, 0}, section, 300, std::nullopt,
                                                   std::nullopt);
    }
    // Here the target is fine, but the source path names no item: first an empty track, then an
    // index past the end in the form for a new track.
    view->collectionViewDidMoveItemAtIndexPath(collection(), IndexPath{3, 0}, 0, 300, std::nullopt, std::nullopt);
    view->collectionViewDidMoveItemAtIndexPath(collection(), IndexPath{0, 1}, 300.0, std::nullopt, std::nullopt);
    EXPECT_EQ(a->startTime, CMTime::zero());
    // The host is told nothing about a drop that did not happen.
    EXPECT_TRUE(recorder->log.empty());
    EXPECT_EQ(VantrelViewTestAccess::sections(*view).size(), 4u);
}

TEST_F(LayoutAnswersTest, LongPressStartsInOrderAndEndsNamingTheDraggedItem) {
    showItems({makeItem("a", 0, 1), makeItem("b", 2, 1), makeItem("c", 4, 1)});
    platform::TouchDriver finger(window);
    finger.down(centreOf({0, 0}));
    finger.advance(0.6);
    EXPECT_TRUE(view->isDragging());
    // The selection is cleared, through both callbacks, before the press is reported, so the host
    // has no selected item by the time a drag starts.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"didDeselect(nil)", "didDeselect(nil, drag)",
                                                       "didStartLongPress(a)"}));
    const auto impacts = platform::UIImpactFeedbackGenerator::recordedImpacts();
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_EQ(impacts[0].style, platform::UIImpactFeedbackStyle::light);
    EXPECT_EQ(VantrelViewTestAccess::draggingIndexPath(*view), (IndexPath{0, 0}));
    // A press with no scroll running suppresses the seek callback;
    // PressAndDropDuringAnAnimatedScrollLeaveTheFlags shows the other case.
    EXPECT_TRUE(VantrelViewTestAccess::ignoreSeekCallback(*view));

    finger.up();
    finger.advance(0.5);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(recorder->log.back(), "didEndLongPress(a)");
    EXPECT_FALSE(VantrelViewTestAccess::draggingIndexPath(*view));
    EXPECT_TRUE(recorder->seeks.empty()) << "no animated scroll ran";
    EXPECT_TRUE(VantrelViewTestAccess::background(*view)->isHidden());
}

// During a drag the candidates are kept between moves: every change the host makes through
// the view shows in the next list, and the playhead is always the current one.
TEST_F(LayoutAnswersTest, CandidatesKeptDuringADragFollowEveryChange) {
    // Each edit has to change the list for a at (0, 0). The last one touches no item or clip and
    // moves only the playhead, so it fails if the playhead is kept along with the rest.
    const std::vector<std::pair<std::string, std::function<void(VantrelView&)>>> edits{
        {"delete", [](VantrelView& v) { v.deleteEffectWithModelID("c"); }},
        {"replace in place", [](VantrelView& v) { v.updateCellWithModel(makeItem("b", 3, 1)); }},
        {"re-add", [](VantrelView& v) { v.updateEffectWithModel(makeItem("b", 3, 1), true); }},
        {"add", [](VantrelView& v) { v.addEffectAddModel(makeItem("e", 7, 1)); }},
        {"new items",
         [](VantrelView& v) { v.updateWithEffectModelList({v.getEffectModelList()[0], makeItem("d", 6, 1)}); }},
        {"new clips", [](VantrelView& v) { v.updateWithVideoClipList(clipsOfSeconds({4, 6}), false); }},
        {"scroll", [](VantrelView& v) { v.updateWithContentOffsetX(300, false, true, true); }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        showItems({makeItem("a", 0, 1), makeItem("b", 2, 1), makeItem("c", 4, 1)});
        view->collectionViewStartLongPressItemAt(collection(), {0, 0});
        ASSERT_TRUE(view->isDragging());
        // This call is needed for more than the comparison: it fills the kept list. Without it the
        // list after the edit would be the first one built, and an outdated one could not show up.
        const auto before = VantrelViewTestAccess::candidates(*view, IndexPath{0, 0}, false);
        edit(*view);
        const auto during = VantrelViewTestAccess::candidates(*view, IndexPath{0, 0}, false);
        EXPECT_NE(during, before);
        ASSERT_GE(during.size(), 2u);
        // The playhead is second, right after zero.
        EXPECT_EQ(during[1], view->currentVideoTime());
        // Ending the press ends the keeping, so the next list is built from the tracks and has to
        // equal the one seen during the drag.
        view->collectionViewEndLongPress(collection());
        EXPECT_EQ(VantrelViewTestAccess::candidates(*view, IndexPath{0, 0}, false), during)
            << "the list built afresh after the drag";
    }
}

TEST_F(LayoutAnswersTest, EndOfPressNamesTheItemThatWasMovedAway) {
    showItems({makeItem("a", 0, 1), makeItem("b", 2, 1), makeItem("c", 4, 1)});
    view->collectionViewStartLongPressItemAt(collection(), {0, 0});
    // a leaves (0, 0) and b moves into that place. Naming the item by the path where the press
    // began would report b at the end; c is the previous item, being the last on track 0.
    view->collectionViewDidMoveItemAtIndexPath(collection(), {0, 0}, 1, 600, std::nullopt, std::nullopt);
    view->collectionViewEndLongPress(collection());
    EXPECT_EQ(recorder->entries("did"),
              (std::vector<std::string>{"didDeselect(nil)", "didDeselect(nil, drag)", "didStartLongPress(a)",
                                        "didMove(a, c)", "didEndLongPress(a)"}));
}

TEST_F(LayoutAnswersTest, PressAndDropDuringAnAnimatedScrollLeaveTheFlags) {
    showItems({makeItem("a", 0, 1), makeItem("b", 2, 1)});
    // The animated scroll is still running during the press and the drop, as no clock time passes
    // before them.
    view->updateWithContentOffsetX(100, true, false, false);
    ASSERT_TRUE(view->isScrolling());
    view->collectionViewStartLongPressItemAt(collection(), {0, 0});
    view->collectionViewDidMoveItemAtIndexPath(collection(), {0, 0}, 1, 600, std::nullopt, std::nullopt);
    // Both flags stay as the scroll left them, although a press sets the first one when nothing is
    // scrolling.
    EXPECT_FALSE(VantrelViewTestAccess::ignoreSeekCallback(*view));
    EXPECT_FALSE(VantrelViewTestAccess::ignoreSynLinkageScrollView(*view));
    // Drops the entries of the press and the drop, so the one seek counted below belongs to the
    // end of the press.
    recorder->clear();
    view->collectionViewEndLongPress(collection());
    EXPECT_EQ(recorder->seeks.size(), 1u) << "the end of a press seeks while an animation runs";
}

TEST_F(LayoutAnswersTest, TapsSelectDeselectAndReport) {
    // All within the first screen (offset 0): a at x 0-100, b 150-250, l 260-300, p 320-380.
    auto locked = makeItem("l", 2.6, 0.4);
    locked->isLocked = true;
    auto plain = makeItem("p", 3.2, 0.6);
    plain->isHighlightable = false;
    showItems({makeItem("a", 0, 1), makeItem("b", 1.5, 1), locked, plain});
    platform::TouchDriver finger(window);
    auto tap = [&](CGPoint point) {
        recorder->clear();
        // The log is returned after a second on the clock, so the tap has been dealt with and the
        // next one is not taken as its second half.
        finger.tap(point);
        finger.advance(1);
        return recorder->log;
    };
    using Log = std::vector<std::string>;
    const CGPoint a = centreOf({0, 0});
    CGPoint b = centreOf({0, 1});
    // x 130 is in the gap between a, which ends at 100, and b, which begins at 150; the tap there
    // reports 1.3 s.
    const CGPoint empty = windowPoint({130, frameOf({0, 0}).midY()});

    // Nothing is selected yet, but a tap on the background reports a deselection all the same.
    EXPECT_EQ(tap(empty), (Log{"didTapAtTime(1.3 s)", "didDeselect(nil)", "didDeselect(nil, tap(background))"}));
    EXPECT_EQ(tap(a), (Log{"didTapAtTime(0.5 s)", "didSelect(a)", "didSelect(a, tap(effect(a)))"}));
    EXPECT_EQ(view->selectedModel()->modelID, "a");
    // With a still selected, tapping b changes the selection directly, without a deselect in
    // between, and is reported as a tap on the background. A second tap on the selected b clears
    // the selection.
    EXPECT_EQ(tap(b), (Log{"didTapAtTime(2 s)", "didSelect(b)", "didSelect(b, tap(background))"}));
    EXPECT_EQ(tap(b), (Log{"didTapAtTime(2 s)", "didDeselect(nil)", "didDeselect(nil, tap(effect(nil)))"}));
    EXPECT_FALSE(view->selectedModel());
    // A locked item reports neither a time nor a selection.
    EXPECT_EQ(tap(centreOf({0, 2})), (Log{"didTapLocked(l, tap(effect(l)))"}));
    EXPECT_FALSE(view->selectedModel());

    tap(a);
    // The host hears that p was selected, but the view's own selection stays on a: the callback
    // and selectedModel differ for such an item.
    EXPECT_EQ(tap(centreOf({0, 3})), (Log{"didTapAtTime(3.5 s)", "didSelect(p)", "didSelect(p, tap(background))"}));
    EXPECT_EQ(view->selectedModel()->modelID, "a") << "an item that cannot be highlighted leaves the selection";
    EXPECT_EQ(tap(empty), (Log{"didTapAtTime(1.3 s)", "didDeselect(nil)", "didDeselect(nil, tap(background))"}));
    EXPECT_FALSE(view->selectedModel());

    // An item that is not clickable, reaching the item answer, only reports a locked tap.
    b = centreOf({0, 1});
    view->collectionViewItemAt(collection(), {0, 1})->isClickable = false;
    recorder->clear();
    // Calls the answer directly and not by touch. Unlike the taps above, no time is reported.
    view->collectionViewDidTapItemAt(collection(), IndexPath{0, 1});
    EXPECT_EQ(recorder->log, (Log{"didTapLocked(b, tap(effect(b)))"}));
    EXPECT_FALSE(view->selectedModel());
}

TEST_F(LayoutAnswersTest, DoubleTapsReportItemsOnly) {
    auto locked = makeItem("l", 6, 1);
    locked->isLocked = true;
    showItems({makeItem("a", 0, 2), locked});
    // x 150 is 1.5 s and x 650 is 6.5 s. The locked item reports its double tap like the other
    // one; the two calls without an item, no path and a missing track, add nothing.
    view->collectionViewDoubleClick(collection(), IndexPath{0, 0}, {150, 10});
    view->collectionViewDoubleClick(collection(), IndexPath{0, 1}, {650, 10});
    view->collectionViewDoubleClick(collection(), std::nullopt, {300, 10});
    view->collectionViewDoubleClick(collection(), IndexPath{5, 0}, {300, 10});
    // Reported for l, which is locked, but not for a in the next call: the view checks the lock
    // itself and does not rely on the layout.
    view->collectionViewDidTapLockItemAt(collection(), IndexPath{0, 1});
    view->collectionViewDidTapLockItemAt(collection(), IndexPath{0, 0});
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"didDoubleTap(a, 1.5 s)", "didDoubleTap(l, 6.5 s)",
                                                       "didTapLocked(l, tap(effect(l)))"}));
    EXPECT_FALSE(view->selectedModel());
}

}  // namespace
}  // namespace vantrel::testing

namespace vantrel::testing {
namespace {

// Runs the whole chain by touch, from the press through the layout's own target search to the
// drop; the tests above call the drop directly.
TEST_F(LayoutAnswersTest, RealDragDropsOnAnotherTrack) {
    auto a = makeItem("a", 0, 1);
    showItems({a, makeItem("b", 3, 0.5, 1)});
    const auto& rows = VantrelViewTestAccess::layout(*view)->sectionFrameDictionary;
    ASSERT_TRUE(rows.count(1));
    const auto from = centreOf({0, 0});
    // 150 points to the right is 1.5 s, so a would fill [1.5, 2.5) on track 1, clear of b at [3,
    // 3.5).
    const auto to = windowPoint({frameOf({0, 0}).midX() + 150, rows.at(1).midY()});
    platform::TouchDriver finger(window);
    finger.down(from);
    finger.advance(0.6);
    // Ten even moves, 15 points sideways each and 0.05 s apart, give the layout positions along
    // the way and not one jump.
    for (int step = 1; step <= 10; ++step) {
        finger.advance(0.05);
        finger.move({from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10});
    }
    finger.advance(0.6);
    finger.up();
    finger.advance(1);
    // The move reports no previous item: a is first on track 1, and track 0, which it left, is now
    // empty.
    EXPECT_EQ(recorder->entries("did"),
              (std::vector<std::string>{"didDeselect(nil)", "didDeselect(nil, drag)", "didStartLongPress(a)",
                                        "didMove(a, nil)", "didEndLongPress(a)"}));
    EXPECT_EQ(a->layerIndex, 1);
    EXPECT_EQ(view->collectionViewItemAt(collection(), {1, 0}), a);
    // 0.1 s is 10 points of leeway, as the place comes from real touches and not from an exact x.
    EXPECT_NEAR(a->startTime.seconds(), 1.5, 0.1);
    EXPECT_TRUE(recorder->seeks.empty());
}

}  // namespace
}  // namespace vantrel::testing
