#pragma once
// What a collection view asks of its data source: the counts (asked lazily and kept until
// reloadData()) and a configured cell per visible item, asked during the layout pass.
#include <cstdint>
#include <memory>

#include "Platform/UIKit/IndexPath.h"

namespace platform {

class UICollectionView;
class UICollectionViewCell;

class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;

    virtual int64_t numberOfSectionsIn(UICollectionView& collectionView) {
        (void)collectionView;
        return 1;
    }
    virtual int64_t collectionViewNumberOfItemsInSection(UICollectionView& collectionView, int64_t section) = 0;
    virtual std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAt(UICollectionView& collectionView,
                                                                              const IndexPath& indexPath) = 0;
};

}  // namespace platform
