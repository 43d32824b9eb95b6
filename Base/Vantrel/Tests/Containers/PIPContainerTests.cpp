// The picture-in-picture container: strip frames and tile counts, real thumbnails one
// second apart through the host's time hook, no strip without a provider, a lost source,
// the decoration record through the container, chips and sign kept on screen, the
// scroll update's main-queue half, the mask delegate's answers, and no scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ContainerTestSupport.h"
#include "../Support/ContainerDataSourceStub.h"
#include "../Thumbnail/ThumbnailTestSupport.h"
#include "Core/CustomView/VantrelPIPContainerView.h"
#include "Core/VantrelViewDataSource.h"
#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/Testing/DescribeTree.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/Render.h"
#include "Platform/UIKit/UIPanGestureRecognizer.h"

namespace vantrel::testing {
namespace {

using platform::CGPoint;
using platform::URL;

// A host that shows every item `shift` seconds further into its source.
class ShiftingHost : public VantrelViewDataSource {
public:
    double shift = 0;
    // No playback time is offered, so what the tiles show depends on convertTime alone.
    std::optional<platform::CMTime> currentPlaybackTime() override { return std::nullopt; }
    platform::CMTime convertTime(const platform::CMTime& time, const std::shared_ptr<VantrelPIPModel>& model) override {
        lastModel = model;
        return time + seconds(shift);
    }
    // The model of the latest convertTime call. It lets a test check that the container handed the
    // hook its own item and not a copy.
    std::shared_ptr<VantrelPIPModel> lastModel;
};

class PIPContainerTest : public platform::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        window = makeKeyWindow();
        // Containers are clear unless a source is lost, so the pixel checks need a known backdrop.
        // White is far from the clip's greys and from the sign's dark grey.
        window->setBackgroundColor(platform::UIColor::white());
    }

    // A video item over the committed grey clip (frame f has grey 20 + 2 f, 10 frames a second).
    static std::shared_ptr<VantrelPIPModel> videoItem(double clipStart, double clipDuration, double fileStart) {
        const auto url = URL::fileURLWithPath(mediaPath("v10s_gray.mp4"));
        auto item = VantrelPIPModel::make(url, EffectSourceType::video);
        item->asset = platform::AVURLAsset::make(url);
        item->mediaClipStartTime = seconds(clipStart);
        item->mediaClipDuration = seconds(clipDuration);
        // The strip is shifted left by the file start minus the clip start, so the item's left
        // edge meets the frame it begins with. With clip start 2, file start 4 and 48 points a
        // second, x is -(4 - 2) × 48 = -96.
        item->mediaFileStartTime = seconds(fileStart);
        // Set apart from the clip's duration, so a test can change one and leave the other as it
        // was.
        item->duration = seconds(clipDuration);
        return item;
    }
    // An image item whose file need not exist: its strip is laid out but shows nothing.
    static std::shared_ptr<VantrelPIPModel> imageItem(double start, double duration) {
        auto item = VantrelPIPModel::make(URL::fileURLWithPath("/nowhere/still.png"), EffectSourceType::image);
        item->startTime = seconds(start);
        item->duration = seconds(duration);
        return item;
    }

    // Builds a container at 48 points a second, gives it the shared stub and the item, then puts
    // it in the window at the given frame. The scale, the stub and the model are in place before
    // hosting.
    std::shared_ptr<VantrelPIPContainerView> container(const std::shared_ptr<VantrelBaseModel>& item,
                                                       const CGRect& frame) {
        auto made = VantrelPIPContainerView::make(48, CMTimeMake(1, 1));
        made->dataSource = source;
        made->configModel(item);
        host(window, made, frame);
        return made;
    }

    // True once exactly `count` cells exist and each has a picture. It doesn't tell whether a
    // picture is the right one, since a cell may hold a neighbouring frame for a while; tests that
    // care compare pixels as well.
    bool tilesLoaded(const EffectThumbnailView& strip, size_t count) {
        if (strip.thumbnailCellsMapping().size() != count) return false;
        for (const auto& [index, cell] : strip.thumbnailCellsMapping())
            if (!cell->thumbnailView->image()) return false;
        return true;
    }

    std::shared_ptr<platform::UIWindow> window;
    // One stub serves the containers of a test, so changing it also changes the answers of
    // containers already made. Each test gets a fresh fixture and so a fresh stub.
    std::shared_ptr<ContainerDataSourceStub> source = std::make_shared<ContainerDataSourceStub>();
};

TEST_F(PIPContainerTest, StripFramesAndTileCounts) {
    struct Case {
        const char* name;
        std::shared_ptr<VantrelPIPModel> item;
        CGRect strip;
        size_t tiles;
    };
    auto gif = videoItem(2, 10, 4);
    gif->type = EffectSourceType::gif;
    auto negative = videoItem(0, 2, 0);
    // Just the clip's duration turns negative; the item's own duration stays at 2 seconds. The
    // empty strip expected below thus shows that the width comes from the clip's duration.
    negative->mediaClipDuration = seconds(-2);
    // An image has no file offset: its strip runs from time 0 to the item's end, so start 3 and
    // duration 2 give x -3 × 48 = -144 and width 5 × 48 = 240. A broken tile counts as a whole
    // one: 10.2 seconds are 489.6 points, 10.2 tiles, hence 11.
    const std::vector<Case> cases = {
        {"image from the timeline's start", imageItem(3, 2), {-144, 0, 240, 40}, 5},
        {"video over its usable range", videoItem(2, 10, 4), {-96, 0, 480, 40}, 10},
        {"a part of a tile more", videoItem(2, 10.2, 4), {-96, 0, 489.6, 40}, 11},
        {"gif like a video", gif, {-96, 0, 480, 40}, 10},
        {"negative span", negative, platform::CGRectZero, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The container is 100 points wide, narrower than the non-empty strips, so the expected
        // counts cover the whole strip and not just the tiles in view.
        auto made = container(c.item, CGRect{0, 0, 100, 40});
        const auto& strip = made->thumbnailView();
        ASSERT_TRUE(strip);
        expectRectNear(strip->frame(), c.strip);
        EXPECT_EQ(strip->thumbnailIndexes().size(), c.tiles);
        EXPECT_EQ(strip->thumbnailSize, (platform::CGSize{48, 40}));
        // The first subview is drawn at the back, so whatever else the custom view holds lies over
        // the strip.
        EXPECT_EQ(made->customView()->subviews().front(), strip);
        const auto range = platform::CMTimeRange(c.item->mediaClipStartTime, c.item->mediaClipDuration);
        // Source and target are the same range, so the strip's own mapping leaves times unchanged
        // and a shift can come from the host's hook.
        EXPECT_EQ(strip->mediaTimeMapping().source, range);
        EXPECT_EQ(strip->mediaTimeMapping().target, range);
    }
}

TEST_F(PIPContainerTest, TilesShowSuccessiveSecondsThroughTheHostsHook) {
    auto hook = std::make_shared<ShiftingHost>();
    source->hostDataSource = hook;
    // Clip start and file start are equal, so the strip begins at x 0 and tile i lies at 48 × i.
    // The largest time asked for is 2 + 5 + 1 = 8 seconds, inside the ten-second clip.
    auto item = videoItem(2, 6, 2);
    for (const double shift : {0.0, 1.0}) {
        SCOPED_TRACE(shift);
        hook->shift = shift;
        auto made = container(item, CGRect{0, 0, 288, 40});
        const auto strip = made->thumbnailView();
        ASSERT_TRUE(strip);
        // Tile i shows the clip's start + i seconds (+ the host's shift): grey 20 + 20 × seconds.
        // A tile may show the nearest cached frame until its own arrives.
        std::shared_ptr<const platform::UIImage> picture;
        const auto greyOf = [&](int i) {
            // Samples the middle of tile i. A point without a pixel gives -1, which can't pass for
            // a match because the darkest grey expected is 60, at 2 seconds.
            const auto pixel = platform::pixelAt(picture, {48.0 * i + 24, 20});
            return pixel ? static_cast<int>(pixel->g) : -1;
        };
        const auto allTiles = [&] {
            // Rendering waits until six pictures are there. The greys are then compared within 3;
            // neighbouring seconds differ by 20, so a tile still showing its neighbour's frame
            // keeps the wait going.
            if (!tilesLoaded(*strip, 6)) return false;
            picture = platform::render(std::static_pointer_cast<platform::UIView>(made), 1.0);
            for (int i = 0; i < 6; ++i)
                if (std::abs(greyOf(i) - (20 + 20 * (2 + i + shift))) > 3) return false;
            return true;
        };
        // The result isn't asserted here: after a timeout the checks below name the tile that is
        // wrong, using the last picture rendered.
        runUntil(allTiles);
        EXPECT_EQ(hook->lastModel, item);
        platform::writePNG(picture, shift == 0 ? "Containers/pip_strip" : "Containers/pip_strip_shifted");
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(greyOf(i), 20 + 20 * (2 + i + shift), 3) << "tile " << i;
        made->removeFromSuperview();
    }
}

TEST_F(PIPContainerTest, NoProviderLeavesNoStripOfThePreviousItem) {
    auto made = container(videoItem(0, 4, 0), CGRect{0, 0, 192, 40});
    // This copy of the pointer keeps the old strip alive after the container drops it, so its
    // superview can still be asked for below.
    const auto strip = made->thumbnailView();
    ASSERT_TRUE(strip);
    // Real pictures must be on screen first, or the white pixel at the end would prove nothing. At
    // (96, 20) the tile for second 2 shows grey 60.
    ASSERT_TRUE(runUntil([&] { return tilesLoaded(*strip, 4); }));

    auto noAsset = videoItem(0, 4, 0);
    noAsset->asset.reset();
    noAsset->url.reset();
    made->configModel(noAsset);
    platform::UIView::layoutAndDisplay(*window);
    EXPECT_EQ(made->thumbnailView(), nullptr);
    EXPECT_EQ(strip->superview(), nullptr);
    EXPECT_EQ(platform::describeTree(*made).find("EffectThumbnailView"), std::string::npos);
    // The clear container shows the window's white where the grey tiles were.
    auto picture = platform::render(std::static_pointer_cast<platform::UIView>(window), 1.0);
    platform::expectPixelNear(picture, {96, 20}, Pixel{255, 255, 255, 255});
}

TEST_F(PIPContainerTest, LostSourceShowsTheSignOnDarkGrey) {
    auto item = videoItem(0, 4, 0);
    auto made = container(item, CGRect{0, 0, 192, 40});
    const auto strip = made->thumbnailView();
    ASSERT_TRUE(strip);

    item->isResourceLost = true;
    made->configModel(item);
    platform::UIView::layoutAndDisplay(*window);
    EXPECT_EQ(made->thumbnailView(), strip);  // kept, hidden
    EXPECT_TRUE(strip->isHidden());
    EXPECT_FALSE(made->waringIconView()->isHidden());
    // Centred in the height: (40 - 20) / 2 = 10. The sign covers x 8 to 28, so the pixel at x 100
    // tests the background and the one at (18, 20) the sign's middle.
    EXPECT_EQ(made->waringIconView()->frame(), (CGRect{8, 10, 20, 20}));
    EXPECT_TRUE(platform::isEqual(made->backgroundColor(), platform::UIColor::white(24.0 / 255, 1)));
    EXPECT_EQ(made->maskContainerView()->alpha(), 0);
    EXPECT_EQ(made->iconsContainerView()->alpha(), 0);
    auto picture = platform::render(std::static_pointer_cast<platform::UIView>(made), 1.0);
    platform::writePNG(picture, "Containers/pip_lost");
    platform::expectPixelNear(picture, {100, 20}, Pixel{24, 24, 24, 255});
    EXPECT_FALSE(platform::pixelNear(picture, {18, 20}, Pixel{24, 24, 24, 255}, 10));  // the sign

    // A drag copy of a lost item turns to its kind's clear look; the sign stays.
    made->updateDragState(VantrelDrageState::dragging);
    EXPECT_TRUE(platform::isEqual(made->backgroundColor(), platform::UIColor::clear()));
    EXPECT_FALSE(made->waringIconView()->isHidden());

    item->isResourceLost = false;
    made->configModel(item);
    // The returning source gets a new strip rather than the hidden one. `strip` still holds the
    // old object, so its address can't be reused and the comparison is reliable.
    EXPECT_NE(made->thumbnailView(), strip);
    EXPECT_FALSE(made->thumbnailView()->isHidden());
    EXPECT_TRUE(made->waringIconView()->isHidden());
    EXPECT_EQ(made->maskContainerView()->alpha(), 1);
}

TEST_F(PIPContainerTest, DecorationRecordShowsWhileHighlightedAndTakesTheDuration) {
    auto item = imageItem(0, 5);
    item->url.reset();  // no strip: the window's white shows through
    auto record = EffectMediaDecorateItem::make();
    record->topLeftDecorates.emplace_back(nullptr, std::string("HD"));
    record->bottomLeftString = "5.0s";
    item->decorateItem = record;
    auto made = container(item, CGRect{20, 100, 240, 40});
    const auto chip = made->iconsContainerView()->topLeftContainerViews().at(0).topLeftTipsContainerView;
    // Window coordinates: the container's origin is (20, 100), so both points lie 2 points in from
    // its left, one 8 below the top and one 8 above the bottom.
    const CGPoint inChip{20 + 2, 100 + 8};
    const CGPoint inTip{20 + 2, 100 + 40 - 8};
    // Half-opaque black over the white window: 255 × 0.5 rounds to 128.
    constexpr Pixel kHalfBlack{128, 128, 128, 255};
    constexpr Pixel kWhite{255, 255, 255, 255};

    // The second true checks that the decorations come back after having been hidden.
    for (const bool highlighted : {true, false, true}) {
        SCOPED_TRACE(highlighted);
        made->isShowHighlightView = highlighted;
        made->updateHighlightState(highlighted);
        auto picture = platform::render(std::static_pointer_cast<platform::UIView>(window), 1.0);
        if (highlighted) platform::writePNG(picture, "Containers/pip_chips");
        EXPECT_EQ(made->iconsContainerView()->isHidden(), !highlighted);
        EXPECT_EQ(made->maskContainerView()->isHidden(), !highlighted);
        platform::expectPixelNear(picture, inChip, highlighted ? kHalfBlack : kWhite, 4);
        platform::expectPixelNear(picture, inTip, highlighted ? kHalfBlack : kWhite, 4);
        // Right of the chip and above the tip: nothing.
        platform::expectPixelNear(picture, {20 + chip->frame().maxX() + 4, 100 + 8}, kWhite, 4);
        platform::expectPixelNear(picture, {20 + 2, 100 + 20}, kWhite, 4);
    }

    // A trim step writes the new duration into the host's record and shows it.
    item->duration = seconds(12.34);
    made->didUpdateModel();
    // `record` is the object the host gave the item, so this shows that the text was written into
    // it and not into a copy. 12.34 seconds are cut to one decimal.
    EXPECT_EQ(record->bottomLeftString, "12.3s");
    EXPECT_EQ(made->iconsContainerView()->bottomLeftLabel()->text(), "12.3s");

    // Without a record: chips and tip hidden, nothing written.
    item->decorateItem.reset();
    made->configModel(item);
    made->didUpdateModel();
    EXPECT_EQ(item->decorateItem, nullptr);
    // The loop above ended highlighted, so the icons' container is not hidden by that state; the
    // zero alpha comes from the missing record.
    EXPECT_EQ(chip->alpha(), 0);
    EXPECT_EQ(made->iconsContainerView()->bottomLeftTipsContainerView()->alpha(), 0);
}

TEST_F(PIPContainerTest, ChipsAndSignFollowThePartLeftOfTheWindow) {
    auto item = imageItem(0, 5);
    // A lost source makes the sign visible, so its position can be followed along with the chips'.
    item->isResourceLost = true;
    auto made = container(item, CGRect{-30, 0, 240, 40});
    struct Step {
        CGFloat x;
        CGFloat chips, sign;
        CGFloat convertPointX;
    };
    // Chips stand at max(0, -x) and the sign at max(8, -x), which keeps both at the window's left
    // edge. At x -5 the chips move to 5, but the sign stays at its inset of 8. The converted x
    // reads 10 for both 10 and 50.
    for (const auto& step : {Step{-30, 30, 30, -30}, Step{-5, 5, 8, -5}, Step{10, 0, 8, 10}, Step{50, 0, 8, 10}}) {
        SCOPED_TRACE(step.x);
        made->setFrame(CGRect{step.x, 0, 240, 40});
        // The offset is the same in each step, so the differing results come from the frame, which
        // has to be set before this call.
        made->updateContentOffset(CGPoint{0, 0});
        // Part of the update is queued on the main queue, so the positions are settled after the
        // drain and the layout pass.
        runUntilIdle();
        made->layoutIfNeeded();
        EXPECT_EQ(made->convertPoint.x, step.convertPointX);
        EXPECT_EQ(made->iconsContainerView()->frame().minX(), step.chips);
        EXPECT_EQ(made->waringIconView()->frame().minX(), step.sign);
        EXPECT_EQ(made->maskContainerView()->frame().minX(), 0);
    }
}

TEST_F(PIPContainerTest, ScrollUpdatesTheTilesOnlyAfterADrain) {
    auto made = container(videoItem(0, 4, 0), CGRect{0, 0, 192, 40});
    auto strip = made->thumbnailView();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->visibleRect(), (CGRect{0, 0, 192, 40}));
    // Empties the rectangle so that the next value shows when the update ran: still zero right
    // after the call, filled once the queue has drained.
    strip->resetVisibleRect();
    made->updateContentOffset(CGPoint{10, 0});
    EXPECT_EQ(strip->visibleRect(), platform::CGRectZero);
    runUntilIdle();
    EXPECT_EQ(strip->visibleRect(), (CGRect{0, 0, 192, 40}));

    // Partly off the screen's right edge: only the part on screen.
    made->setFrame(CGRect{300, 0, 192, 40});
    made->updateContentOffset(CGPoint{10, 0});
    runUntilIdle();
    // The window ends at x 390, so 390 - 300 = 90 points of the strip remain in view.
    EXPECT_EQ(strip->visibleRect(), (CGRect{0, 0, 90, 40}));

    // Gone before the queue runs: nothing happens.
    made->updateContentOffset(CGPoint{20, 0});
    std::weak_ptr<VantrelPIPContainerView> weak = made;
    // The superview and `made` both own the container, so both must let go. That it then expires
    // shows the queued update doesn't keep it alive.
    made->removeFromSuperview();
    made.reset();
    EXPECT_TRUE(weak.expired());
    // The strip outlives its container through the local pointer. Cleared here, it would show a
    // late update as a rectangle other than zero.
    strip->resetVisibleRect();
    runUntilIdle();
    EXPECT_EQ(strip->visibleRect(), platform::CGRectZero);
}

TEST_F(PIPContainerTest, DragSideAndMaskWidthsFromTheEditor) {
    auto made = container(imageItem(0, 5), CGRect{0, 0, 240, 40});
    auto right = EffectHandlerView::make(EffectHandlerType::right);
    auto onLeft = platform::UIPanGestureRecognizer::make();
    auto onRight = platform::UIPanGestureRecognizer::make();
    source->leftHandler->addGestureRecognizer(onLeft);
    right->addGestureRecognizer(onRight);
    struct Case {
        const char* name;
        std::shared_ptr<platform::UIPanGestureRecognizer> pan;
        // Three answers: true for the left handle, false for another one, and no value when no
        // handle can be told from the gesture.
        std::optional<bool> left;
    };
    for (const auto& c : {Case{"no trim", nullptr, std::nullopt}, Case{"left", onLeft, true},
                          Case{"right", onRight, false},
                          Case{"pan without a view", platform::UIPanGestureRecognizer::make(), std::nullopt}}) {
        SCOPED_TRACE(c.name);
        // The same container answers for each case, so the gesture is read from the data source at
        // the time of the call.
        source->adjustingPanGesture = c.pan;
        EXPECT_EQ(made->isDraggingLeftHandle(), c.left);
    }

    struct Width {
        platform::CMTime video;
        CGFloat track;
        double time;
        CGFloat width;
    };
    // The width is track × time / video: 480 × 2 / 10 = 96 and 200 × 1 / 4 = 50. A zero, negative
    // or invalid video duration gives 0 instead of a division.
    for (const auto& w : {Width{seconds(10), 480, 2, 96}, Width{seconds(10), 480, 0, 0}, Width{seconds(0), 480, 2, 0},
                          Width{platform::CMTime::invalid(), 480, 2, 0}, Width{seconds(-1), 480, 2, 0},
                          Width{seconds(4), 200, 1, 50}}) {
        source->videoDuration = w.video;
        source->trackWidth = w.track;
        EXPECT_EQ(made->maskWidthForTime(seconds(w.time)), w.width);
    }
    // The stub still holds 4 seconds and 200 points, which would give 100 for 2 seconds, so the 0
    // comes from the missing data source.
    made->dataSource.reset();
    EXPECT_EQ(made->isDraggingLeftHandle(), std::nullopt);
    EXPECT_EQ(made->maskWidthForTime(seconds(2)), 0);
}

TEST_F(PIPContainerTest, NoScaleLaysOutNoTilesUntilAValidOne) {
    for (const auto& scale : noScales()) {
        SCOPED_TRACE(scale.name);
        // The container starts at the valid scale of 48 with tiles laid out, so the empty frame
        // below shows that a scale without meaning clears them.
        auto made = container(videoItem(2, 10, 4), CGRect{0, 0, 100, 40});
        made->updatePerThumbWidth(scale.width, scale.duration, false);
        ASSERT_TRUE(made->thumbnailView());
        EXPECT_EQ(made->thumbnailView()->frame(), platform::CGRectZero);
        EXPECT_TRUE(made->thumbnailView()->thumbnailIndexes().empty());
        // A cell's reconfiguration at that scale lays out nothing either.
        made->updatePerThumbWidth(scale.width, scale.duration, true);
        made->configModel(made->model);
        EXPECT_TRUE(made->thumbnailView()->thumbnailIndexes().empty());

        // A valid scale brings the strip back without another configModel. At 96 points a second,
        // x is -(4 - 2) × 96 = -192 and the width 10 × 96 = 960, again ten tiles.
        made->updatePerThumbWidth(96, CMTimeMake(1, 1), false);
        EXPECT_EQ(made->thumbnailView()->frame(), (CGRect{-192, 0, 960, 40}));
        EXPECT_EQ(made->thumbnailView()->thumbnailIndexes().size(), 10u);
        EXPECT_EQ(made->thumbnailView()->thumbnailSize, (platform::CGSize{96, 40}));
        made->removeFromSuperview();
    }
}

}  // namespace
}  // namespace vantrel::testing
