#pragma once
// A scroll view that shows items laid out by a UICollectionViewLayout, one cell per visible
// item, reusing cells that leave the screen.
//
// Rules callers rely on:
// - Counts are asked of the data source lazily and kept until reloadData() (no data source:
//   no sections). reloadData() drops them, invalidates the layout, marks the displayed cells
//   stale and the view for layout, and asks nothing; old cells stay until the next pass,
//   which layoutIfNeeded() forces.
// - The pass (layoutSubviews, after the base): prepare() and contentSize when the layout is
//   invalid; the layout's attributes for the bounds, keeping only frames that intersect the
//   bounds; stale cells and cells that left go to their pool and leave the view; each visible
//   item without a cell, in index-path order, is asked of the data source; cells that stay
//   only get their frame again (so a hidden flag set by the data source survives); decoration
//   views likewise, by kind.
// - Dequeue hands out the oldest pooled cell of the identifier after prepareForReuse(), then
//   applies the item's attributes (frame, alpha, hidden); an empty pool makes a new cell (no
//   prepareForReuse()). An unregistered identifier is a usage error and yields a plain cell;
//   a cell that was not dequeued is accepted and dropped when it leaves.
// - Cells and decoration views stay at the back (by zIndex, cells before decorations, then
//   index path); every other subview stays above them, also those added later.
// - Selection: collectionViewDidSelectItemAt on the touch-up of a touch that went down on a
//   cell, moved at most 10 points and saw no recognizer begin or recognise.
// Out-of-range index paths are usage errors and never index past the data.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/UICollectionViewCell.h"
#include "Platform/UIKit/UICollectionViewDataSource.h"
#include "Platform/UIKit/UICollectionViewDelegate.h"
#include "Platform/UIKit/UICollectionViewLayout.h"
#include "Platform/UIKit/UIScrollView.h"

namespace platform {

class UICollectionView : public UIScrollView {
public:
    enum class ScrollPosition { left, centeredHorizontally, right, top, centeredVertically, bottom };
    using CellFactory = std::function<std::shared_ptr<UICollectionViewCell>()>;

    // A factory making cells of class T (constructed from a frame).
    template <typename T>
    static CellFactory cellClass() {
        return [] { return std::static_pointer_cast<UICollectionViewCell>(platform::make<T>(CGRectZero)); };
    }

    static std::shared_ptr<UICollectionView> make(const CGRect& frame,
                                                  std::shared_ptr<UICollectionViewLayout> collectionViewLayout);
    UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewLayout> collectionViewLayout);
    void didCreate() override;

    const std::shared_ptr<UICollectionViewLayout>& collectionViewLayout() const { return layout_; }
    // Stored only: nothing is prefetched.
    bool isPrefetchingEnabled = true;
    std::weak_ptr<UICollectionViewDataSource> dataSource;

    void registerForCellWithReuseIdentifier(CellFactory factory, const std::string& identifier);
    std::shared_ptr<UICollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                                 const IndexPath& indexPath);
    void reloadData();
    // Each path once; for each displayed one, at once, a new cell replaces the displayed one,
    // which is pooled afterwards. Paths not displayed are skipped.
    void reloadItemsAt(const std::vector<IndexPath>& indexPaths);

    int64_t numberOfSections();
    int64_t numberOfItemsInSection(int64_t section);
    // The displayed cell, or null.
    std::shared_ptr<UICollectionViewCell> cellForItemAt(const IndexPath& indexPath) const;
    // In index-path order.
    std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::optional<IndexPath> indexPathFor(const std::shared_ptr<UICollectionViewCell>& cell) const;
    // The first displayed cell, in index-path order, whose frame holds the point (half-open).
    std::optional<IndexPath> indexPathForItemAt(const CGPoint& point) const;
    std::shared_ptr<UICollectionViewLayoutAttributes> layoutAttributesForItemAt(const IndexPath& indexPath) const;

    // Runs a pending pass, then sets the offset that shows the item at that position, clamped
    // to the content range.
    void scrollToItemAt(const IndexPath& indexPath, ScrollPosition position, bool animated);

    // Recorded in InteractiveMovementRecord; nothing moves. Begin is true for a valid path.
    bool beginInteractiveMovementForItemAt(const IndexPath& indexPath);
    void updateInteractiveMovementTargetPosition(const CGPoint& position);
    void endInteractiveMovement();
    void cancelInteractiveMovement();

    void layoutSubviews() override;

    std::string className() const override { return "UICollectionView"; }

protected:
    void contentOffsetDidChange() override;
    void boundsSizeDidChange() override;
    void touchSequenceBegan(const std::shared_ptr<UIView>& hitView, const CGPoint& windowPoint) override;
    void touchSequenceMoved(const CGPoint& windowPoint) override;
    void touchSequenceEnded(bool cancelled, bool recognizerTookOver) override;

private:
    friend class UICollectionViewLayout;
    using DecorationKey = std::pair<std::string, IndexPath>;
    struct DisplayedDecoration {
        std::shared_ptr<UICollectionReusableView> view;
        int64_t zIndex = 0;
    };

    void layoutWasInvalidated();
    void boundsChanged();
    void ensureCounts();
    bool isValid(const IndexPath& indexPath);
    std::shared_ptr<UICollectionViewLayoutAttributes> attributesFor(const IndexPath& indexPath) const;
    std::shared_ptr<UICollectionViewCell> requestCell(const IndexPath& indexPath);
    void recycleCell(const std::shared_ptr<UICollectionViewCell>& cell);
    void updateVisibleViews();
    void arrangeReusableViews();
    void moveBackIfContentShrank(const CGSize& oldSize);

    std::shared_ptr<UICollectionViewLayout> layout_;
    std::optional<std::vector<int64_t>> counts_;
    bool layoutInvalid_ = true;
    bool cellsStale_ = false;
    std::map<std::string, CellFactory> cellFactories_;
    std::map<std::string, std::deque<std::shared_ptr<UICollectionViewCell>>> cellPools_;
    std::map<std::string, std::deque<std::shared_ptr<UICollectionReusableView>>> decorationPools_;
    std::map<IndexPath, std::shared_ptr<UICollectionViewCell>> cells_;
    std::map<IndexPath, int64_t> cellZ_;
    std::map<DecorationKey, DisplayedDecoration> decorations_;
    std::set<std::string> reportedKinds_;
    // The attributes of the visible items at the last pass.
    std::map<IndexPath, std::shared_ptr<UICollectionViewLayoutAttributes>> passAttributes_;
    // The cell the last dequeue handed out, and for which item.
    std::weak_ptr<UICollectionViewCell> lastDequeued_;
    IndexPath lastDequeuedPath_;
    // The touch that may select an item.
    std::optional<IndexPath> touchIndexPath_;
    CGPoint touchDownPoint_;
    bool touchMovedTooFar_ = false;
};

}  // namespace platform
