/*
 * Keeps a strip of thumbnail tiles in step with a visible rectangle. The tile count sets which
 * indexes exist, and updateVisibleRectVisibleRect then compares each with the rectangle and shows
 * or hides its tile. Showing a tile requests its image, which arrives through a callback that
 * checks the tile still wants it. visibleThumbnailIndexes_ says what is shown, while
 * thumbnailCellsMapping_ also holds hidden tiles until a layout pass removes them.
 */
#include "Core/CustomView/EffectThumbnail/EffectThumbnailView.h"

#include <algorithm>

#include "Platform/UIKit/UIScreen.h"

namespace vantrel {

using platform::CGRect;

std::shared_ptr<EffectThumbnailView> EffectThumbnailView::make(
    std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider, const platform::CMTimeMapping& mediaTimeMapping,
    std::shared_ptr<EffectTimeConverterProtocol> mediaTimeConverter) {
    return platform::make<EffectThumbnailView>(std::move(thumbnailProvider), mediaTimeMapping,
                                               std::move(mediaTimeConverter));
}

EffectThumbnailView::EffectThumbnailView(std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider,
                                         const platform::CMTimeMapping& mediaTimeMapping,
                                         std::shared_ptr<EffectTimeConverterProtocol> mediaTimeConverter)
    : UIView(platform::CGRectZero), mediaTimeConverter_(std::move(mediaTimeConverter)), mediaTimeMapping_(mediaTimeMapping),
      thumbnailProvider_(EffectThumbnailViewProvider::make(std::move(thumbnailProvider))),
      scale_(platform::UIScreen::main()->scale()) {}

// thumbnailIndexes_ holds 0 to n - 1 in order, so its size is also the next index to add. Going
// from 5 to 3 removes tiles 3 and 4 at once; growing adds bare indexes, whose tiles appear with
// the next visible rectangle.
void EffectThumbnailView::updateThumbnailCellsCellProvider(const std::shared_ptr<VantrelCellPool>&, int64_t cellCount) {
    const int64_t n = std::max<int64_t>(cellCount, 0);
    const auto current = static_cast<int64_t>(thumbnailIndexes_.size());
    if (n < current) {
        for (int64_t index = n; index < current; ++index) {
            auto found = thumbnailCellsMapping_.find(index);
            if (found != thumbnailCellsMapping_.end()) {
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

void EffectThumbnailView::updateMediaTimeConverter(std::shared_ptr<EffectTimeConverterProtocol> converter) {
    mediaTimeConverter_ = std::move(converter);
    // Outstanding requests were made for times of the former converter.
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
    // The zero rectangle is stored, but the tiles keep their present state.
    if (visibleRect == platform::CGRectZero) return false;
    auto parent = superview();
    const std::vector<int64_t> indexes = thumbnailIndexes_;
    for (int64_t index : indexes) {
        const CGRect local = tileRect(index);
        // The visible rectangle is in the superview's coordinates, so the tile is converted to
        // them; with no superview, the frame's origin stands in for the conversion.
        const CGRect inParent = parent ? convertTo(local, parent) : local.offsetBy(frame().origin.x, frame().origin.y);
        const bool intersects = !inParent.intersection(visibleRect).isNull();  // touching counts
        const bool visible = isVisibleIndex(index);
        auto found = thumbnailCellsMapping_.find(index);
        // Acts on changes alone: a tile that stays in view is not requested again, so scrolling
        // does not reload it.
        if (visible && !intersects) {
            if (found != thumbnailCellsMapping_.end()) makeCellInvisible(found->second);
        } else if (!visible && intersects) {
            // A tile that left the rectangle may still be in the mapping, because layout has not
            // run or recycling is forbidden. It is reused in place of a second one for the same
            // index.
            if (found != thumbnailCellsMapping_.end()) makeCellVisible(found->second);
            else createCellAt(index);
        }
    }
    return true;
}

void EffectThumbnailView::resetVisibleRect() {
    visibleRect_ = platform::CGRectZero;
    // The tiles stay in the mapping, so the next rectangle reuses them, unless a layout pass comes
    // first and recycles them as no longer visible.
    visibleThumbnailIndexes_.clear();
}

void EffectThumbnailView::resetCellImage() {
    for (const auto& [index, cell] : thumbnailCellsMapping_)
        if (std::find(thumbnailIndexes_.begin(), thumbnailIndexes_.end(), index) != thumbnailIndexes_.end())
            makeCellInvisible(cell);
}

void EffectThumbnailView::createCellAt(int64_t index) {
    auto cells = VantrelCellPool::shared()->provideCellsCount(1);
    // With no tile to be had the index stays out of the visible list, so the next rectangle tries
    // again.
    if (cells.empty()) return;
    auto cell = cells.back();
    cell->thumbnailSize = thumbnailSize;
    const double p = 1 / platform::UIScreen::main()->scale();
    // The image reaches one pixel past the tile on both sides and covers the seams: at scale 2 a
    // tile 40 wide gets an image from -0.5, 41 wide.
    cell->thumbnailView->setFrame(CGRect{-p, 0, thumbnailSize.width + 2 * p, thumbnailSize.height});
    cell->setFrame(tileRect(index));
    // Frame and index must be set before makeCellVisible, which sizes the request by the one and
    // files the tile under the other.
    cell->thumbnailIndex = index;
    addSubview(cell);
    makeCellVisible(cell);
}

void EffectThumbnailView::makeCellVisible(const std::shared_ptr<VantrelCell>& cell) {
    // Set before the request, because the callback refuses an image for a tile not marked as
    // shown, even one delivered during the call.
    cell->isShowingThumbnail = true;
    configureCell(cell);
    if (!isVisibleIndex(cell->thumbnailIndex)) visibleThumbnailIndexes_.push_back(cell->thumbnailIndex);
    thumbnailCellsMapping_[cell->thumbnailIndex] = cell;
}

void EffectThumbnailView::makeCellInvisible(const std::shared_ptr<VantrelCell>& cell) {
    cell->thumbnailView->setImage(nullptr);
    cell->isShowingThumbnail = false;
    std::erase(visibleThumbnailIndexes_, cell->thumbnailIndex);
}

void EffectThumbnailView::configureCell(const std::shared_ptr<VantrelCell>& cell) {
    if (!mediaTimeConverter_) return;
    // A tile of 40 by 60 at scale 3 asks for 60 * 3 * 16 / 9 = 320 pixels. Evaluation runs left to
    // right in double, so 16 / 9 is not an integer division.
    const double side = std::max(cell->frame().width(), cell->frame().height()) * scale_ * 16 / 9;
    const auto times = EffectThumbnailViewProvider::keyFrameTimeSamplesFrom({cell->thumbnailIndex}, *mediaTimeConverter_);
    // Each request takes a new number, so a late answer to an earlier one no longer matches, even
    // if the tile now serves another index.
    const uint64_t generation = ++cell->requestGeneration;
    cell->requestedTime = times.front();
    // Held weakly, so a pending request does not keep a discarded tile alive.
    std::weak_ptr<VantrelCell> weakCell = cell;
    thumbnailProvider_->thumbnailProvider->fetchThumbnailsFor(
        times, platform::CGSize{side, side},
        [weakCell, generation](const platform::CMTime& time, std::shared_ptr<const platform::UIImage> image) {
            auto tile = weakCell.lock();
            if (!tile || !image) return;
            // Only the tile's latest request, and only while the tile is shown.
            if (tile->requestGeneration != generation || !tile->isShowingThumbnail) return;
            if (!tile->requestedTime || !(*tile->requestedTime == platform::NSValue(time))) return;
            tile->thumbnailView->setImage(image);
        });
}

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
    // Collected first, because recycleCell erases from the mapping and would invalidate the
    // iterator of a loop over it.
    std::vector<std::shared_ptr<VantrelCell>> stale;
    for (const auto& [index, cell] : thumbnailCellsMapping_)
        if (!isVisibleIndex(index)) stale.push_back(cell);
    for (const auto& cell : stale) recycleCell(cell);
}

}  // namespace vantrel
