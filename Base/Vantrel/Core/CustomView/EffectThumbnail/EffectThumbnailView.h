#pragma once
// The thumbnail strip of a picture-in-picture item: tile i at x = i × tile width shows the
// frame at the time the converter gives for i. Only tiles touching the visible rectangle
// exist and ask for images; tiles that leave it lose their image and are removed at the
// next layout pass (unless forbidRecycleViews). Main thread only.
//
// Requests are squares of 16/9 the tile's longer side in pixels. A tile takes an image only
// for its latest request and only while shown; a smaller tile count also drops the removed
// indexes from the visible list, so a regrown count recreates their tiles.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Core/CustomView/EffectThumbnail/EffectThumbnailViewProvider.h"
#include "Core/CustomView/EffectThumbnail/VantrelCell.h"
#include "Core/CustomView/EffectThumbnail/VantrelCellPool.h"
#include "Platform/CoreMedia/CMTimeMapping.h"
#include "Platform/UIKit/UIView.h"

namespace vantrel {

class EffectThumbnailView : public platform::UIView {
public:
    static std::shared_ptr<EffectThumbnailView> make(std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider,
                                                     const platform::CMTimeMapping& mediaTimeMapping,
                                                     std::shared_ptr<EffectTimeConverterProtocol> mediaTimeConverter);
    EffectThumbnailView(std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider,
                        const platform::CMTimeMapping& mediaTimeMapping,
                        std::shared_ptr<EffectTimeConverterProtocol> mediaTimeConverter);

    std::string className() const override { return "EffectThumbnailView"; }

    bool forbidRecycleViews = false;
    platform::CGSize thumbnailSize;

    const std::shared_ptr<EffectTimeConverterProtocol>& mediaTimeConverter() const { return mediaTimeConverter_; }
    const platform::CGRect& visibleRect() const { return visibleRect_; }
    const std::vector<int64_t>& thumbnailIndexes() const { return thumbnailIndexes_; }
    const std::vector<int64_t>& visibleThumbnailIndexes() const { return visibleThumbnailIndexes_; }
    const std::map<int64_t, std::shared_ptr<VantrelCell>>& thumbnailCellsMapping() const { return thumbnailCellsMapping_; }
    const platform::CMTimeMapping& mediaTimeMapping() const { return mediaTimeMapping_; }
    const std::shared_ptr<EffectThumbnailViewProvider>& thumbnailProvider() const { return thumbnailProvider_; }
    platform::CGFloat scale() const { return scale_; }

    // Sets the tile count; tiles always come from the shared pool (the argument is unused).
    void updateThumbnailCellsCellProvider(const std::shared_ptr<VantrelCellPool>& cellProvider, int64_t cellCount);
    void setupThumbnailCellsCellCount(int64_t cellCount);
    // Installs a converter and cancels the provider's outstanding requests; shown tiles keep
    // their images until configured again.
    void updateMediaTimeConverter(std::shared_ptr<EffectTimeConverterProtocol> converter);
    // Stores the rectangle (in the superview's coordinates) and brings the tiles in line;
    // false, changing nothing, for the zero rectangle.
    bool updateVisibleRectVisibleRect(const platform::CGRect& visibleRect);
    // Forgets what is visible, so the next rectangle configures every touching tile again.
    void resetVisibleRect();
    // Every existing tile loses its image and leaves the visible list.
    void resetCellImage();

    void layoutSubviews() override;

private:
    platform::CGRect tileRect(int64_t index) const;
    bool isVisibleIndex(int64_t index) const;
    // The indexes [first, last] that can meet the rectangle (in the superview's coordinates),
    // with a margin; every index when the strip is turned or mirrored in its superview;
    // empty (last < first) when none can.
    std::pair<int64_t, int64_t> candidateIndexRange(const platform::CGRect& visibleRect, int64_t count) const;
    void createCellAt(int64_t index);
    void makeCellVisible(const std::shared_ptr<VantrelCell>& cell);
    void makeCellInvisible(const std::shared_ptr<VantrelCell>& cell);
    void configureCell(const std::shared_ptr<VantrelCell>& cell);
    void recycleCell(const std::shared_ptr<VantrelCell>& cell);

    std::shared_ptr<EffectTimeConverterProtocol> mediaTimeConverter_;
    platform::CGRect visibleRect_ = platform::CGRectZero;
    std::vector<int64_t> thumbnailIndexes_;
    std::vector<int64_t> visibleThumbnailIndexes_;
    std::map<int64_t, std::shared_ptr<VantrelCell>> thumbnailCellsMapping_;
    platform::CMTimeMapping mediaTimeMapping_;
    std::shared_ptr<EffectThumbnailViewProvider> thumbnailProvider_;
    platform::CGFloat scale_;
};

}  // namespace vantrel
