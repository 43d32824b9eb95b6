/*
 * Checks a strip of thumbnail tiles: which tiles a visible rectangle shows, which images they ask
 * for, and when tiles and late answers are dropped. Most tests drive one path: set a tile count,
 * pass a rectangle in the parent's coordinates, read the requests the leaf provider recorded, then
 * answer them by hand through their completions. Hiding a tile and removing it are separate steps,
 * since removal waits for a layout pass unless the count shrinks. The last test swaps the manual
 * leaf for a real video provider and compares rendered pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "Core/CustomView/EffectThumbnail/EffectThumbnailView.h"
#include "Core/CustomView/EffectThumbnail/VantrelCellPool.h"
#include "Core/Tool/ThumbnailProvider/EffectThumbnailProviderFactory.h"
#include "Core/Tool/TimeConverter/EffectLinearTimeConverter.h"
#include "Core/Tool/TimeConverter/EffectOuterTimeConverter.h"
#include "Platform/UIKit/Render.h"
#include "ThumbnailTestSupport.h"

namespace vantrel {
namespace {

using platform::CGRect;
using platform::CMTime;
using platform::CMTimeIdentical;
using platform::CMTimeMake;
using platform::NSValue;
using platform::UIView;
using testing::ManualLeafProvider;
using testing::solidImage;

// Tile i shows i seconds (one second per tile), on a 0.25 s key-frame grid.
std::shared_ptr<EffectTimeConverterProtocol> secondPerTile() {
    // Whole seconds already lie on the 0.25 s grid (5 s is 20 steps), so snapping to key frames
    // changes no tile's time and a request's seconds equal its tile index.
    auto linear = EffectLinearTimeConverter::make(0, 1, 1000);
    linear->keyFrameScale = 0.25;
    return EffectOuterTimeConverter::make(linear);
}

TEST(TilePoolTests, TilesAreNewBlackAndOnePixelWider) {
    auto pool = VantrelCellPool::shared();
    EXPECT_EQ(pool->queue->label(), "com.Vantrel.VantrelCellPool");
    EXPECT_TRUE(pool->provideCellsCount(0).empty());
    EXPECT_TRUE(pool->provideCellsCount(-2).empty());
    // Both results stay held while they are compared, so differing pointers prove two separate
    // tiles.
    auto a = pool->provideCellsCount(1), b = pool->provideCellsCount(1);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NE(a[0], b[0]);
    EXPECT_EQ(pool->provideCellsCount(3).size(), 3u);
    const auto& tile = a[0];
    EXPECT_EQ(tile->thumbnailIndex, 0);
    EXPECT_TRUE(platform::isEqual(tile->backgroundColor(), platform::UIColor::make(0, 0, 0, 1)));
    // The tile has no size yet, so the image view's width is just the overhang: a third of a point
    // on each side, 2/3 in total. At screen scale 3 a third of a point is one pixel.
    EXPECT_EQ(tile->thumbnailView->frame(), (CGRect{-1.0 / 3, 0, 2.0 / 3, 0}));
    EXPECT_EQ(tile->thumbnailView->contentMode(), platform::UIViewContentMode::scaleAspectFill);
    EXPECT_TRUE(tile->thumbnailView->clipsToBounds());
}

// Ten tiles of 48 × 40 fill a strip placed at x = 100, so tile i covers 100 + 48 i to 148 + 48 i
// in the parent. The offset makes a mix-up of strip and parent coordinates show as wrong tiles.
class StripTests : public testing::ThumbnailFixture {
protected:
    void SetUp() override {
        ThumbnailFixture::SetUp();
        // The leaf keeps each completion until the test calls it, so no image arrives by itself.
        leaf = ManualLeafProvider::make();
        parent = UIView::make(CGRect{0, 0, 1000, 40});
        strip = EffectThumbnailView::make(leaf, {}, secondPerTile());
        strip->thumbnailSize = {48, 40};
        strip->setFrame(CGRect{100, 0, 480, 40});
        parent->addSubview(strip);
        strip->setupThumbnailCellsCellCount(10);
    }
    // A rectangle (in the parent's coordinates) inside tiles first…last, touching no neighbour.
    CGRect over(int first, int last) const { return CGRect{100.0 + 48 * first + 1, 0, 48.0 * (last - first + 1) - 2, 40}; }
    std::vector<int64_t> visible() const { return strip->visibleThumbnailIndexes(); }
    // Looks up with find, so asking for a missing index gives null and leaves the mapping as it
    // was.
    std::shared_ptr<VantrelCell> tile(int64_t index) const {
        auto found = strip->thumbnailCellsMapping().find(index);
        return found == strip->thumbnailCellsMapping().end() ? nullptr : found->second;
    }
    bool isSubview(const std::shared_ptr<VantrelCell>& cell) const { return cell && cell->superview() == strip; }

    std::shared_ptr<ManualLeafProvider> leaf;
    std::shared_ptr<UIView> parent;
    std::shared_ptr<EffectThumbnailView> strip;
};

TEST_F(StripTests, TilesTouchingTheRectangleAskForOneKeyFrameEach) {
    // A zero rectangle reports false and starts no request, even though the tile count is already
    // set.
    EXPECT_FALSE(strip->updateVisibleRectVisibleRect(platform::CGRectZero));
    EXPECT_TRUE(leaf->fetches.empty());

    // Touching tile 5 at its left edge only is enough.
    EXPECT_TRUE(strip->updateVisibleRectVisibleRect(CGRect{100.0 + 48 * 5 - 10, 0, 10, 40}));
    // The rectangle spans 330 to 340. Tile 4 covers 292 to 340 and tile 5 begins at 340, so a
    // shared edge of zero width counts as visible.
    EXPECT_EQ(visible(), (std::vector<int64_t>{4, 5}));
    ASSERT_EQ(leaf->fetches.size(), 2u);
    EXPECT_EQ(leaf->fetches[0].size, (platform::CGSize{256, 256}));  // 48 × 3 × 16/9
    ASSERT_EQ(leaf->fetches[1].times.size(), 1u);
    EXPECT_TRUE(CMTimeIdentical(leaf->fetches[1].times[0].timeValue(), CMTimeMake(5000, 1000)));
    EXPECT_TRUE(isSubview(tile(5)));
    EXPECT_EQ(tile(5)->frame(), (CGRect{240, 0, 48, 40}));
    // The image reaches a third of a point past both sides of its 48-point tile, so neighbouring
    // images overlap at the seam; the height gets no such margin.
    const CGRect imageFrame = tile(5)->thumbnailView->frame();
    EXPECT_NEAR(imageFrame.origin.x, -1.0 / 3, 1e-9);
    EXPECT_NEAR(imageFrame.size.width, 48 + 2.0 / 3, 1e-9);
    EXPECT_EQ(imageFrame.size.height, 40);

    // The same rectangle again asks for nothing.
    strip->updateVisibleRectVisibleRect(CGRect{100.0 + 48 * 5 - 10, 0, 10, 40});
    EXPECT_EQ(leaf->fetches.size(), 2u);
    EXPECT_EQ(strip->visibleRect(), (CGRect{100.0 + 48 * 5 - 10, 0, 10, 40}));
}

TEST_F(StripTests, TilesLeavingTheRectangleAreRecycledAtLayoutUnlessForbidden) {
    for (bool forbid : {false, true}) {
        SCOPED_TRACE(forbid);
        // Builds a new leaf and strip for the second round; otherwise its request counts and tiles
        // would carry over from the first.
        SetUp();
        strip->forbidRecycleViews = forbid;
        strip->updateVisibleRectVisibleRect(over(0, 2));
        // Answers with the exact time that was asked for, because a tile refuses an image
        // delivered for another time.
        for (auto& fetch : leaf->fetches) fetch.completion(fetch.times[0].timeValue(), solidImage(2, 2));
        auto first = tile(0);
        ASSERT_TRUE(first->thumbnailView->image());

        // Tiles 0 and 1 leave, 2 stays and 3 is new. A leaving tile loses its image at once,
        // whether or not recycling is forbidden.
        strip->updateVisibleRectVisibleRect(over(2, 3));
        EXPECT_EQ(visible(), (std::vector<int64_t>{2, 3}));
        EXPECT_FALSE(first->thumbnailView->image());
        EXPECT_TRUE(isSubview(first));  // until the next layout pass
        strip->setNeedsLayout();
        strip->layoutIfNeeded();
        EXPECT_EQ(isSubview(first), forbid);
        EXPECT_EQ(tile(0) != nullptr, forbid);
        EXPECT_TRUE(isSubview(tile(2)));
        EXPECT_TRUE(tile(2)->thumbnailView->image());

        // Coming back makes (or shows again) a tile, with a new request.
        const size_t before = leaf->fetches.size();
        strip->updateVisibleRectVisibleRect(over(0, 0));
        EXPECT_EQ(leaf->fetches.size(), before + 1);
        // The test still holds the old tile, so a new one cannot reuse its address and the pointer
        // comparison is reliable.
        EXPECT_EQ(tile(0) == first, forbid);
    }
}

// An image's strip runs from the timeline's start, so mid-timeline it holds thousands of
// tiles far to the left of the screen. Whatever the placement (shifted by a fraction of a
// point, scaled, turned), the tiles shown are exactly those whose frame meets the
// rectangle, and the new ones ask for their images in index order.
TEST_F(StripTests, ALongStripShowsExactlyTheTilesUnderTheRectangle) {
    struct Placement {
        const char* name;
        platform::CGAffineTransform transform;
    };
    const Placement placements[] = {
        {"shifted", platform::CGAffineTransform::identity()},
        {"scaled", platform::CGAffineTransform::makeScale(0.5, 1)},
        {"turned", platform::CGAffineTransform::makeRotation(0.3)},
        {"mirrored", platform::CGAffineTransform::makeScale(-1, 1)},
    };
    constexpr int64_t count = 5000;
    // The rectangles run in sequence on one strip, so each update starts from the tiles the
    // previous one left. In the shifted placement the third spans 47.25 to 143.25 and shows tiles
    // 3000 to 3003, the outer two by their edges alone.
    const CGRect rectangles[] = {
        {0, 0, 390, 40},             // the screen
        {7.25, 0, 390, 40},          // a small scroll step
        {-0.75 + 48, 0, 96, 40},     // edges exactly on tile edges (touching counts)
        {-5000, 0, 10, 40},          // a far jump
        {400, 0, -390, 40},          // a rectangle with a negative width
        {0, 100, 390, 40},           // below the strip: nothing shown
        {-48.0 * 3000, 0, 1e7, 40},  // wider than the whole strip
    };
    for (const auto& placement : placements) {
        SCOPED_TRACE(placement.name);
        SetUp();
        strip->setTransform(placement.transform);
        // Tile 3000 starts at 0.75 points left of the parent's origin.
        strip->setFrame(CGRect{-48.0 * 3000 - 0.75, 0, 48.0 * count, 40});
        strip->setupThumbnailCellsCellCount(count);
        for (const CGRect& rectangle : rectangles) {
            SCOPED_TRACE(::testing::Message() << rectangle);
            std::vector<int64_t> expected, requested;
            // Works out the answer the slow way, testing each tile's converted frame. The test is
            // isNull and not emptiness, because rectangles that merely touch intersect in a
            // zero-width rectangle that is not null.
            for (int64_t index = 0; index < count; ++index)
                if (!strip->convertTo(CGRect{48.0 * index, 0, 48, 40}, parent).intersection(rectangle).isNull())
                    expected.push_back(index);
            std::vector<int64_t> before = visible();
            // Tiles that stay visible may precede new ones in the list, and set_difference needs
            // sorted input.
            std::sort(before.begin(), before.end());
            const size_t fetched = leaf->fetches.size();
            strip->updateVisibleRectVisibleRect(rectangle);
            std::vector<int64_t> shown = visible();
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(shown, expected);
            // With one second per tile the requested time is the index. The list is left unsorted
            // so that the comparison also checks the order of the requests.
            for (size_t i = fetched; i < leaf->fetches.size(); ++i)
                requested.push_back(static_cast<int64_t>(leaf->fetches[i].times[0].timeValue().seconds()));
            std::vector<int64_t> fresh;
            std::set_difference(expected.begin(), expected.end(), before.begin(), before.end(), std::back_inserter(fresh));
            EXPECT_EQ(requested, fresh);
        }
    }
}

TEST_F(StripTests, ShrinkingRemovesTilesAtOnceAndRegrowingRecreatesThem) {
    strip->updateVisibleRectVisibleRect(over(0, 9));
    for (auto& fetch : leaf->fetches) fetch.completion(fetch.times[0].timeValue(), solidImage(2, 2));
    auto kept = tile(3), removed = tile(7);
    // No layout pass follows: shrinking must take tiles 4 to 9 out of the view and the mapping by
    // itself.
    strip->setupThumbnailCellsCellCount(4);
    EXPECT_EQ(strip->thumbnailIndexes(), (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_FALSE(isSubview(removed));
    EXPECT_FALSE(tile(7));
    EXPECT_EQ(visible(), (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_TRUE(kept->thumbnailView->image());

    // The removed indexes left the visible list too, so the same rectangle brings them back.
    strip->setupThumbnailCellsCellCount(10);
    const size_t before = leaf->fetches.size();
    strip->updateVisibleRectVisibleRect(over(0, 9));
    // Tiles 0 to 3 remained visible and ask for nothing; indexes 4 to 9 make the six new requests.
    EXPECT_EQ(leaf->fetches.size(), before + 6);
    EXPECT_TRUE(isSubview(tile(7)));

    strip->setupThumbnailCellsCellCount(0);
    EXPECT_TRUE(strip->thumbnailCellsMapping().empty());
    EXPECT_TRUE(strip->subviews().empty());
    strip->updateVisibleRectVisibleRect(over(0, 9));
    EXPECT_TRUE(strip->thumbnailCellsMapping().empty());
}

TEST_F(StripTests, ResettingAndNewConvertersAskAgain) {
    strip->updateVisibleRectVisibleRect(over(0, 1));
    for (auto& fetch : leaf->fetches) fetch.completion(fetch.times[0].timeValue(), solidImage(2, 2));
    EXPECT_EQ(leaf->fetches.size(), 2u);

    // A new converter cancels pending requests but leaves the images and the visible list alone.
    // It takes the reset below for the same rectangle to ask again, which brings the count from 2
    // to 4.
    strip->updateMediaTimeConverter(secondPerTile());
    EXPECT_EQ(leaf->cancelCount, 1);
    EXPECT_TRUE(tile(0)->thumbnailView->image());  // kept until configured again

    strip->resetVisibleRect();
    EXPECT_EQ(strip->visibleRect(), platform::CGRectZero);
    EXPECT_TRUE(visible().empty());
    strip->updateVisibleRectVisibleRect(over(0, 1));
    EXPECT_EQ(leaf->fetches.size(), 4u);

    // Clears the images and also empties the visible list, so a later update treats the tiles as
    // new.
    strip->resetCellImage();
    EXPECT_FALSE(tile(0)->thumbnailView->image());
    EXPECT_TRUE(visible().empty());
}

TEST_F(StripTests, StaleAndLateImagesAreRejected) {
    strip->updateVisibleRectVisibleRect(over(0, 0));
    // A copy, not a reference: later requests grow the vector and could move its elements.
    auto first = leaf->fetches.at(0);
    auto cell = tile(0);

    // A time other than the one asked for is not shown.
    first.completion(CMTimeMake(7, 1), solidImage(2, 2));
    EXPECT_FALSE(cell->thumbnailView->image());

    // Hidden and shown again: the first request's late image is refused, the new one taken.
    strip->updateVisibleRectVisibleRect(over(3, 3));
    strip->updateVisibleRectVisibleRect(over(0, 0));
    ASSERT_EQ(leaf->fetches.size(), 3u);
    // Both requests for tile 0 carry the same time, so matching the time is not enough to refuse
    // this answer; the tile must also tell an old request from its current one.
    first.completion(first.times[0].timeValue(), solidImage(2, 2));
    EXPECT_FALSE(cell->thumbnailView->image());
    auto fresh = solidImage(3, 3);
    leaf->fetches[2].completion(leaf->fetches[2].times[0].timeValue(), fresh);
    EXPECT_EQ(cell->thumbnailView->image(), fresh);

    // While hidden, its own latest request is refused too; after recycling nothing happens.
    strip->updateVisibleRectVisibleRect(over(5, 5));
    leaf->fetches[2].completion(leaf->fetches[2].times[0].timeValue(), solidImage(2, 2));
    EXPECT_FALSE(cell->thumbnailView->image());
    // This is the request for tile 3, hidden since the rectangle went back to tile 0.
    auto late = leaf->fetches[1];
    strip->layoutIfNeeded();
    cell.reset();
    late.completion(late.times[0].timeValue(), solidImage(2, 2));
    // The check is that the late completion returns normally; there is no tile state left to
    // compare.
    SUCCEED();
}

TEST_F(StripTests, KeyFrameSamplesFollowTheConverter) {
    auto converter = secondPerTile();
    EXPECT_TRUE(EffectThumbnailViewProvider::keyFrameTimeSamplesFrom({}, *converter).empty());
    // Index i maps to 0.1 + 0.2 i seconds, then down to the 0.25 s grid: 0.1 gives 0, 0.3 gives
    // 0.25 and 0.9 gives 0.75. Rounding to the nearest step would turn 0.9 into 1.0.
    auto linear = EffectLinearTimeConverter::make(0.1, 0.2, 1000);
    linear->keyFrameScale = 0.25;
    const auto samples = EffectThumbnailViewProvider::keyFrameTimeSamplesFrom({0, 1, 4}, *linear);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].timeValue(), CMTimeMake(0, 1000));
    EXPECT_EQ(samples[1].timeValue(), CMTimeMake(250, 1000));
    EXPECT_EQ(samples[2].timeValue(), CMTimeMake(750, 1000));
}

TEST_F(StripTests, AVideoStripShowsADifferentFrameOnEveryTile) {
    auto factory = EffectThumbnailProviderFactory::make();
    auto model = VantrelPIPModel::make();
    const auto url = platform::URL::fileURLWithPath(testing::mediaPath("v10s_gray.mp4"));
    model->type = EffectSourceType::video;
    model->url = url;
    model->asset = platform::AVURLAsset::make(url);
    auto provider = factory->providerForSource(model);
    ASSERT_TRUE(provider);

    auto host = UIView::make(CGRect{0, 0, 480, 40});
    auto video = EffectThumbnailView::make(provider, {}, secondPerTile());
    video->thumbnailSize = {48, 40};
    video->setFrame(CGRect{0, 0, 480, 40});
    host->addSubview(video);
    video->setupThumbnailCellsCellCount(10);
    video->updateVisibleRectVisibleRect(CGRect{0, 0, 480, 40});
    ASSERT_TRUE(runUntil([&] {
        for (const auto& [index, cell] : video->thumbnailCellsMapping())
            if (!cell->thumbnailView->image()) return false;
        // The size check matters because an empty mapping passes the loop above without a single
        // image.
        return video->thumbnailCellsMapping().size() == 10;
    }));

    auto picture = platform::render(host);
    ASSERT_TRUE(picture);
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    EXPECT_TRUE(picture->cgImage().writePNG(std::string(TEST_OUTPUT_DIR) + "/video_strip.png"));
    // Tile i shows frame 10 i, whose grey is 20 + 20 i.
    for (int i = 0; i < 10; ++i) {
        // Samples the middle of each tile, away from the overlapping seams; the factor 3 turns
        // points into pixels. Neighbouring tiles differ by 20 grey levels, so a tolerance of 2
        // still catches a tile showing its neighbour's frame.
        const auto pixel = picture->cgImage().pixelAt((48 * i + 24) * 3, 20 * 3);
        ASSERT_TRUE(pixel);
        EXPECT_NEAR(pixel->g, 20 + 20 * i, 2) << "tile " << i;
    }
}

}  // namespace
}  // namespace vantrel
