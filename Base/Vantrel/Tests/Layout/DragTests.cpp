// The timeline layout's long-press drag: lifting the floating copy, following the finger,
// edge zones and auto-scroll, snapping with haptics, placement checks, targets and drops,
// and what every end leaves behind. Touches and the clock are synthetic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "Platform/Testing/TouchDriver.h"
#include "Platform/UIKit/InteractiveMovementRecord.h"
#include "Platform/UIKit/TouchRouting.h"
#include "Platform/UIKit/UIImpactFeedbackGenerator.h"

namespace vantrel::testing {
namespace {

using platform::CGFloat;
using platform::CGPoint;
using platform::CGRect;
using platform::IndexPath;
using platform::InteractiveMovementRecord;
using platform::UIImpactFeedbackGenerator;
using Strings = std::vector<std::string>;

constexpr double kTick = 1.0 / 60;

// The content's x 0 sits under the window's x 195 (the left inset) until something scrolls.
// The usual item spans 0.5 s to 2.5 s: x 24 to 120, y 0 to 29; pressed at (50, 10) its
// copy's centre is 22 points right of the finger.
class LayoutDragTest : public LayoutTest {
protected:
    const CGPoint kPress{50, 10};

    void liftUsualItem() {
        show({{{0.5, 2}}});
        pressAndHold(kPress);
    }
    // The finger to a window x, keeping the content y.
    void moveToWindowX(CGFloat x, CGFloat contentY = 10) {
        touches.move(CGPoint{x, contentY - collectionView->contentOffset().y});
    }
    CGRect copyFrame() const { return layout->draggingView ? layout->draggingView->frame() : CGRect{-1, -1, -1, -1}; }
    size_t impacts() const { return UIImpactFeedbackGenerator::recordedImpacts().size(); }

    // Nothing of the drag is left, and the copy has left the collection view.
    void expectDragCleared(const std::shared_ptr<VantrelBaseContainerView>& copy) {
        EXPECT_FALSE(layout->selectedIndexPath);
        EXPECT_EQ(layout->draggingView, nullptr);
        if (copy) {
            EXPECT_EQ(copy->superview(), nullptr);
        }
        EXPECT_EQ(layout->draggingTouchToCenterTransform, platform::CGAffineTransform::identity());
        EXPECT_EQ(layout->draggingLayoutAttributes, nullptr);
        EXPECT_FALSE(layout->onNewTrackState);
        EXPECT_EQ(layout->scrollTimer, nullptr);
        EXPECT_EQ(layout->draggingViewRectAtStart, platform::CGRectZero);
        EXPECT_EQ(editor->callsNamed("end").size(), 1u);
    }
};

TEST_F(LayoutDragTest, BeginLiftsACopyOverTheHiddenCellAndGrowsTheSlot) {
    show({{{0.5, 2}}});
    editor->logReads = true;
    pressAndHold(kPress);

    EXPECT_EQ(editor->calls, (Strings{"itemAt 0-0", "start 0-0", "capture 0-0", "candidates 0-0 false",
                                      "candidates 0-0 false"}));
    auto entries = InteractiveMovementRecord::entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].call, InteractiveMovementRecord::Call::begin);
    EXPECT_EQ(entries[0].indexPath, (IndexPath{0, 0}));
    EXPECT_EQ(entries[0].collectionView, collectionView.get());

    auto copy = layout->draggingView;
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->superview(), collectionView);
    // Centred on the cell, 1 point up.
    EXPECT_EQ(copy->frame(), (CGRect{24, -1, 96, 29}));
    EXPECT_EQ(layout->draggingViewRectAtStart, copy->frame());
    EXPECT_EQ(copy->dragState, VantrelDrageState::dragging);
    EXPECT_EQ(layout->selectedIndexPath, (IndexPath{0, 0}));
    ASSERT_TRUE(layout->draggingLayoutAttributes);
    EXPECT_EQ(layout->draggingLayoutAttributes->frame, (CGRect{24, 0, 96, 29}));
    EXPECT_EQ(layout->draggingTouchToCenterTransform, platform::CGAffineTransform::makeTranslation(22, 4.5));
    ASSERT_TRUE(collectionView->cellForItemAt({0, 0}));
    EXPECT_TRUE(collectionView->cellForItemAt({0, 0})->isHidden());
    EXPECT_EQ(layout->leftAutoScrollHorizontalEdgeWidth, 48);
    EXPECT_EQ(layout->rightAutoScrollHorizontalEdgeWidth, 48);
    EXPECT_EQ(impacts(), 0u);

    // The slot takes the copy's height plus the gap, and keeps it through a scroll, until a pass.
    EXPECT_EQ(layout->sectionFrameDictionary[1], (CGRect{0, 29, 610, 33}));
    collectionView->setContentOffset(CGPoint{-185, 0});
    layOut();
    EXPECT_EQ(layout->sectionFrameDictionary[1], (CGRect{0, 29, 610, 33}));
    collectionView->reloadData();
    layOut();
    EXPECT_EQ(layout->sectionFrameDictionary[1], (CGRect{0, 29, 610, 30}));
}

TEST_F(LayoutDragTest, TheLiftGrowsTheCopyByTheDraggingScale) {
    layout->scaleOnDragging = 1.5;
    liftUsualItem();
    EXPECT_EQ(copyFrame(), (CGRect{24 - 48, -1 - 14.5, 96 + 96, 29 + 29}));
    // The rectangle at the start is the grown one; the placement uses the normal size.
    EXPECT_EQ(layout->draggingViewRectAtStart, copyFrame());
}

TEST_F(LayoutDragTest, RefusedPresses) {
    struct Case {
        std::string name;
        bool locked;
        bool draggable;
        bool missingModel;
        Strings callsAfterRelease;
        Strings lines;
    };
    const std::vector<Case> cases = {
        {"locked", true, true, false, {}, {"[Move] endDragging fail"}},
        {"not draggable", false, false, false, {}, {"[Move] endDragging fail"}},
        // Without a model from the delegate the checks are skipped.
        {"no model", true, false, true, {"start 0-0", "capture 0-0", "end 0-0"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show({{{0.5, 2}}});
        auto item = editor->tracks[0]->itemSafe(0);
        item->isLocked = c.locked;
        item->isDraggable = c.draggable;
        editor->missingModels = c.missingModel;
        editor->clearLog();
        clearCapturedLines();
        pressAndHold(kPress);
        EXPECT_EQ(layout->draggingView != nullptr, c.missingModel);
        touches.up();
        EXPECT_EQ(editor->calls, c.callsAfterRelease);
        EXPECT_EQ(capturedLines(), c.lines);
        EXPECT_FALSE(layout->selectedIndexPath);
    }
}

TEST_F(LayoutDragTest, PressWithoutACopyStillEndsOnce) {
    // Released or cancelled: the view hears the end it expects after the start.
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "released");
        show({{{0.5, 2}}});
        editor->givesCopy = false;
        editor->clearLog();
        clearCapturedLines();
        pressAndHold(kPress);
        EXPECT_EQ(editor->calls, (Strings{"start 0-0", "capture 0-0"}));
        EXPECT_EQ(layout->selectedIndexPath, (IndexPath{0, 0}));
        moveTo({90, 10});
        cancelled ? touches.cancel() : touches.up();
        EXPECT_EQ(editor->calls, (Strings{"start 0-0", "capture 0-0", "end 0-0"}));
        EXPECT_EQ(capturedLines(), (Strings{"[Move] draggingView is nil"}));
        expectDragCleared(nullptr);
        EXPECT_FALSE(collectionView->cellForItemAt({0, 0})->isHidden());
    }
}

TEST_F(LayoutDragTest, MiddleStepMovesTheCopyChecksAndDrops) {
    show({{{0.5, 2}}, {{5, 1}}});
    pressAndHold(kPress);
    // One second right, into the second track.
    moveTo({98, 40});
    auto copy = layout->draggingView;
    // Bottom-aligned in row 1 (29 to 62), 1 point up.
    EXPECT_EQ(copyFrame(), (CGRect{72, 32, 96, 29}));
    EXPECT_EQ(editor->calls, (Strings{"start 0-0", "capture 0-0", "check 0-0 to 1 x 72.0 start - end -"}));
    EXPECT_EQ(copy->dragState, VantrelDrageState::dragging);
    auto entries = InteractiveMovementRecord::entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].call, InteractiveMovementRecord::Call::update);
    EXPECT_EQ(entries[1].position, (CGPoint{98, 40}));

    touches.up();
    // The view re-points its dragged item at the drop; the end reports it there.
    EXPECT_EQ(editor->calls, (Strings{"start 0-0", "capture 0-0", "check 0-0 to 1 x 72.0 start - end -",
                                      "move 0-0 to 1 x 72.0 start - end -", "end 1-0"}));
    EXPECT_EQ(InteractiveMovementRecord::entries().back().call, InteractiveMovementRecord::Call::end);
    expectDragCleared(copy);
    EXPECT_EQ(editor->tracks[1]->itemCount(), 2);
    EXPECT_FALSE(collectionView->cellForItemAt({1, 0})->isHidden());
    EXPECT_TRUE(capturedLines().empty());
}

TEST_F(LayoutDragTest, TakenPlaceTintsTheCopyAndDropsNothing) {
    liftUsualItem();
    editor->placeable = false;
    moveTo({98, 10});
    auto copy = layout->draggingView;
    EXPECT_EQ(copy->dragState, VantrelDrageState::invalid);
    EXPECT_FALSE(layout->draggingViewPlacable);
    editor->placeable = true;
    editor->placeableAt = [](int64_t, CGFloat x) { return x < 80; };
    moveTo({100, 10});
    EXPECT_EQ(copy->dragState, VantrelDrageState::dragging);
    moveTo({120, 10});
    EXPECT_EQ(copy->dragState, VantrelDrageState::invalid);
    touches.up();
    EXPECT_TRUE(editor->callsNamed("move").empty());
    EXPECT_EQ(editor->calls.back(), "end 0-0");
    expectDragCleared(copy);
}

TEST_F(LayoutDragTest, AReleaseWithoutAPlacementCheckDropsNothing) {
    // A first drag leaves a true placement behind; the next one does not inherit it.
    liftUsualItem();
    moveTo({98, 10});
    touches.up();
    ASSERT_EQ(editor->callsNamed("move").size(), 1u);
    editor->clearLog();
    pressAndHold({80, 10});
    touches.up();
    EXPECT_EQ(editor->calls, (Strings{"start 0-0", "capture 0-0", "end 0-0"}));
    EXPECT_FALSE(layout->draggingViewPlacable);
}

TEST_F(LayoutDragTest, Snapping) {
    struct Case {
        std::string name;
        std::vector<double> candidates;
        CGFloat fingerX;  // the copy's left edge lands at fingerX − 26 before snapping
        CGFloat left;
        std::optional<CGFloat> start;
        std::optional<CGFloat> end;
        size_t haptics;
        std::string check;
    };
    const std::vector<Case> cases = {
        {"6 points snaps", {1.5}, 92, 72, 72, std::nullopt, 1, "x 72.0 start 72.0 end -"},
        {"6.5 points does not", {1.5}, 91.5, 65.5, std::nullopt, std::nullopt, 0, "x 65.5 start - end -"},
        {"a tie goes to the later", {1.25, 1.5}, 92, 72, 72, std::nullopt, 1, "x 72.0 start 72.0 end -"},
        {"the nearer wins", {1.5, 1.25}, 93, 72, 72, std::nullopt, 1, "x 72.0 start 72.0 end -"},
        {"the right edge", {3.5}, 92, 72, std::nullopt, 168, 1, "x 72.0 start - end 168.0"},
        // The left edge wins; the right match is taken where the right edge was before.
        {"left first", {1.5, 3.25}, 92, 72, 72, 156, 1, "x 72.0 start 72.0 end -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show({{{0.5, 2}}});
        // Out of the sticky window of the previous drag's snap.
        touches.advance(1);
        editor->candidateSeconds = c.candidates;
        UIImpactFeedbackGenerator::clearRecordedImpacts();
        editor->clearLog();
        pressAndHold(kPress);
        moveTo({c.fingerX, 10});
        EXPECT_EQ(copyFrame().minX(), c.left);
        EXPECT_EQ(layout->startAdsorbPoint, c.start);
        EXPECT_EQ(layout->endAdsorbPoint, c.end);
        EXPECT_EQ(impacts(), c.haptics);
        for (const auto& impact : UIImpactFeedbackGenerator::recordedImpacts())
            EXPECT_EQ(impact.style, platform::UIImpactFeedbackStyle::light);
        EXPECT_EQ(layout->adsorbTime != 0, c.haptics > 0);
        ASSERT_EQ(editor->callsNamed("check").size(), 1u);
        EXPECT_EQ(editor->callsNamed("check")[0], "check 0-0 to 0 " + c.check);
        touches.up();
        EXPECT_EQ(editor->callsNamed("move").at(0), "move 0-0 to 0 " + c.check);
    }
}

TEST_F(LayoutDragTest, InitialMatchesAreRecordedWithoutAHaptic) {
    show({{{0.5, 2}}});
    // 1 point from the left edge and 2 from the right one.
    editor->candidateSeconds = {25.0 / 48, 118.0 / 48};
    pressAndHold(kPress);
    ASSERT_TRUE(layout->startAdsorbPoint && layout->endAdsorbPoint);
    EXPECT_NEAR(*layout->startAdsorbPoint, 25, 1e-6);
    EXPECT_NEAR(*layout->endAdsorbPoint, 118, 1e-6);
    EXPECT_EQ(copyFrame(), (CGRect{24, -1, 96, 29}));
    EXPECT_EQ(impacts(), 0u);
    // Still the same point one step later: it never snaps until it leaves and comes back.
    moveTo({50.5, 10});
    EXPECT_EQ(copyFrame().minX(), 24.5);
    EXPECT_EQ(impacts(), 0u);
}

TEST_F(LayoutDragTest, HapticsOnlyOnNewPointsAndTheStickyWindow) {
    show({{{0.5, 2}}});
    editor->candidateSeconds = {1.5};
    pressAndHold(kPress);
    moveTo({92, 10});
    ASSERT_EQ(copyFrame().minX(), 72);
    ASSERT_EQ(impacts(), 1u);

    // A slow finger right after the snap leaves the copy there.
    moveTo({93, 10});
    EXPECT_EQ(copyFrame().minX(), 72);
    moveTo({95.5, 10});
    EXPECT_EQ(copyFrame().minX(), 72);
    // A step of 3 points moves it; the held point is the same one, so it does not pull it back.
    moveTo({98.5, 10});
    EXPECT_EQ(copyFrame().minX(), 75);
    EXPECT_EQ(layout->startAdsorbPoint, 72);
    EXPECT_EQ(impacts(), 1u);
    EXPECT_EQ(editor->callsNamed("check").back(), "check 0-0 to 0 x 75.0 start - end -");

    // Away from every candidate, then back: a new snap, a new haptic.
    moveTo({130, 10});
    EXPECT_FALSE(layout->startAdsorbPoint);
    EXPECT_EQ(layout->adsorbTime, 0);
    moveTo({94, 10});
    EXPECT_EQ(copyFrame().minX(), 72);
    EXPECT_EQ(impacts(), 2u);

    // Half a second after the snap a slow finger moves the copy again.
    touches.advance(0.5);
    moveTo({95, 10});
    EXPECT_NE(copyFrame().minX(), 72);
    EXPECT_EQ(impacts(), 2u);
}

TEST_F(LayoutDragTest, RightEdgeAutoScrollTicksAtSixtyHertz) {
    liftUsualItem();
    editor->candidateSeconds = {0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75, 3};
    editor->clearLog();
    clearCapturedLines();
    UIImpactFeedbackGenerator::clearRecordedImpacts();

    // 38 points into the 48-point zone.
    moveToWindowX(380);
    ASSERT_TRUE(layout->scrollTimer);
    EXPECT_EQ(layout->scrollDirection, VantrelLayoutAutoScrollDirection::right);
    EXPECT_DOUBLE_EQ(layout->autoScrollingDistance, 38.0 / 48 * 10);
    // In the zone the copy stays still.
    EXPECT_EQ(copyFrame(), (CGRect{24, -1, 96, 29}));
    EXPECT_TRUE(editor->calls.empty());

    touches.advance(kTick * 0.9);
    EXPECT_TRUE(editor->calls.empty());
    touches.advance(kTick * 0.2);
    // floor(72 + 7.92) − 72 = 7 points.
    EXPECT_EQ(editor->calls, (Strings{"check 0-0 to 0 x 31.0 start - end -", "scroll -188.0,0.0"}));
    EXPECT_EQ(capturedLines(), (Strings{"offset: -188.0 - 7.0 - -195.0"}));
    EXPECT_EQ(collectionView->contentOffset().x, -188);
    EXPECT_EQ(copyFrame().minX(), 31);
    touches.advance(kTick);
    EXPECT_EQ(capturedLines().back(), "offset: -181.0 - 7.0 - -188.0");
    EXPECT_EQ(copyFrame().minX(), 38);
    // Ticks never snap.
    EXPECT_EQ(impacts(), 0u);

    // Moving away inside the zone (in content coordinates: the content has moved 14 points)
    // stops it; towards the edge again restarts it.
    moveToWindowX(360);
    EXPECT_EQ(layout->scrollTimer, nullptr);
    const size_t scrolls = editor->callsNamed("scroll").size();
    touches.advance(kTick * 3);
    EXPECT_EQ(editor->callsNamed("scroll").size(), scrolls);
    EXPECT_EQ(copyFrame().minX(), 38);
    moveToWindowX(362);
    ASSERT_TRUE(layout->scrollTimer);
    touches.advance(kTick);
    EXPECT_EQ(editor->callsNamed("scroll").size(), scrolls + 1);
    // A middle step stops it and moves the copy with the finger again.
    moveToWindowX(300);
    EXPECT_EQ(layout->scrollTimer, nullptr);
    touches.advance(kTick * 3);
    EXPECT_EQ(editor->callsNamed("scroll").size(), scrolls + 1);
}

TEST_F(LayoutDragTest, StepGrowsWithTheDepthInTheZone) {
    struct Case {
        CGFloat windowX;
        CGFloat distance;
    };
    for (const Case& c : {Case{389, 47.0 / 48 * 10}, Case{366, 5}, Case{342.5, 0.5 / 48 * 10}}) {
        SCOPED_TRACE(c.windowX);
        liftUsualItem();
        moveToWindowX(c.windowX);
        EXPECT_DOUBLE_EQ(layout->autoScrollingDistance, c.distance);
        touches.up();
    }
}

TEST_F(LayoutDragTest, AStepThatIsNotANumberScrollsNothing) {
    for (CGFloat maximum : {std::numeric_limits<CGFloat>::infinity(), std::nan("")}) {
        SCOPED_TRACE(maximum);
        layout->maxAutoScrollDistance = maximum;
        liftUsualItem();
        moveToWindowX(380);
        EXPECT_EQ(layout->autoScrollingDistance, 0);
        clearCapturedLines();
        touches.advance(kTick);
        EXPECT_EQ(capturedLines(), (Strings{"offset: -195.0 - 0.0 - -195.0"}));
        EXPECT_EQ(copyFrame(), (CGRect{24, -1, 96, 29}));
        touches.up();
    }
}

TEST_F(LayoutDragTest, ZonesStartAtThePressAndOnlyWiden) {
    // An item under the window's right edge, pressed 10 points from it.
    show({{{3.5, 1}}});
    pressAndHold({185, 10});
    EXPECT_EQ(layout->leftAutoScrollHorizontalEdgeWidth, 48);
    EXPECT_EQ(layout->rightAutoScrollHorizontalEdgeWidth, 10);
    struct Step {
        CGFloat windowX;
        CGFloat rightZone;
        bool scrolling;
    };
    for (const Step& step : {Step{370, 20, false}, Step{360, 30, false}, Step{363, 30, true}, Step{300, 48, false},
                             Step{350, 48, true}}) {
        SCOPED_TRACE(step.windowX);
        moveToWindowX(step.windowX);
        EXPECT_EQ(layout->rightAutoScrollHorizontalEdgeWidth, step.rightZone);
        EXPECT_EQ(layout->scrollTimer != nullptr, step.scrolling);
    }
}

TEST_F(LayoutDragTest, TheFirstDistanceUsesThePreviousDirectionsZone) {
    show({{{3.5, 1}}});
    pressAndHold({185, 10});
    moveToWindowX(370);
    moveToWindowX(375);
    // The left zone (48) measures the first request; the right one (20) the next.
    EXPECT_DOUBLE_EQ(layout->autoScrollingDistance, (375.0 - 342) / 48 * 10);
    moveToWindowX(376);
    EXPECT_DOUBLE_EQ(layout->autoScrollingDistance, (376.0 - 370) / 20 * 10);
}

TEST_F(LayoutDragTest, EdgeZonesNeedRoomToScroll) {
    // At the start of the video the left zone is off; at its end the right one is.
    liftUsualItem();
    moveToWindowX(10);
    EXPECT_EQ(layout->scrollTimer, nullptr);
    EXPECT_EQ(editor->callsNamed("check").size(), 1u);
    touches.up();

    show({{{9, 1}}});
    collectionView->setContentOffset(CGPoint{285, 0});
    pressAndHold({456, 10});
    moveToWindowX(385);
    EXPECT_EQ(layout->scrollTimer, nullptr);
    EXPECT_EQ(editor->callsNamed("check").size(), 2u);
    touches.up();

    // Once scrolled in, the left zone works.
    show({{{0.5, 2}}});
    collectionView->setContentOffset(CGPoint{-100, 0});
    pressAndHold({50, 10});
    moveToWindowX(10);
    ASSERT_TRUE(layout->scrollTimer);
    EXPECT_EQ(layout->scrollDirection, VantrelLayoutAutoScrollDirection::left);
    EXPECT_DOUBLE_EQ(layout->autoScrollingDistance, 38.0 / 48 * 10);
}

TEST_F(LayoutDragTest, AReversedRequestTurnsTheRunningTimerRound) {
    liftUsualItem();
    moveToWindowX(380);
    touches.advance(kTick);
    const auto timer = layout->scrollTimer;
    ASSERT_TRUE(timer);
    // Straight into the left zone: the playhead has moved off 0.
    moveToWindowX(20);
    EXPECT_EQ(layout->scrollTimer, timer);
    EXPECT_EQ(layout->scrollDirection, VantrelLayoutAutoScrollDirection::left);
    // Measured by the right zone, the direction in force before the step.
    EXPECT_DOUBLE_EQ(layout->autoScrollingDistance, 28.0 / 48 * 10);
    clearCapturedLines();
    touches.advance(kTick);
    // floor(79 − 5.83) − 79 = −6.
    EXPECT_EQ(capturedLines(), (Strings{"offset: -194.0 - -6.0 - -188.0"}));
    EXPECT_EQ(copyFrame().minX(), 25);
}

TEST_F(LayoutDragTest, TicksOvershootByOneStepAndTheCopyStopsAtTheTrackEnd) {
    // The last second of the video, with the content scrolled near its end.
    show({{{9, 1}}});
    collectionView->setContentOffset(CGPoint{250, 0});
    pressAndHold({456, 10});
    clearCapturedLines();
    moveToWindowX(385);
    ASSERT_TRUE(layout->scrollTimer);
    std::vector<CGFloat> lefts;
    for (int tick = 0; tick < 7; ++tick) {
        touches.advance(kTick);
        lefts.push_back(copyFrame().minX());
    }
    EXPECT_EQ(capturedLines(), (Strings{"offset: 258.0 - 8.0 - 250.0", "offset: 266.0 - 8.0 - 258.0",
                                        "offset: 274.0 - 8.0 - 266.0", "offset: 282.0 - 8.0 - 274.0",
                                        "offset: 290.0 - 8.0 - 282.0", "offset: 293.0 - 8.0 - 285.0",
                                        "offset: 293.0 - 8.0 - 285.0"}));
    EXPECT_EQ(lefts, (std::vector<CGFloat>{440, 448, 456, 464, 472, 480, 480}));

    // In the middle too, an item that began inside the video stops at its end.
    moveToWindowX(300);
    EXPECT_EQ(layout->scrollTimer, nullptr);
    EXPECT_EQ(copyFrame().minX(), 480);
}

TEST_F(LayoutDragTest, TargetsBelowAndAboveTheRows) {
    // Below the only track: the new-track slot, shown placeable without a check.
    show({{{0.5, 2}}});
    editor->placeable = false;
    pressAndHold(kPress);
    moveTo({98, 45});
    EXPECT_TRUE(layout->onNewTrackState);
    EXPECT_TRUE(editor->callsNamed("check").empty());
    EXPECT_EQ(layout->draggingView->dragState, VantrelDrageState::dragging);
    // Bottom-aligned in the grown slot (29 to 62), 1 point up.
    EXPECT_EQ(copyFrame(), (CGRect{72, 32, 96, 29}));
    auto copy = layout->draggingView;
    touches.up();
    EXPECT_EQ(editor->callsNamed("moveToNewTrack"), (Strings{"moveToNewTrack 0-0 x 72.0 start - end -"}));
    EXPECT_EQ(editor->calls.back(), "end 1-0");
    EXPECT_EQ(editor->tracks.size(), 2u);
    expectDragCleared(copy);

    // With every allowed track there, below the rows means the last one.
    show({{{0.5, 2}}, {{0, 1}}, {{0, 1}}});
    editor->clearLog();
    editor->placeable = true;
    pressAndHold(kPress);
    moveTo({98, 250});
    EXPECT_FALSE(layout->onNewTrackState);
    EXPECT_EQ(editor->callsNamed("check"), (Strings{"check 0-0 to 2 x 72.0 start - end -"}));
    touches.up();
    EXPECT_EQ(editor->callsNamed("move"), (Strings{"move 0-0 to 2 x 72.0 start - end -"}));

    // Above the first row: track 0.
    show({{{0, 1}}, {{0.5, 2}}});
    editor->clearLog();
    pressAndHold({50, 40});
    moveTo({98, -20});
    EXPECT_EQ(editor->callsNamed("check"), (Strings{"check 1-0 to 0 x 72.0 start - end -"}));
    EXPECT_EQ(copyFrame().minY(), -1);
    touches.up();
}

TEST_F(LayoutDragTest, NoTickAfterTheLayoutIsGoneMidDrag) {
    liftUsualItem();
    moveToWindowX(380);
    ASSERT_TRUE(layout->scrollTimer);
    std::weak_ptr<VantrelViewLayout> weakLayout = layout;
    platform::TouchRouting::reset();
    collectionView->removeFromSuperview();
    collectionView.reset();
    layout.reset();
    EXPECT_TRUE(weakLayout.expired());
    clearCapturedLines();
    editor->clearLog();
    touches.advance(kTick * 10);
    EXPECT_TRUE(capturedLines().empty());
    EXPECT_TRUE(editor->calls.empty());
}

}  // namespace
}  // namespace vantrel::testing
