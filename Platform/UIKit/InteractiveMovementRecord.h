#pragma once
// The process-wide record of interactive-movement calls made on collection views (begin,
// target updates, end, cancel). Nothing moves in the stand-in; tests read the record to see
// what a layout asked for.
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/IndexPath.h"

namespace platform {

class UICollectionView;

class InteractiveMovementRecord {
public:
    enum class Call { begin, update, end, cancel };
    struct Entry {
        Call call;
        const UICollectionView* collectionView;
        // For begin: the item; for update: the target position.
        IndexPath indexPath;
        CGPoint position;
    };

    static void append(const Entry& entry);
    static std::vector<Entry> entries();
    static void clear();
};

}  // namespace platform
