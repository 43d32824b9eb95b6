#pragma once
// The collection view's delegate: the scroll callbacks plus the selection of an item by a
// tap that no gesture recognizer took.
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/UIScrollViewDelegate.h"

namespace platform {

class UICollectionView;

class UICollectionViewDelegate : public virtual UIScrollViewDelegate {
public:
    virtual void collectionViewDidSelectItemAt(UICollectionView& collectionView, const IndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
    }
};

}  // namespace platform
