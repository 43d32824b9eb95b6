/*
 * Keeps the tiles of a strip in step with a visible rectangle through three collections:
 * thumbnailIndexes_ holds the tile numbers, visibleThumbnailIndexes_ the shown ones, and
 * thumbnailCellsMapping_ the tiles that exist, shown or blank. A rectangle update creates, shows
 * or blanks tiles, and showing one sends an image request. A blanked tile stays in the map until a
 * layout pass drops it, so one that comes back sooner is reused. Set thumbnailSize and the tile
 * count before the first rectangle, because a tile takes its size and frame only when it is
 * created.
 */
#include "Core/CustomView/EffectThumbnail/EffectThumbnailView.h"

#include <algorithm>
#include <cmath>

#include "Platform/UIKit/UIScreen.h"

namespace vantrel {

using platform::CGRect;

std::shared_ptr<EffectThumbnailView> EffectThumbnailView::make(
    std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider, const platform::CMTimeMapping& mediaTimeMapping,
    std::shared_ptr<EffectTimeConverterProtocol> mediaTimeConverter) {
    return platform::make<EffectThumbnailView>(std::move(thumbnailProvider), mediaTimeMapping,
                                               std::move(mediaTimeConverter));
}

// The provider is used without a null check later on, so it must not be null. The strip starts
// with no tile numbers, so no rectangle can create a tile until a count is set.
EffectThumbnailView::EffectThumbnailView(std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider,
                                         const platform::CMTimeMapping& mediaTimeMapping,
                                         std::shared_ptr<EffectTimeConverterProtocol> mediaTimeConverter)
    : UIView(platform::CGRectZero), mediaTimeConverter_(std::move(mediaTimeConverter)), mediaTimeMapping_(mediaTimeMapping),
      thumbnailProvider_(EffectThumbnailViewProvider::make(std::move(thumbnailProvider))),
      scale_(platform::UIScreen::main()->scale()) {}

// Shrinking from 10 to 6 removes tiles 6 to 9 at once, without waiting for layout, and leaves 0 to
// 5 untouched. Growing only appends numbers; the new tiles appear with the next rectangle update.
// A negative count is taken as 0.
void EffectThumbnailView::updateThumbnailCellsCellProvider(const std::shared_ptr<VantrelCellPool>&, int64_t cellCount) {
    const int64_t n = std::max<int64_t>(cellCount, 0);
    const auto current = static_cast<int64_t>(thumbnailIndexes_.size());
    if (n < current) {
        for (int64_t index = n; index < current; ++index) {
            auto found = thumbnailCellsMapping_.find(index);
            if (found != thumbnailCellsMapping_.end()) {
                // Cleared first so that an image still on its way is refused by the request's
                // callback.
                found->second->isShowingThumbnail = false;
                found->second->removeFromSuperview();
                thumbnailCellsMapping_.erase(found);
            }
        }
        thumbnailIndexes_.resize(static_cast<size_t>(n));
        std::erase_if(visibleThumbnailIndexes_, [n](int64_t index) { return index >= n; });
    } else {
        for (int64_t index = current; index < n; ++index) thumbnailIndexes_.push_back(index);
    }
}

void EffectThumbnailView::setupThumbnailCellsCellCount(int64_t cellCount) {
    updateThumbnailCellsCellProvider(VantrelCellPool::shared(), cellCount);
}

// With a null converter, configureCell sends no requests and shown tiles stay without a new image.
void EffectThumbnailView::updateMediaTimeConverter(std::shared_ptr<EffectTimeConverterProtocol> converter) {
    mediaTimeConverter_ = std::move(converter);
    thumbnailProvider_->thumbnailProvider->cancelAllFetchRequests();
}

CGRect EffectThumbnailView::tileRect(int64_t index) const {
    return CGRect{static_cast<double>(index) * thumbnailSize.width, 0, thumbnailSize.width, thumbnailSize.height};
}

bool EffectThumbnailView::isVisibleIndex(int64_t index) const {
    return std::find(visibleThumbnailIndexes_.begin(), visibleThumbnailIndexes_.end(), index) !=
           visibleThumbnailIndexes_.end();
}

bool EffectThumbnailView::updateVisibleRectVisibleRect(const CGRect& visibleRect) {
    visibleRect_ = visibleRect;
    // The zero rectangle is stored too, but the tiles stay as they are.
    if (visibleRect == platform::CGRectZero) return false;
    const auto parent = superview();
    auto update = [&](int64_t index) {
        const CGRect local = tileRect(index);
        // Without a superview the frame's origin stands in for the conversion; candidateIndexRange
        // does the same, so both work in one coordinate space.
        const CGRect inParent = parent ? convertTo(local, parent) : local.offsetBy(frame().origin.x, frame().origin.y);
        const bool intersects = !inParent.intersection(visibleRect).isNull();  // touching counts
        const bool visible = isVisibleIndex(index);
        if (visible && !intersects) {
            auto found = thumbnailCellsMapping_.find(index);
            if (found != thumbnailCellsMapping_.end()) makeCellInvisible(found->second);
        } else if (!visible && intersects) {
            auto found = thumbnailCellsMapping_.find(index);
            if (found != thumbnailCellsMapping_.end()) makeCellVisible(found->second);
            else createCellAt(index);
        }
    };
    // thumbnailIndexes_ is always 0 … count − 1. A strip can hold thousands of tiles (an
    // image's strip runs from the timeline's start), so only the tiles near the rectangle
    // and the ones shown now are tested, in index order; every other tile neither meets the
    // rectangle nor is shown, so nothing would change for it.
    const auto count = static_cast<int64_t>(thumbnailIndexes_.size());
    const auto [first, last] = candidateIndexRange(visibleRect, count);
    std::vector<int64_t> shownOutside;
    // Copied out before any update, because update erases from visibleThumbnailIndexes_ and would
    // invalidate a loop running over it.
    for (int64_t index : visibleThumbnailIndexes_)
        if ((index < first || index > last) && index >= 0 && index < count) shownOutside.push_back(index);
    std::sort(shownOutside.begin(), shownOutside.end());
    // Splits the copied indexes into those before the candidate range and those after it, which
    // gives one ascending pass. With the empty range {0, -1} all of them land in the second part
    // and are still blanked.
    const auto after = std::upper_bound(shownOutside.begin(), shownOutside.end(), last);
    for (auto it = shownOutside.begin(); it != after; ++it) update(*it);
    for (int64_t index = first; index <= last; ++index) update(index);
    for (auto it = after; it != shownOutside.end(); ++it) update(*it);
    return true;
}

// Works by division instead of testing tiles. With 50-point tiles and a rectangle from x = 100 to
// 200 in the strip, low is 2 - 2 = 0 and high is 4 + 2 = 6. Tile 1, which only touches the
// rectangle at x = 100, is caught by the margin alone.
std::pair<int64_t, int64_t> EffectThumbnailView::candidateIndexRange(const CGRect& visibleRect, int64_t count) const {
    const std::pair<int64_t, int64_t> all{0, count - 1};
    const double width = thumbnailSize.width;
    if (count <= 0 || !std::isfinite(width) || width <= 0) return all;
    CGRect inStrip = visibleRect.offsetBy(-frame().origin.x, -frame().origin.y);
    if (auto parent = superview()) {
        // Only a strip that its superview sees shifted and scaled along x, not turned or
        // mirrored, keeps its tiles in x order under the rectangle.
        const platform::CGPoint origin = convertTo(platform::CGPoint{0, 0}, parent);
        // Unit steps along x and y, seen from the superview, reveal any turn, skew or mirroring
        // relative to the converted origin.
        const platform::CGPoint alongX = convertTo(platform::CGPoint{1, 0}, parent);
        const platform::CGPoint alongY = convertTo(platform::CGPoint{0, 1}, parent);
        // Written as !(a > b), the last test also rejects NaN.
        if (alongX.y != origin.y || alongY.x != origin.x || !(alongX.x > origin.x)) return all;
        inStrip = convertFrom(visibleRect, parent);
    }
    // Two tiles of margin on each side absorb the rounding of the conversions.
    const double low = std::floor(inStrip.minX() / width) - 2;
    const double high = std::ceil(inStrip.maxX() / width) + 2;
    if (!std::isfinite(low) || !std::isfinite(high)) return all;
    const double lastIndex = static_cast<double>(count - 1);
    // Range checks and clamping happen on doubles, so a huge coordinate never reaches the integer
    // cast.
    if (high < 0 || low > lastIndex) return {0, -1};
    return {static_cast<int64_t>(std::max(low, 0.0)), static_cast<int64_t>(std::min(high, lastIndex))};
}

// Tiles keep their images and map entries here. The next rectangle requests images for them again,
// unless a layout pass comes first and removes them.
void EffectThumbnailView::resetVisibleRect() {
    visibleRect_ = platform::CGRectZero;
    visibleThumbnailIndexes_.clear();
}

// Looping over the map directly works because makeCellInvisible leaves the map unchanged. The
// blank tiles wait for the next rectangle or layout pass.
void EffectThumbnailView::resetCellImage() {
    for (const auto& [index, cell] : thumbnailCellsMapping_)
        if (std::find(thumbnailIndexes_.begin(), thumbnailIndexes_.end(), index) != thumbnailIndexes_.end())
            makeCellInvisible(cell);
}

void EffectThumbnailView::createCellAt(int64_t index) {
    auto cells = VantrelCellPool::shared()->provideCellsCount(1);
    // The index stays out of the visible list, so the next rectangle tries it again.
    if (cells.empty()) return;
    auto cell = cells.back();
    cell->thumbnailSize = thumbnailSize;
    const double p = 1 / platform::UIScreen::main()->scale();
    // At scale 2, p is 0.5, so a 50-point tile gets an image view from -0.5 to 50.5.
    cell->thumbnailView->setFrame(CGRect{-p, 0, thumbnailSize.width + 2 * p, thumbnailSize.height});
    // Frame and index must be set before makeCellVisible: the frame decides the request size, the
    // index is the key in both collections.
    cell->setFrame(tileRect(index));
    cell->thumbnailIndex = index;
    addSubview(cell);
    makeCellVisible(cell);
}

void EffectThumbnailView::makeCellVisible(const std::shared_ptr<VantrelCell>& cell) {
    // Set before the request, so an image delivered during the fetch call itself is accepted.
    cell->isShowingThumbnail = true;
    configureCell(cell);
    if (!isVisibleIndex(cell->thumbnailIndex)) visibleThumbnailIndexes_.push_back(cell->thumbnailIndex);
    thumbnailCellsMapping_[cell->thumbnailIndex] = cell;
}

// The tile keeps its place in the map and the view tree; leaving the visible list is what marks it
// for removal in layoutSubviews.
void EffectThumbnailView::makeCellInvisible(const std::shared_ptr<VantrelCell>& cell) {
    cell->thumbnailView->setImage(nullptr);
    cell->isShowingThumbnail = false;
    std::erase(visibleThumbnailIndexes_, cell->thumbnailIndex);
}

void EffectThumbnailView::configureCell(const std::shared_ptr<VantrelCell>& cell) {
    if (!mediaTimeConverter_) return;
    // A tile of 50 by 60 points at scale 2 asks for 60 * 2 * 16 / 9, about 213 pixels a side.
    const double side = std::max(cell->frame().width(), cell->frame().height()) * scale_ * 16 / 9;
    const auto times = EffectThumbnailViewProvider::keyFrameTimeSamplesFrom({cell->thumbnailIndex}, *mediaTimeConverter_);
    // Raising the number makes answers to the tile's earlier requests stale.
    const uint64_t generation = ++cell->requestGeneration;
    cell->requestedTime = times.front();
    // A weak reference, so a pending request does not keep a removed tile alive.
    std::weak_ptr<VantrelCell> weakCell = cell;
    thumbnailProvider_->thumbnailProvider->fetchThumbnailsFor(
        times, platform::CGSize{side, side},
        [weakCell, generation](const platform::CMTime& time, std::shared_ptr<const platform::UIImage> image) {
            auto tile = weakCell.lock();
            if (!tile || !image) return;
            // Only the tile's latest request, and only while the tile is shown.
            if (tile->requestGeneration != generation || !tile->isShowingThumbnail) return;
            // Checks the answer itself: even within the latest request, an image for another time
            // is dropped.
            if (!tile->requestedTime || !(*tile->requestedTime == platform::NSValue(time))) return;
            tile->thumbnailView->setImage(image);
        });
}

// Drops the strip's references to the tile; it does not go back to the pool.
void EffectThumbnailView::recycleCell(const std::shared_ptr<VantrelCell>& cell) {
    cell->thumbnailView->setImage(nullptr);
    cell->isShowingThumbnail = false;
    cell->removeFromSuperview();
    std::erase(visibleThumbnailIndexes_, cell->thumbnailIndex);
    thumbnailCellsMapping_.erase(cell->thumbnailIndex);
}

void EffectThumbnailView::layoutSubviews() {
    UIView::layoutSubviews();
    if (forbidRecycleViews) return;
    // Collected first because recycleCell erases from the map being looped over; the copied
    // pointers also keep each tile alive during the call.
    std::vector<std::shared_ptr<VantrelCell>> stale;
    for (const auto& [index, cell] : thumbnailCellsMapping_)
        if (!isVisibleIndex(index)) stale.push_back(cell);
    for (const auto& cell : stale) recycleCell(cell);
}

}  // namespace vantrel
