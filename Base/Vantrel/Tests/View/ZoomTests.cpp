// The time scale: set at once (ignored when it is no finite positive time, with or without a
// reload), and a forwarded pinch: overlays for every item under the handles over hidden cells,
// stretched by each step while the anchor time stays under the playhead and no seek or reload
// happens, removed by the end's one reload; the dispatch by gesture state; ignored steps.
#include <gtest/gtest.h>

#include <cmath>

#include "../Support/VantrelViewFixture.h"

namespace vantrel::testing {
namespace {

using platform::CGRect;
using platform::CMTime;
using platform::CMTimeMake;
using platform::IndexPath;
using State = platform::UIGestureRecognizer::State;

// Positive infinity is in the list because a plain "greater than zero" test would let it through.
const std::vector<CMTime> kNoScales{
    CMTime::zero(),      CMTimeMake(-1, 1), CMTime::invalid(), CMTime::positiveInfinity(), CMTime::negativeInfinity(),
    CMTime::indefinite()};

class ZoomTest : public VantrelViewFixture {
protected:
    // A 10 s video 1000 points wide at 1 s per 100-point thumbnail: a [1, 2) and far [6, 7)
    // (off screen) on track 0, c [3, 4) on track 1; a selected.
    void showItems(const std::vector<double>& clips = {10}) {
        // Each call makes a new view, so tests that loop over cases start from fresh state and
        // remove the old view at the end of each round.
        makeView();
        view->setPerThumbWidth(100);
        // Paths follow track and start time: a is {0, 0}, far is {0, 1} and c is {1, 0}.
        show(clips, {makeItem("a", 1, 1, 0), makeItem("far", 6, 1, 0), makeItem("c", 3, 1, 1)});
        // The selection brings the handles and lines into being, and the tests below compare the
        // overlays against them.
        view->selectEffectWithModelID("a");
        runUntilIdle();
        recorder->clear();
    }
    void playheadAt(double x) {
        // The playhead sits one left inset into the view, so the inset is taken off: with an inset
        // of 195, content position 500 means an offset of 305.
        view->updateWithContentOffsetX(x - collection().contentInset().left, false, true, true);
        runUntilIdle();
        recorder->clear();
    }
    const std::map<IndexPath, std::shared_ptr<VantrelBaseContainerView>>& overlays() {
        return VantrelViewTestAccess::pinchOverlays(*view);
    }
    // For a view that is not a subview this gives the number of subviews, which is above every
    // real index, so a missing overlay fails the "below the handle" check.
    size_t subviewIndex(const std::shared_ptr<platform::UIView>& subview) {
        const auto& subviews = collection().subviews();
        return static_cast<size_t>(std::find(subviews.begin(), subviews.end(), subview) - subviews.begin());
    }
};

TEST_F(ZoomTest, ScalesThatAreNoPositiveTimeChangeNothing) {
    showItems();
    view->updateWithContentOffsetX(10, false, false, false);  // clears the quiet flags
    for (const CMTime& scale : kNoScales) {
        for (bool reload : {false, true}) {
            view->updateWithPerThumbDuration(scale, reload);
            EXPECT_EQ(view->perThumbDuration(), CMTimeMake(1, 1)) << scale.seconds();
            // An accepted scale turns both flags on, as the next test shows. They stay off here,
            // so a bad scale has to be turned down before anything is written.
            EXPECT_FALSE(VantrelViewTestAccess::ignoreSeekCallback(*view));
            EXPECT_FALSE(VantrelViewTestAccess::ignoreSynLinkageScrollView(*view));
            EXPECT_EQ(VantrelViewTestAccess::trackWidth(*view), 1000);
        }
    }
}

TEST_F(ZoomTest, ScaleAtOnceWithAndWithoutReload) {
    showItems();
    const auto offset = collection().contentOffset();
    view->updateWithPerThumbDuration(CMTimeMake(2, 1), false);
    EXPECT_EQ(view->perThumbDuration(), CMTimeMake(2, 1));
    // Ten seconds at 1 s per 100 points are 1000 points; at 2 s they would be 500, but the width
    // is worked out again only by a reload.
    EXPECT_EQ(VantrelViewTestAccess::trackWidth(*view), 1000) << "the old scale until the next reload";
    EXPECT_TRUE(VantrelViewTestAccess::ignoreSeekCallback(*view));
    EXPECT_TRUE(VantrelViewTestAccess::ignoreSynLinkageScrollView(*view));
    EXPECT_FALSE(VantrelViewTestAccess::leftHandler(*view)->isHidden());

    view->updateWithPerThumbDuration(CMTimeMake(2, 1), true);
    EXPECT_EQ(VantrelViewTestAccess::trackWidth(*view), 500);
    // Item a starts at 1 s, half a thumbnail at the new scale, hence 50 points.
    EXPECT_EQ(frameOf({0, 0}).minX(), 50);
    EXPECT_EQ(VantrelViewTestAccess::topLine(*view)->frame().minX(), 50) << "the handles follow";
    // Setting the scale at once keeps the offset, not the time under the playhead; holding a time
    // in place is what the pinch steps do.
    EXPECT_EQ(collection().contentOffset(), offset);
    runUntilIdle();
    EXPECT_TRUE(recorder->seeks.empty());
}

TEST_F(ZoomTest, PinchStartLaysOverlaysForEveryItemUnderTheHandles) {
    showItems();
    // With no cell to copy from, the overlay of far can only come from its model and the layout.
    // It is needed because zooming out may bring the item into view.
    ASSERT_EQ(collection().cellForItemAt({0, 1}), nullptr) << "far is off screen";
    view->beginUpdatePerThumbDuration();
    EXPECT_TRUE(VantrelViewTestAccess::isUpdatingPerThumbDuration(*view));
    ASSERT_EQ(overlays().size(), 3u);
    // Later subviews are drawn on top, so an overlay needs a lower index than the handle or it
    // would cover it.
    const size_t handleIndex = subviewIndex(VantrelViewTestAccess::leftHandler(*view));
    for (const auto& [path, overlay] : overlays()) {
        EXPECT_EQ(overlay->frame(), frameOf(path)) << path;
        EXPECT_EQ(overlay->superview().get(), &collection()) << path;
        EXPECT_LT(subviewIndex(overlay), handleIndex) << path;
        EXPECT_EQ(overlay->model, view->collectionViewItemAt(collection(), path)) << path;
        EXPECT_EQ(overlay->isShowHighlightView, (path == IndexPath{0, 0})) << path;
    }
    // The overlays stand in for the cells during the pinch; a cell left visible would show its
    // item a second time at the old scale.
    for (const auto& cell : collection().visibleCells()) EXPECT_TRUE(cell->isHidden());
}

TEST_F(ZoomTest, PinchStepsStretchTheOverlaysAndKeepTheAnchor) {
    showItems();
    playheadAt(500);
    // The player is at 4 s while the playhead stands at 5 s, so the result tells which of the two
    // was used as the anchor.
    source->playbackTime = ms(4000);
    view->beginUpdatePerThumbDuration();
    std::map<IndexPath, CGRect> before;
    // The frames are copied before the first step, because the steps change the overlays
    // themselves.
    for (const auto& [path, overlay] : overlays()) before[path] = overlay->frame();
    // A reload during the pinch would give this cell its highlight back.
    auto cell = cellAt({1, 0});
    ASSERT_TRUE(cell);
    // Item c is not selected, so this highlight is a marker: it lasts until a reload sets the cell
    // up again.
    cell->isShowHighlightView = true;

    view->updatingPerThumbDurationWithPerThumbDuration(CMTimeMake(2, 1));
    EXPECT_EQ(VantrelViewTestAccess::trackWidth(*view), 500);
    for (const auto& [path, overlay] : overlays()) {
        const CGRect& f = before[path];
        // Twice the time per thumbnail halves position and width and leaves the row alone: a goes
        // from 100 to 200 down to 50 to 100.
        EXPECT_EQ(overlay->frame(), (CGRect{f.minX() / 2, f.minY(), f.width() / 2, f.height()})) << path;
    }
    const CGRect selected = overlays().at({0, 0})->frame();
    EXPECT_EQ(VantrelViewTestAccess::leftHandler(*view)->frame().maxX(), selected.minX());
    EXPECT_EQ(VantrelViewTestAccess::rightHandler(*view)->frame().minX(), selected.maxX());
    EXPECT_EQ(VantrelViewTestAccess::topLine(*view)->frame(),
              (CGRect{selected.minX(), selected.minY(), selected.width(), 2}));
    EXPECT_EQ(VantrelViewTestAccess::bottomLine(*view)->frame(),
              (CGRect{selected.minX(), selected.maxY() - 2, selected.width(), 2}));
    // 4 s at 2 s per 100 points is 200; the playhead's own 5 s would have given 250.
    EXPECT_DOUBLE_EQ(playheadX(), 200) << "4 s of the data source at the new scale";
    EXPECT_TRUE(cell->isShowHighlightView) << "no reload";

    // Steps that are no positive time are ignored entirely.
    const auto offset = collection().contentOffset();
    for (const CMTime& scale : kNoScales) {
        view->updatingPerThumbDurationWithPerThumbDuration(scale);
        EXPECT_EQ(view->perThumbDuration(), CMTimeMake(2, 1));
        EXPECT_EQ(VantrelViewTestAccess::trackWidth(*view), 500);
        EXPECT_EQ(overlays().at({0, 0})->frame(), selected);
        EXPECT_EQ(collection().contentOffset(), offset);
    }

    view->endUpdatePerThumbDuration();
    EXPECT_FALSE(VantrelViewTestAccess::isUpdatingPerThumbDuration(*view));
    for (const auto& [path, overlay] : overlays()) EXPECT_EQ(overlay->superview(), nullptr) << path;
    for (const auto& visible : collection().visibleCells()) EXPECT_FALSE(visible->isHidden());
    // The marker set before the pinch is gone, which shows that the end did reload.
    EXPECT_FALSE(cell->isShowHighlightView) << "the end's reload";
    // The cell comes back exactly where its overlay was last, so the item does not jump when the
    // two change places.
    EXPECT_EQ(frameOf({0, 0}), selected);
    EXPECT_DOUBLE_EQ(playheadX(), 200);
    runUntilIdle();
    EXPECT_TRUE(recorder->seeks.empty());
}

TEST_F(ZoomTest, TheAnchorComesFromThePlayerOrThePlayhead) {
    struct Case {
        const char* what;
        std::vector<double> clips;
        double playheadFrom;
        // No value means that the source has no time to offer, which is not the same as a time
        // that is given but invalid; the two cases end differently.
        std::optional<CMTime> player;
        double playheadTo;
    };
    // Halving the scale takes the player's 4 s to 200 and a playhead at 500 to 250. The very end
    // would land on 500 and is held 1 point short, at 499. With an invalid time there is nothing
    // to anchor to, so the playhead stays at 500 even though the track shrinks.
    for (const Case& k : {
             Case{"the player's time", {10}, 500, ms(4000), 200},
             Case{"no player time: the playhead", {10}, 500, std::nullopt, 250},
             Case{"the very end: 1 point short", {10}, 1000, std::nullopt, 499},
             Case{"a video without length: the start", {}, 0, std::nullopt, 0},
             Case{"a player time that is no number: the offset stays", {10}, 500, CMTime::invalid(), 500},
         }) {
        showItems(k.clips);
        playheadAt(k.playheadFrom);
        // The time is set before the pinch begins, so it is in place whenever the view asks for
        // it.
        source->playbackTime = k.player;
        view->beginUpdatePerThumbDuration();
        view->updatingPerThumbDurationWithPerThumbDuration(CMTimeMake(2, 1));
        EXPECT_DOUBLE_EQ(playheadX(), k.playheadTo) << k.what;
        EXPECT_TRUE(std::isfinite(collection().contentOffset().x)) << k.what;
        view->endUpdatePerThumbDuration();
        runUntilIdle();
        EXPECT_TRUE(recorder->seeks.empty()) << k.what;
        view->removeFromSuperview();
    }
}

TEST_F(ZoomTest, ForwardedPinchDispatchesByState) {
    struct Case {
        State state;
        std::optional<CMTime> value;
        bool pinching;
        CMTime scale;
    };
    // A change without a value keeps the pinch going at the old scale, and a value that arrives
    // with the end is not applied: 5 s is passed and the scale stays at 1 s. The states other than
    // began and changed close the pinch.
    for (const Case& k : {
             Case{State::began, std::nullopt, true, CMTimeMake(1, 1)},
             Case{State::changed, std::nullopt, true, CMTimeMake(1, 1)},
             Case{State::changed, CMTimeMake(3, 1), true, CMTimeMake(3, 1)},
             Case{State::ended, CMTimeMake(5, 1), false, CMTimeMake(1, 1)},
             Case{State::cancelled, std::nullopt, false, CMTimeMake(1, 1)},
             Case{State::failed, std::nullopt, false, CMTimeMake(1, 1)},
             Case{State::possible, std::nullopt, false, CMTimeMake(1, 1)},
         }) {
        showItems();
        // The later states need a running pinch, otherwise "not pinching" would already be true
        // before the call.
        if (k.state != State::began) view->beginUpdatePerThumbDuration();
        view->updatePerThumbDurationWithPerThumbDuration(k.value, k.state);
        EXPECT_EQ(VantrelViewTestAccess::isUpdatingPerThumbDuration(*view), k.pinching) << static_cast<int>(k.state);
        EXPECT_EQ(view->perThumbDuration(), k.scale) << static_cast<int>(k.state);
        view->removeFromSuperview();
    }
}

TEST_F(ZoomTest, AScaleThatIsNoPositiveTimeGivesNoTrack) {
    for (const CMTime& scale : kNoScales) {
        makeView();
        // The setter takes the value as it is, unlike the update calls that ignore it, so the
        // width calculation itself has to cope with zero, negative and non-numeric scales.
        view->setPerThumbDuration(scale);
        view->updateWithVideoClipList(clipsOfSeconds({10}), false);
        EXPECT_EQ(VantrelViewTestAccess::trackWidth(*view), 0) << scale.seconds();
        // The auto-scroll limit has to drop to 0 with the track, as there is no width left to
        // scroll over.
        EXPECT_EQ(VantrelViewTestAccess::layout(*view)->maxAutoScrollDistance, 0) << scale.seconds();
        // Dividing by such a scale could give infinity or a value that is no number, and neither
        // may reach the offset.
        EXPECT_TRUE(std::isfinite(collection().contentOffset().x));
        view->removeFromSuperview();
    }
}

}  // namespace
}  // namespace vantrel::testing
