#pragma once
// What the timeline layout asks of its collection view's data source (the editor view):
// the tracks and their items, the time axis, snap candidates, the floating copy of a
// dragged item, placement checks and drops. The layout cross-casts the collection view's
// data source to this protocol and takes its stated fallback when that fails.
//
// collectionViewItemAt, timelineVideoDuration and timelineTrackWidth have the same
// signatures as in VantrelViewLayoutDelegate and VantrelBaseContainerViewDataSource, so one
// override answers all of them. The drop calls may reload the collection view
// synchronously. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Core/CustomView/VantrelBaseContainerView.h"
#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Core/Model/EffectModel/VantrelSectionModel.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/UICollectionView.h"

namespace vantrel {

class VantrelViewLayoutDataSource {
public:
    virtual ~VantrelViewLayoutDataSource() = default;

    // Item `indexPath.item` of track `indexPath.section`; null when either is out of range.
    virtual std::shared_ptr<VantrelBaseModel> collectionViewItemAt(platform::UICollectionView& collectionView,
                                                                   const platform::IndexPath& indexPath) = 0;
    // The tracks in row order.
    virtual std::vector<std::shared_ptr<VantrelSectionModel>> timelineEffectSectionList() = 0;
    // The length of the whole video.
    virtual platform::CMTime timelineVideoDuration() = 0;
    // The width of the whole video in points.
    virtual platform::CGFloat timelineTrackWidth() = 0;
    // The height of a row or item that has none of its own.
    virtual platform::CGFloat timelineDefaultEffectHeight() = 0;
    // Snap candidates for the item at `indexPath` (the layout passes false). Asked several
    // times per drag move, so the list is lent: it stays valid until the next call or change.
    virtual const std::vector<platform::CMTime>& horizontalAdsorbTimeListWithSelectIndexPath(
        const std::optional<platform::IndexPath>& indexPath, bool needModelAdsorbTime) = 0;
    // A new container showing the item, framed like its cell and in no view; null when there
    // is no cell or no item.
    virtual std::shared_ptr<VantrelBaseContainerView> collectionViewCaptureDraggableViewAtIndexPath(
        platform::UICollectionView& collectionView, const platform::IndexPath& indexPath) = 0;
    // Whether the dragged item fits on track `toSection` with its left edge at `atOriginX`
    // (content coordinates), or at the snap point given (at most one of the two is set).
    virtual bool collectionViewCheckDraggableViewFromIndexPath(platform::UICollectionView& collectionView,
                                                               const platform::IndexPath& indexPath, int64_t toSection,
                                                               platform::CGFloat atOriginX,
                                                               std::optional<platform::CGFloat> startAdsorbPoint,
                                                               std::optional<platform::CGFloat> endAdsorbPoint) = 0;
    // The drop into an existing track, after a true check at that place.
    virtual void collectionViewDidMoveItemAtIndexPath(platform::UICollectionView& collectionView,
                                                      const platform::IndexPath& indexPath, int64_t toSection,
                                                      platform::CGFloat atOriginX,
                                                      std::optional<platform::CGFloat> startAdsorbPoint,
                                                      std::optional<platform::CGFloat> endAdsorbPoint) = 0;
    // The drop onto the new-track slot below the last track.
    virtual void collectionViewDidMoveItemAtIndexPath(platform::UICollectionView& collectionView,
                                                      const platform::IndexPath& indexPath,
                                                      platform::CGFloat toNewTrackAtOriginX,
                                                      std::optional<platform::CGFloat> startAdsorbPoint,
                                                      std::optional<platform::CGFloat> endAdsorbPoint) = 0;
};

}  // namespace vantrel
