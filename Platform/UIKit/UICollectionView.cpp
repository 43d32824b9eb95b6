/*
 * Shows the items of a data source as reusable cells, placed by a layout object. Changes to data,
 * layout or bounds mostly set flags and mark the view; the work happens in layoutSubviews(), which
 * prepares the layout if needed, sets the content size and then compares the wanted elements with
 * those on screen. Views that leave go to pools, by reuse identifier for cells and by kind for
 * decorations, and new ones are taken from there first. Touches passed on by the scroll view
 * become item selection, and interactive movement calls are recorded.
 */
#include "Platform/UIKit/UICollectionView.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>

#include "Platform/Dispatch/MainThread.h"
#include "Platform/Foundation/UsageErrors.h"
#include "Platform/UIKit/InteractiveMovementRecord.h"

namespace platform {

namespace {

std::string describe(const IndexPath& indexPath) {
    std::ostringstream out;
    out << indexPath;
    return out.str();
}

void applyAttributes(UIView& view, const UICollectionViewLayoutAttributes& attributes) {
    if (!(view.frame() == attributes.frame)) view.setFrame(attributes.frame);
    view.setAlpha(attributes.alpha);
    view.setHidden(attributes.isHidden);
}

// A frame the bounds show: one sharing area with them, or an empty one starting inside them.
// The bounds are finite and standardised; frames usually are too, which takes the short way.
bool shows(const CGRect& bounds, const CGRect& frame) {
    const CGFloat x = frame.origin.x, y = frame.origin.y, w = frame.size.width, h = frame.size.height;
    if (w >= 0 && h >= 0 && std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h)) {
        const CGFloat bx = bounds.origin.x, by = bounds.origin.y;
        const CGFloat bx1 = bx + bounds.size.width, by1 = by + bounds.size.height;
        // Touching edges do not count: with bounds from y 0 to 100, a frame starting at y 100 is
        // not shown, and one starting at 99.5 is.
        if (w > 0 && h > 0) return x < bx1 && x + w > bx && y < by1 && y + h > by;
        return x >= bx && x < bx1 && y >= by && y < by1;
    }
    // Frames with negative or non-finite numbers take this slower way through CGRect's own rules.
    if (frame.intersects(bounds)) return true;
    return frame.isEmpty() && !frame.isNull() && bounds.contains(frame.origin);
}

}  // namespace

std::shared_ptr<UICollectionView> UICollectionView::make(const CGRect& frame,
                                                         std::shared_ptr<UICollectionViewLayout> collectionViewLayout) {
    return platform::make<UICollectionView>(frame, std::move(collectionViewLayout));
}

UICollectionView::UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewLayout> collectionViewLayout)
    : UIScrollView(frame), layout_(std::move(collectionViewLayout)) {
    // The other methods use layout_ without a null check, so a missing layout is replaced by a
    // plain one.
    if (!layout_) layout_ = UICollectionViewLayout::make();
}

void UICollectionView::didCreate() {
    UIScrollView::didCreate();
    // Set here and not in the constructor, because a weak reference to this object needs its
    // shared owner to exist first.
    layout_->collectionView_ = weakSelf<UICollectionView>();
    setNeedsLayout();
}

// ---- registration and dequeue ----

void UICollectionView::registerForCellWithReuseIdentifier(CellFactory factory, const std::string& identifier) {
    // A null factory registers plain cells instead of clearing the registration.
    if (!factory) factory = [] { return UICollectionViewCell::make(); };
    cellFactories_[identifier] = std::move(factory);
}

std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const IndexPath& indexPath) {
    auto factory = cellFactories_.find(identifier);
    if (factory == cellFactories_.end()) {
        UsageErrors::record("UICollectionView.dequeueReusableCell: no cell registered for \"" + identifier + "\"");
        // The caller still gets a cell to fill in. It carries no identifier, so recycleCell() will
        // not pool it.
        return UICollectionViewCell::make();
    }
    std::shared_ptr<UICollectionViewCell> cell;
    auto& pool = cellPools_[identifier];
    if (!pool.empty()) {
        // Taken from the front while recycleCell() adds at the back, so the cell that has waited
        // longest goes out first.
        cell = pool.front();
        pool.pop_front();
        cell->prepareForReuse();
    } else {
        cell = factory->second();
        if (!cell) cell = UICollectionViewCell::make();
        cell->reuseIdentifier_ = identifier;
    }
    // The frame is in place before the data source fills the cell, so its code can rely on the
    // cell's final size.
    if (auto attributes = attributesFor(indexPath)) applyAttributes(*cell, *attributes);
    // Remembered so that requestCell() can tell that this cell already has its attributes.
    lastDequeued_ = cell;
    lastDequeuedPath_ = indexPath;
    return cell;
}

std::shared_ptr<UICollectionViewLayoutAttributes> UICollectionView::attributesFor(const IndexPath& indexPath) const {
    // During a pass the attributes are already at hand; the layout is asked for items outside the
    // last pass.
    auto it = passAttributes_.find(indexPath);
    if (it != passAttributes_.end()) return it->second;
    return layout_->layoutAttributesForItemAt(indexPath);
}

std::shared_ptr<UICollectionViewCell> UICollectionView::requestCell(const IndexPath& indexPath) {
    auto source = dataSource.lock();
    if (!source) return nullptr;
    // Forgotten first, so that a cell dequeued for an earlier request cannot pass as the answer to
    // this one.
    lastDequeued_.reset();
    auto cell = source->collectionViewCellForItemAt(*this, indexPath);
    if (!cell) {
        UsageErrors::record("UICollectionView: the data source gave no cell for " + describe(indexPath));
        return nullptr;
    }
    // A cell that the data source made itself, or dequeued for another index path, has not had
    // this item's attributes applied yet.
    const bool dequeuedHere = lastDequeued_.lock() == cell && lastDequeuedPath_ == indexPath;
    if (!dequeuedHere)
        if (auto attributes = attributesFor(indexPath)) applyAttributes(*cell, *attributes);
    return cell;
}

void UICollectionView::recycleCell(const std::shared_ptr<UICollectionViewCell>& cell) {
    // A cell that has since been given another parent is left there.
    if (cell->superview().get() == this) cell->removeFromSuperview();
    const std::string& identifier = cell->reuseIdentifier();
    // Cells without a registered identifier could never be dequeued again, so they are let go.
    if (identifier.empty() || !cellFactories_.count(identifier)) return;
    auto& pool = cellPools_[identifier];
    // The same cell pooled twice could later be handed out for two items at once.
    if (std::find(pool.begin(), pool.end(), cell) == pool.end()) pool.push_back(cell);
}

// ---- data ----

void UICollectionView::ensureCounts() {
    // Counts are asked for once and kept until reloadData(), so validity checks and the layout see
    // the same numbers throughout. With no data source the kept result is zero sections.
    if (counts_) return;
    std::vector<int64_t> counts;
    if (auto source = dataSource.lock()) {
        const int64_t sections = std::max<int64_t>(0, source->numberOfSectionsIn(*this));
        counts.reserve(static_cast<size_t>(sections));
        for (int64_t s = 0; s < sections; ++s)
            counts.push_back(std::max<int64_t>(0, source->collectionViewNumberOfItemsInSection(*this, s)));
    }
    counts_ = std::move(counts);
}

int64_t UICollectionView::numberOfSections() {
    ensureCounts();
    return static_cast<int64_t>(counts_->size());
}

int64_t UICollectionView::numberOfItemsInSection(int64_t section) {
    ensureCounts();
    // An unknown section counts as empty, which lets isValid() reject a bad section without a
    // check of its own.
    if (section < 0 || section >= static_cast<int64_t>(counts_->size())) return 0;
    return (*counts_)[static_cast<size_t>(section)];
}

bool UICollectionView::isValid(const IndexPath& indexPath) {
    return indexPath.item >= 0 && indexPath.item < numberOfItemsInSection(indexPath.section);
}

void UICollectionView::reloadData() {
    assertMainThread();
    // Nothing is fetched here. The next pass asks for the counts, recycles the cells on screen and
    // requests them anew, so several reloads before that pass cost one.
    counts_.reset();
    cellsStale_ = true;
    layout_->invalidateLayout();
    layoutInvalid_ = true;
    setNeedsLayout();
}

void UICollectionView::reloadItemsAt(const std::vector<IndexPath>& indexPaths) {
    assertMainThread();
    // The data source runs inside this method and could release the last outside reference to the
    // view.
    auto keep = strongSelf<UICollectionView>();
    std::vector<IndexPath> unique;
    // A repeated path would otherwise replace the same cell twice.
    for (auto& path : indexPaths)
        if (std::find(unique.begin(), unique.end(), path) == unique.end()) unique.push_back(path);
    bool changed = false;
    for (auto& path : unique) {
        if (!isValid(path)) {
            UsageErrors::record("UICollectionView.reloadItems: index path out of range " + describe(path));
            continue;
        }
        auto it = cells_.find(path);
        // An item that is not on screen needs no work now; it gets a fresh cell when it scrolls
        // in.
        if (it == cells_.end()) continue;
        auto old = it->second;
        // Requested while the old cell is still out of the pool, so a dequeue gives a different
        // cell and the old one stays in place if none comes.
        auto cell = requestCell(path);
        if (!cell) continue;
        cells_[path] = cell;
        if (cell != old) {
            if (cell->superview().get() != this) addSubview(cell);
            recycleCell(old);
            changed = true;
        }
    }
    // Replacement cells were added on top of the other subviews and have to go back to their place
    // in the order.
    if (changed) arrangeReusableViews();
}

// ---- queries ----

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAt(const IndexPath& indexPath) const {
    auto it = cells_.find(indexPath);
    return it == cells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells() const {
    std::vector<std::shared_ptr<UICollectionViewCell>> out;
    for (auto& [path, cell] : cells_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> UICollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> out;
    for (auto& [path, cell] : cells_) out.push_back(path);
    return out;
}

std::optional<IndexPath> UICollectionView::indexPathFor(const std::shared_ptr<UICollectionViewCell>& cell) const {
    for (auto& [path, shown] : cells_)
        if (shown == cell) return path;
    return std::nullopt;
}

std::optional<IndexPath> UICollectionView::indexPathForItemAt(const CGPoint& point) const {
    // Searches the cells on screen, so a point over an item that is scrolled away gives none.
    for (auto& [path, cell] : cells_)
        if (cell->frame().contains(point)) return path;
    return std::nullopt;
}

std::shared_ptr<UICollectionViewLayoutAttributes> UICollectionView::layoutAttributesForItemAt(
    const IndexPath& indexPath) const {
    return layout_->layoutAttributesForItemAt(indexPath);
}

// ---- scrolling ----

void UICollectionView::scrollToItemAt(const IndexPath& indexPath, ScrollPosition position, bool animated) {
    assertMainThread();
    if (!isValid(indexPath)) {
        UsageErrors::record("UICollectionView.scrollToItem: index path out of range " + describe(indexPath));
        return;
    }
    // Runs any pending pass first, so that the frame and the offset limits used below belong to
    // the current data.
    layoutIfNeeded();
    auto attributes = layout_->layoutAttributesForItemAt(indexPath);
    if (!attributes) return;
    const CGRect f = attributes->frame;
    const CGSize b = bounds().size;
    const UIEdgeInsets inset = adjustedContentInset();
    CGPoint p = contentOffset();
    // Each position moves one axis and leaves the other. For a frame from y 500 to 550 in a view
    // 400 high without insets, top gives 500, centeredVertically 525 - 200 = 325, and bottom 550 -
    // 400 = 150.
    switch (position) {
        case ScrollPosition::left: p.x = f.minX() - inset.left; break;
        case ScrollPosition::centeredHorizontally: p.x = f.midX() - b.width / 2; break;
        case ScrollPosition::right: p.x = f.maxX() - b.width + inset.right; break;
        case ScrollPosition::top: p.y = f.minY() - inset.top; break;
        case ScrollPosition::centeredVertically: p.y = f.midY() - b.height / 2; break;
        case ScrollPosition::bottom: p.y = f.maxY() - b.height + inset.bottom; break;
    }
    const CGPoint lo = minimumOffset(), hi = maximumOffset();
    // An item near an end cannot always reach the asked position: a target of 325 with a maximum
    // offset of 300 becomes 300.
    p.x = std::clamp(p.x, lo.x, hi.x);
    p.y = std::clamp(p.y, lo.y, hi.y);
    setContentOffsetAnimated(p, animated);
}

void UICollectionView::layoutWasInvalidated() {
    // The flag makes the next pass call prepare(); the mark below makes that pass happen.
    layoutInvalid_ = true;
    setNeedsLayout();
}

void UICollectionView::boundsChanged() {
    // New bounds can show other items, so a pass is needed even when the layout keeps its
    // attributes; prepare() runs again if the layout asks for it.
    setNeedsLayout();
    if (layout_->shouldInvalidateLayoutForBoundsChange(bounds())) layout_->invalidateLayout();
}

void UICollectionView::contentOffsetDidChange() {
    UIScrollView::contentOffsetDidChange();
    boundsChanged();
}

void UICollectionView::boundsSizeDidChange() {
    UIScrollView::boundsSizeDidChange();
    boundsChanged();
}

// ---- the pass ----

void UICollectionView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // The layout and the data source are called during the pass and could release this view.
    auto keep = strongSelf<UICollectionView>();
    if (layoutInvalid_) {
        // Cleared before the calls, so that an invalidation made while preparing is kept for
        // another round.
        layoutInvalid_ = false;
        layout_->prepare();
        const CGSize old = contentSize();
        setContentSize(layout_->collectionViewContentSize());
        moveBackIfContentShrank(old);
    }
    // Adding and ordering the reusable views marks this view again; that alone needs no
    // second round (the new cells are laid out in this one, after their parent).
    const bool markedBefore = needsLayout();
    updateVisibleViews();
    // Clears the mark when it can come from this pass alone. A mark set earlier, or an
    // invalidation or reload made by the data source meanwhile, leaves the view marked for another
    // round.
    if (!markedBefore && !layoutInvalid_ && !cellsStale_) clearNeedsLayout();
}

void UICollectionView::moveBackIfContentShrank(const CGSize& oldSize) {
    if (!movesOffsetBackWhenContentShrinks()) return;
    const CGSize now = contentSize();
    if (!(now.width < oldSize.width || now.height < oldSize.height)) return;
    // A finger or a running scroll is in charge of the offset, and a jump here would fight it.
    if (isTracking() || isDragging() || isDecelerating() || isAnimatingScroll()) return;
    const CGPoint hi = maximumOffset();
    CGPoint target = contentOffset();
    // Example without insets: in a view 400 high, content shrinking from 1000 to 600 lowers the
    // maximum offset to 200, so an offset of 600 becomes 200 and one of 150 stays.
    if (target.x > hi.x) target.x = hi.x;
    if (target.y > hi.y) target.y = hi.y;
    if (!(target == contentOffset())) setContentOffset(target);
}

void UICollectionView::updateVisibleViews() {
    const CGRect visibleBounds = bounds();
    std::map<IndexPath, std::shared_ptr<UICollectionViewLayoutAttributes>> visible;
    std::map<DecorationKey, std::shared_ptr<UICollectionViewLayoutAttributes>> decorationsWanted;
    if (auto all = layout_->layoutAttributesForElementsIn(visibleBounds)) {
        for (auto& attributes : *all) {
            // A layout may return more than the rectangle asked for, so each element is checked
            // against the bounds again.
            if (!attributes || !shows(visibleBounds, attributes->frame)) continue;
            if (attributes->representedElementCategory() == UICollectionViewLayoutAttributes::ElementCategory::cell) {
                // Keeps a layout that is out of step with the data from making the data source
                // supply items it does not have.
                if (!isValid(attributes->indexPath)) continue;
                // emplace keeps the first entry, so a second set of attributes for the same item
                // is ignored.
                visible.emplace(attributes->indexPath, attributes);
            } else {
                decorationsWanted.emplace(DecorationKey{attributes->representedElementKind().value_or(""),
                                                        attributes->indexPath},
                                          attributes);
            }
        }
    }
    // Stored before any cell is requested, because a dequeue looks up its frame here.
    passAttributes_ = visible;

    // Stale cells and cells that left.
    for (auto it = cells_.begin(); it != cells_.end();) {
        // After a reload even cells still in view are recycled. Their items are requested again
        // below and can be given the same cells from the pool.
        if (cellsStale_ || !visible.count(it->first)) {
            auto cell = it->second;
            it = cells_.erase(it);
            recycleCell(cell);
        } else {
            ++it;
        }
    }
    // Reset before the data source is called, so that a reloadData() from inside that call is
    // noticed at the end of the pass.
    cellsStale_ = false;
    cellZ_.clear();
    for (auto& [path, attributes] : visible) {
        cellZ_[path] = attributes->zIndex;
        auto shown = cells_.find(path);
        if (shown != cells_.end()) {
            if (!(shown->second->frame() == attributes->frame)) shown->second->setFrame(attributes->frame);
            continue;
        }
        auto cell = requestCell(path);
        // An item without a cell stays out of cells_, so a later pass asks for it again.
        if (!cell) continue;
        cells_[path] = cell;
        if (cell->superview().get() != this) addSubview(cell);
    }

    // Decoration views, pooled by kind.
    for (auto it = decorations_.begin(); it != decorations_.end();) {
        if (!decorationsWanted.count(it->first)) {
            auto view = it->second.view;
            if (view->superview().get() == this) view->removeFromSuperview();
            // Pooled under its kind, the first half of the key, so it can return at another index
            // path.
            decorationPools_[it->first.first].push_back(view);
            it = decorations_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [key, attributes] : decorationsWanted) {
        auto shown = decorations_.find(key);
        if (shown != decorations_.end()) {
            shown->second.zIndex = attributes->zIndex;
            if (!(shown->second.view->frame() == attributes->frame)) shown->second.view->setFrame(attributes->frame);
            continue;
        }
        std::shared_ptr<UICollectionReusableView> view;
        auto& pool = decorationPools_[key.first];
        if (!pool.empty()) {
            view = pool.front();
            pool.pop_front();
            view->prepareForReuse();
        } else {
            auto factory = layout_->decorationViewFactory(key.first);
            if (!factory) {
                // A pass can run for every scroll step, so a missing registration is reported once
                // per kind.
                if (reportedKinds_.insert(key.first).second)
                    UsageErrors::record("UICollectionView: no decoration view registered for kind \"" + key.first + "\"");
                continue;
            }
            view = factory();
            if (!view) continue;
            view->reuseIdentifier_ = key.first;
        }
        applyAttributes(*view, *attributes);
        decorations_[key] = {view, attributes->zIndex};
        addSubview(view);
    }
    arrangeReusableViews();
}

// Puts cells and decorations into the lowest subview positions, back to front by zIndex. On a tie,
// cells lie behind decorations, then index path and kind decide, so the order does not change from
// pass to pass. For example, a decoration at -1 lies behind a cell at 0, and one at 0 lies in
// front of it. Other subviews, such as ones added by the owner, end up above them all.
void UICollectionView::arrangeReusableViews() {
    using Key = std::tuple<int64_t, int, IndexPath, std::string>;
    std::vector<std::pair<Key, std::shared_ptr<UIView>>> order;
    order.reserve(cells_.size() + decorations_.size());
    for (auto& [path, cell] : cells_) {
        auto z = cellZ_.find(path);
        order.push_back({Key{z == cellZ_.end() ? 0 : z->second, 0, path, std::string()}, cell});
    }
    for (auto& [key, shown] : decorations_) order.push_back({Key{shown.zIndex, 1, key.second, key.first}, shown.view});
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < order.size(); ++i) {
        const auto& subviews = this->subviews();
        // Views already in position are left alone, so an unchanged order costs no insertions.
        // With subviews B, A and the order A, B, putting A at 0 also brings B to its position.
        if (i < subviews.size() && subviews[i] == order[i].second) continue;
        insertSubviewAt(order[i].second, static_cast<int64_t>(i));
    }
}

// ---- touches ----

void UICollectionView::touchSequenceBegan(const std::shared_ptr<UIView>& hitView, const CGPoint& windowPoint) {
    UIScrollView::touchSequenceBegan(hitView, windowPoint);
    touchIndexPath_.reset();
    touchDownPoint_ = windowPoint;
    touchMovedTooFar_ = false;
    // Climbs from the hit view to the direct child of this view that contains it, so a touch on a
    // label inside a cell finds the cell. A decoration or any other child matches no cell and
    // leaves no path.
    for (auto view = hitView; view && view.get() != this; view = view->superview()) {
        if (view->superview().get() != this) continue;
        for (auto& [path, cell] : cells_)
            if (cell == view) touchIndexPath_ = path;
        break;
    }
}

void UICollectionView::touchSequenceMoved(const CGPoint& windowPoint) {
    UIScrollView::touchSequenceMoved(windowPoint);
    // A move of 6 across and 8 down is exactly 10 and still a tap; 8 and 8 is about 11.3 and is
    // not. The flag stays set for the rest of the touch, even if the finger returns.
    if (std::hypot(windowPoint.x - touchDownPoint_.x, windowPoint.y - touchDownPoint_.y) > 10) touchMovedTooFar_ = true;
}

void UICollectionView::touchSequenceEnded(bool cancelled, bool recognizerTookOver) {
    UIScrollView::touchSequenceEnded(cancelled, recognizerTookOver);
    auto path = touchIndexPath_;
    // Cleared before the delegate is called, so that nothing of this touch remains if the delegate
    // starts other work.
    touchIndexPath_.reset();
    if (cancelled || recognizerTookOver || touchMovedTooFar_ || !path) return;
    // The delegate is held as a scroll view delegate; one that does not also implement the
    // collection view's interface is not told of selections.
    if (auto d = std::dynamic_pointer_cast<UICollectionViewDelegate>(delegate.lock()))
        d->collectionViewDidSelectItemAt(*this, *path);
}

// ---- interactive movement ----

bool UICollectionView::beginInteractiveMovementForItemAt(const IndexPath& indexPath) {
    // The result tells whether the item exists; the call is recorded either way. These four
    // methods move no cells and ask the data source for no reordering.
    const bool valid = isValid(indexPath);
    InteractiveMovementRecord::append({InteractiveMovementRecord::Call::begin, this, indexPath, {}});
    return valid;
}

void UICollectionView::updateInteractiveMovementTargetPosition(const CGPoint& position) {
    InteractiveMovementRecord::append({InteractiveMovementRecord::Call::update, this, {}, position});
}

void UICollectionView::endInteractiveMovement() {
    InteractiveMovementRecord::append({InteractiveMovementRecord::Call::end, this, {}, {}});
}

void UICollectionView::cancelInteractiveMovement() {
    InteractiveMovementRecord::append({InteractiveMovementRecord::Call::cancel, this, {}, {}});
}

}  // namespace platform
