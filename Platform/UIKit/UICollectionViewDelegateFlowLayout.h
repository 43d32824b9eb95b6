/*
 * Lets a delegate vary a flow layout's metrics by item or section while it is being prepared.
 * UICollectionViewFlowLayout::prepare() finds this interface by a dynamic cast of the collection
 * view's delegate, so only an object deriving from this class is asked. Each answer stands alone:
 * overriding one method leaves the other metrics untouched.
 */
#pragma once
// Per-item and per-section answers a flow layout asks of the collection view's delegate;
// each gives no answer by default, and the layout then uses its own setting.
#include <cstdint>
#include <optional>

#include "Platform/CoreGraphics/UIEdgeInsets.h"
#include "Platform/UIKit/UICollectionViewDelegate.h"

namespace platform {

class UICollectionViewLayout;

// Virtual inheritance leaves a single UICollectionViewDelegate base in a class that reaches it by
// several paths.
class UICollectionViewDelegateFlowLayout : public virtual UICollectionViewDelegate {
public:
    // Asked for each item at every preparation, visible or not, so it should be cheap. The layout
    // raises a negative width or height to 0.
    virtual std::optional<CGSize> collectionViewLayoutSizeForItemAt(UICollectionView& collectionView,
                                                                    UICollectionViewLayout& layout,
                                                                    const IndexPath& indexPath) {
        (void)collectionView;
        (void)layout;
        (void)indexPath;
        return std::nullopt;
    }
    virtual std::optional<UIEdgeInsets> collectionViewLayoutInsetForSectionAt(UICollectionView& collectionView,
                                                                              UICollectionViewLayout& layout,
                                                                              int64_t section) {
        (void)collectionView;
        (void)layout;
        (void)section;
        return std::nullopt;
    }
    // Applied between two lines of the section, not before its first or after its last.
    virtual std::optional<CGFloat> collectionViewLayoutMinimumLineSpacingForSectionAt(UICollectionView& collectionView,
                                                                                      UICollectionViewLayout& layout,
                                                                                      int64_t section) {
        (void)collectionView;
        (void)layout;
        (void)section;
        return std::nullopt;
    }
    // Exact on the section's last line; fuller lines may widen it to reach both edges.
    virtual std::optional<CGFloat> collectionViewLayoutMinimumInteritemSpacingForSectionAt(
        UICollectionView& collectionView, UICollectionViewLayout& layout, int64_t section) {
        (void)collectionView;
        (void)layout;
        (void)section;
        return std::nullopt;
    }
};

}  // namespace platform
