// The timeline layout's recognizers, hit test and the routing of taps and double taps to the
// editor view, driven by synthetic touches on the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "Platform/UIKit/UILongPressGestureRecognizer.h"
#include "Platform/UIKit/UITapGestureRecognizer.h"

namespace vantrel::testing {
namespace {

using platform::CGPoint;
using platform::CGRect;
using platform::IndexPath;
using Strings = std::vector<std::string>;

using LayoutTapTest = LayoutTest;

// A tap goes through once the double tap has given up.
constexpr double kPastDoubleTap = platform::UITapGestureRecognizer::maximumTapInterval + 0.01;

// Matches by shared pointer, so it counts this very recognizer object: 0 means it was taken off
// the view, 2 means it was attached twice.
size_t countOf(const platform::UIView& view, const std::shared_ptr<platform::UIGestureRecognizer>& recognizer) {
    const auto& list = view.gestureRecognizers();
    return static_cast<size_t>(std::count(list.begin(), list.end(), recognizer));
}

TEST_F(LayoutTapTest, OneRecognizerSetPerCollectionView) {
    show({{{0, 2}}});
    const auto longPress = layout->longPressGestureRecognizer;
    const auto tap = layout->tapGestureRecognizer;
    const auto doubleTap = layout->doubleTapGestureRecognizer;
    ASSERT_TRUE(longPress && tap && doubleTap);
    EXPECT_EQ(doubleTap->numberOfTapsRequired, 2);
    EXPECT_EQ(doubleTap->numberOfTouchesRequired, 1);
    EXPECT_EQ(tap->numberOfTapsRequired, 1);
    EXPECT_EQ(longPress->delegate.lock().get(), static_cast<platform::UIGestureRecognizerDelegate*>(layout.get()));
    // Five reloads and layout passes would expose a layout that makes its recognizers on each
    // pass: either its fields would point at new objects, or the view would carry more than one of
    // each.
    for (int pass = 0; pass < 5; ++pass) {
        collectionView->reloadData();
        layOut();
    }
    EXPECT_EQ(layout->longPressGestureRecognizer, longPress);
    EXPECT_EQ(layout->tapGestureRecognizer, tap);
    EXPECT_EQ(layout->doubleTapGestureRecognizer, doubleTap);
    for (const auto& recognizer : {std::static_pointer_cast<platform::UIGestureRecognizer>(longPress),
                                   std::static_pointer_cast<platform::UIGestureRecognizer>(tap),
                                   std::static_pointer_cast<platform::UIGestureRecognizer>(doubleTap)})
        EXPECT_EQ(countOf(*collectionView, recognizer), 1u);

    // The same layout on another collection view gets a new set there; the old set stays.
    auto other = platform::UICollectionView::make(CGRect{0, 0, screenWidth, kViewHeight}, layout);
    other->dataSource = editor;
    other->registerForCellWithReuseIdentifier(platform::UICollectionView::cellClass<platform::UICollectionViewCell>(),
                                              LayoutEditorDouble::kCellIdentifier);
    // The first layout pass on the second view must come before the checks below, as they read the
    // layout's fields for the set made there.
    other->layoutIfNeeded();
    EXPECT_NE(layout->longPressGestureRecognizer, longPress);
    EXPECT_NE(layout->tapGestureRecognizer, tap);
    EXPECT_NE(layout->doubleTapGestureRecognizer, doubleTap);
    EXPECT_EQ(layout->longPressGestureRecognizer->view(), other);
    // The local pointers still hold the first set after the layout's own fields have moved on, so
    // the first view can be searched for it.
    EXPECT_EQ(countOf(*collectionView, longPress), 1u);
    EXPECT_EQ(countOf(*collectionView, tap), 1u);
}

// The double spreads 10 seconds over a track width of 480, which gives 48 points a second. A span
// here is a start and a length, so {1, 2} runs from 48 to 144.
TEST_F(LayoutTapTest, HitTestIsHalfOpenAndTheLaterItemWins) {
    // Items [0, 96) and, overlapping it, [48, 144) in row 0 (29 high); [96, 144) in row 1 (y 33 to 62).
    show({{{0, 2}, {1, 2}}, {{2, 1}}});
    struct Case {
        CGPoint point;
        std::optional<IndexPath> hit;
    };
    // The point (48, 10) lies in both items of row 0 and goes to 0-1. The points (144, 10) and
    // (96, 62) sit exactly on a right and a bottom edge, which belong to no item, and (10, 29)
    // falls in the space between the rows.
    for (const Case& c : {Case{{0, 0}, IndexPath{0, 0}}, Case{{47.9, 28.9}, IndexPath{0, 0}},
                          Case{{48, 10}, IndexPath{0, 1}}, Case{{143.9, 10}, IndexPath{0, 1}},
                          Case{{144, 10}, std::nullopt}, Case{{10, 29}, std::nullopt},
                          Case{{96, 33}, IndexPath{1, 0}}, Case{{96, 62}, std::nullopt},
                          Case{{-0.1, 10}, std::nullopt}, Case{{500, 120}, std::nullopt}}) {
        EXPECT_EQ(layout->indexPathAtPoint(c.point), c.hit) << c.point.x << "," << c.point.y;
    }
}

TEST_F(LayoutTapTest, TapRoutingByItemFlags) {
    struct Case {
        std::string name;
        bool locked;
        bool clickable;
        bool missingModel;
        Strings calls;
    };
    // A lock is looked at before clickability, so an item that is both locked and not clickable
    // still reports the locked tap. Without a model neither flag can be read, and the tap goes
    // through as for a plain item.
    const std::vector<Case> cases = {
        {"plain", false, true, false, {"tap 24.0,10.0", "tapItem 0-0"}},
        {"locked", true, true, false, {"tapLocked 0-0"}},
        {"locked and not clickable", true, false, false, {"tapLocked 0-0"}},
        {"not clickable", false, false, false, {}},
        {"no model", true, false, true, {"tap 24.0,10.0", "tapItem 0-0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show({{{0, 2}}});
        auto item = editor->tracks[0]->itemSafe(0);
        item->isLocked = c.locked;
        item->isClickable = c.clickable;
        editor->missingModels = c.missingModel;
        editor->clearLog();
        // The last-tap fields are cleared so that a non-zero time after the tap can come from this
        // case alone, and the clock is moved on so that taps of two cases never pair up as a
        // double tap.
        layout->lastTapIndexPath.reset();
        layout->lastTapTimeInterval = 0;
        clock->advance(100);
        touches.tap(windowPoint({24, 10}));
        touches.advance(kPastDoubleTap);
        // The whole log is compared, so an extra call fails the case too. In the check that
        // follows, the space in "tap " matters: without it "tapLocked" would also count as a tap
        // passed on.
        EXPECT_EQ(editor->calls, c.calls);
        // Only a tap passed on is remembered.
        EXPECT_EQ(layout->lastTapTimeInterval != 0, !c.calls.empty() && c.calls[0].rfind("tap ", 0) == 0);
    }
}

TEST_F(LayoutTapTest, TapOnEmptySpaceAndWithoutAConformingDelegate) {
    show({{{0, 2}}});
    // The item ends at x 96, so 150 is empty space: the view still hears of the tap, with no index
    // path.
    touches.tap(windowPoint({150, 10}));
    touches.advance(kPastDoubleTap);
    EXPECT_EQ(editor->calls, (Strings{"tap 150.0,10.0", "tapItem -"}));
    EXPECT_EQ(layout->lastTapIndexPath, std::nullopt);

    // A delegate that does not conform hears nothing, and nothing breaks.
    auto plain = std::make_shared<PlainCollectionSource>(editor);
    // The double stays the data source, so the items remain on screen and just the delegate's
    // conformance changes. Both a single and a double tap on an item must then leave its log
    // empty.
    collectionView->delegate = plain;
    editor->clearLog();
    touches.tap(windowPoint({24, 10}));
    touches.advance(kPastDoubleTap);
    touches.doubleTap(windowPoint({24, 10}));
    touches.advance(kPastDoubleTap);
    EXPECT_TRUE(editor->calls.empty());
}

TEST_F(LayoutTapTest, SingleTapWaitsForTheDoubleTapToFail) {
    show({{{0, 2}}});
    touches.tap(windowPoint({24, 10}));
    // The two advances straddle the double-tap limit: the first stops 0.05 short of it, the second
    // ends 0.01 past it.
    touches.advance(platform::UITapGestureRecognizer::maximumTapInterval - 0.05);
    EXPECT_TRUE(editor->calls.empty());
    touches.advance(0.06);
    EXPECT_EQ(editor->calls, (Strings{"tap 24.0,10.0", "tapItem 0-0"}));
}

TEST_F(LayoutTapTest, TwoQuickTapsGiveOneDoubleTapUnfiltered) {
    show({{{0, 2}}});
    auto item = editor->tracks[0]->itemSafe(0);
    // These flags would turn a single tap into a locked tap, so the result shows that double taps
    // skip the flag checks.
    item->isLocked = true;
    item->isClickable = false;
    touches.doubleTap(windowPoint({24, 10}));
    // The wait gives a pending single tap time to fire. The exact comparison then proves that the
    // double tap suppressed it.
    touches.advance(1);
    EXPECT_EQ(editor->calls, (Strings{"doubleTap 0-0 at 24.0,10.0"}));

    editor->clearLog();
    touches.doubleTap(windowPoint({150, 100}));
    touches.advance(1);
    EXPECT_EQ(editor->calls, (Strings{"doubleTap - at 150.0,100.0"}));
}

TEST_F(LayoutTapTest, LongPressOffEveryItemNeverBegins) {
    show({{{0, 2}}});
    pressAndHold({150, 10});
    // The finger drifts a little before lifting, and the tap is reported at the lifting point, not
    // where the press started.
    moveTo({155, 12});
    touches.up();
    touches.advance(1);
    // The press that never began is just a slow tap on empty space.
    EXPECT_EQ(editor->calls, (Strings{"tap 155.0,12.0", "tapItem -"}));
    EXPECT_TRUE(capturedLines().empty());
    EXPECT_EQ(layout->longPressGestureRecognizer->state(), platform::UIGestureRecognizer::State::possible);
    EXPECT_FALSE(layout->selectedIndexPath);
}

}  // namespace
}  // namespace vantrel::testing
