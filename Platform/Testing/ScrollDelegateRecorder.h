#pragma once
// A scroll-view (and collection-view) delegate for tests that logs every callback with the
// scroll view's offset and the clock time at that moment, so tests compare whole sequences.
#include <optional>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/UICollectionViewDelegate.h"

namespace platform {

class ScrollDelegateRecorder : public UICollectionViewDelegate {
public:
    struct Entry {
        // "didScroll", "willBeginDragging", "didEndDragging", "didEndDecelerating",
        // "didEndScrollingAnimation" or "didSelectItem".
        std::string name;
        CGPoint offset;
        double time = 0;
        // didEndDragging only.
        bool willDecelerate = false;
        // didSelectItem only.
        std::optional<IndexPath> indexPath;
    };

    void scrollViewDidScroll(UIScrollView& scrollView) override;
    void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(UIScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(UIScrollView& scrollView) override;
    void collectionViewDidSelectItemAt(UICollectionView& collectionView, const IndexPath& indexPath) override;

    const std::vector<Entry>& entries() const { return entries_; }
    // The names alone, in order.
    std::vector<std::string> names() const;
    // The entries of one kind.
    std::vector<Entry> entriesNamed(const std::string& name) const;
    void clear() { entries_.clear(); }

private:
    void record(const std::string& name, UIScrollView& scrollView);

    std::vector<Entry> entries_;
};

}  // namespace platform
