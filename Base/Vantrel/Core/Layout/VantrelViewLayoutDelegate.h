#pragma once
// What the timeline layout tells its collection view's delegate (the editor view): the
// start and end of a drag, taps, double taps and the offsets of its auto-scroll; it also
// reads the flags of pressed and tapped items here. The layout cross-casts the collection
// view's delegate to this protocol; a delegate that does not conform hears nothing.
// The start and end of a press may reload the collection view synchronously. Main thread
// only.
#include <memory>
#include <optional>

#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/UICollectionView.h"

namespace vantrel {

class VantrelViewLayoutDelegate {
public:
    virtual ~VantrelViewLayoutDelegate() = default;

    // The same requirement as in VantrelViewLayoutDataSource.
    virtual std::shared_ptr<VantrelBaseModel> collectionViewItemAt(platform::UICollectionView& collectionView,
                                                                   const platform::IndexPath& indexPath) = 0;
    // A drag of that item begins.
    virtual void collectionViewStartLongPressItemAt(platform::UICollectionView& collectionView,
                                                    const platform::IndexPath& indexPath) = 0;
    // The drag that began is over (after the drop, if any).
    virtual void collectionViewEndLongPress(platform::UICollectionView& collectionView) = 0;
    // A tap passed on, at `point` in content coordinates.
    virtual void collectionViewDidTap(platform::UICollectionView& collectionView, const platform::CGPoint& point) = 0;
    // The item under that tap, or none for empty space.
    virtual void collectionViewDidTapItemAt(platform::UICollectionView& collectionView,
                                            const std::optional<platform::IndexPath>& indexPath) = 0;
    // A tap on a locked item.
    virtual void collectionViewDidTapLockItemAt(platform::UICollectionView& collectionView,
                                                const platform::IndexPath& indexPath) = 0;
    // A double tap on an item (none for empty space) at `in`, in content coordinates.
    virtual void collectionViewDoubleClick(platform::UICollectionView& collectionView,
                                           const std::optional<platform::IndexPath>& indexPath,
                                           const platform::CGPoint& in) = 0;
    // Apply this content offset now, without animation, as an ordinary scroll.
    virtual void collectionViewAutoScrollToContentOffset(platform::UICollectionView& collectionView,
                                                         const platform::CGPoint& contentOffset) = 0;
};

}  // namespace vantrel
