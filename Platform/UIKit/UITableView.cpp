/*
 * Shows a data source's rows as cells, keeping cells only for rows that meet the visible bounds.
 * Section and row positions are computed by ensureGeometry() and reused until reloadData() marks
 * them stale. A layout pass sets the content size, returns cells that are no longer needed to
 * pools kept by identifier, and then asks the data source for the missing ones. Because recycling
 * comes first, a cell that scrolled off can be dequeued for a new row in the same pass.
 */
#include "Platform/UIKit/UITableView.h"

#include <algorithm>

#include "Platform/Foundation/UsageErrors.h"

namespace platform {

std::shared_ptr<UITableView> UITableView::make(const CGRect& frame) { return platform::make<UITableView>(frame); }

UITableView::UITableView(const CGRect& frame) : UIScrollView(frame) {}

void UITableView::didCreate() {
    UIScrollView::didCreate();
    setNeedsLayout();
}

void UITableView::registerForCellReuseIdentifier(CellFactory factory, const std::string& identifier) {
    // An empty factory is replaced by a plain one, so dequeuing can call whatever is stored.
    if (!factory) factory = [] { return UITableViewCell::make(); };
    factories_[identifier] = std::move(factory);
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto& pool = pools_[identifier];
    if (!pool.empty()) {
        auto cell = pool.front();
        pool.pop_front();
        // Only pooled cells get this call; a cell fresh from its factory does not.
        cell->prepareForReuse();
        return cell;
    }
    auto factory = factories_.find(identifier);
    if (factory == factories_.end()) return nullptr;
    auto cell = factory->second();
    if (!cell) cell = UITableViewCell::make();
    // recycle() uses this identifier to find the pool the cell goes back to.
    cell->reuseIdentifier_ = identifier;
    return cell;
}

void UITableView::reloadData() {
    // Nothing is fetched here, so several calls before the next layout pass cost one rebuild of
    // the cells.
    reloadPending_ = true;
    geometryValid_ = false;
    setNeedsLayout();
}

void UITableView::ensureGeometry() {
    if (geometryValid_) return;
    // Set before the data source is asked, so a geometry query it makes from inside its answers
    // returns what has been built so far instead of recursing.
    geometryValid_ = true;
    sections_.clear();
    auto source = dataSource.lock();
    if (!source) return;
    // The delegate is held as a scroll view delegate; one that does not also implement the table
    // interface leaves the rows at rowHeight.
    auto rowDelegate = std::dynamic_pointer_cast<UITableViewDelegate>(delegate.lock());
    const int64_t count = std::max<int64_t>(0, source->numberOfSectionsIn(*this));
    CGFloat y = 0;
    for (int64_t s = 0; s < count; ++s) {
        SectionGeometry section;
        section.top = y;
        CGFloat rowY = y + sectionHeaderHeight;
        const int64_t rows = std::max<int64_t>(0, source->tableViewNumberOfRowsInSection(*this, s));
        for (int64_t r = 0; r < rows; ++r) {
            CGFloat h = rowHeight;
            if (rowDelegate)
                if (auto answer = rowDelegate->tableViewHeightForRowAt(*this, {s, r})) h = *answer;
            h = std::max<CGFloat>(0, h);
            section.rowTops.push_back(rowY);
            section.rowHeights.push_back(h);
            rowY += h;
        }
        // With a header of 28, two rows of 44 and a footer of 10, the first section has row tops
        // 28 and 72 and height 126, so the next one starts at 126.
        section.height = rowY + sectionFooterHeight - y;
        y += section.height;
        sections_.push_back(std::move(section));
    }
}

int64_t UITableView::numberOfSections() {
    ensureGeometry();
    return static_cast<int64_t>(sections_.size());
}

int64_t UITableView::numberOfRowsInSection(int64_t section) {
    ensureGeometry();
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return 0;
    return static_cast<int64_t>(sections_[static_cast<size_t>(section)].rowTops.size());
}

CGRect UITableView::rectForSection(int64_t section) {
    ensureGeometry();
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return CGRectZero;
    const auto& s = sections_[static_cast<size_t>(section)];
    return {0, s.top, bounds().width(), s.height};
}

CGRect UITableView::rectForRowAt(const IndexPath& indexPath) {
    // The row count is 0 for a section out of range, so this one test covers both indexes and also
    // builds the geometry read below.
    if (indexPath.item < 0 || indexPath.item >= numberOfRowsInSection(indexPath.section)) return CGRectZero;
    const auto& s = sections_[static_cast<size_t>(indexPath.section)];
    const auto row = static_cast<size_t>(indexPath.item);
    return {0, s.rowTops[row], bounds().width(), s.rowHeights[row]};
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAt(const IndexPath& indexPath) const {
    auto it = cells_.find(indexPath);
    return it == cells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() const {
    std::vector<std::shared_ptr<UITableViewCell>> out;
    for (auto& [path, cell] : cells_) out.push_back(cell);
    return out;
}

void UITableView::recycle(const std::shared_ptr<UITableViewCell>& cell) {
    if (cell->superview().get() == this) cell->removeFromSuperview();
    // A cell without a registered identifier is not pooled; the table just lets go of it.
    if (cell->reuseIdentifier().empty() || !factories_.count(cell->reuseIdentifier())) return;
    pools_[cell->reuseIdentifier()].push_back(cell);
}

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    auto keep = strongSelf<UITableView>();
    // Taken and cleared at the start, so a reloadData() made by the data source during this pass
    // stays pending for the next one.
    const bool reload = reloadPending_;
    reloadPending_ = false;
    ensureGeometry();
    const CGFloat width = bounds().width();
    CGFloat height = 0;
    for (auto& s : sections_) height += s.height;
    setContentSize({width, height});

    const CGRect visible = bounds();
    std::map<IndexPath, CGRect> rows;
    for (size_t s = 0; s < sections_.size(); ++s) {
        const auto& section = sections_[s];
        for (size_t r = 0; r < section.rowTops.size(); ++r) {
            const CGRect frame{0, section.rowTops[r], width, section.rowHeights[r]};
            // Row frames and bounds share content coordinates: at offset 100 a table 600 high
            // shows 100 to 700.
            if (frame.intersects(visible)) rows[{static_cast<int64_t>(s), static_cast<int64_t>(r)}] = frame;
        }
    }
    for (auto it = cells_.begin(); it != cells_.end();) {
        // A reload recycles visible cells too, since their rows may have changed.
        if (reload || !rows.count(it->first)) {
            auto cell = it->second;
            it = cells_.erase(it);
            recycle(cell);
        } else {
            ++it;
        }
    }
    auto source = dataSource.lock();
    for (auto& [path, frame] : rows) {
        auto shown = cells_.find(path);
        if (shown != cells_.end()) {
            if (!(shown->second->frame() == frame)) shown->second->setFrame(frame);
            continue;
        }
        // Without a data source the cells already shown keep their places, but no new ones can be
        // made.
        if (!source) break;
        auto cell = source->tableViewCellForRowAt(*this, path);
        if (!cell) {
            UsageErrors::record("UITableView: the data source gave no cell");
            continue;
        }
        cell->setFrame(frame);
        cells_[path] = cell;
        // The new cell is already counted, so the index equals the number of cells there were
        // before it: 0 for the first, 3 for the fourth.
        if (cell->superview().get() != this) insertSubviewAt(cell, static_cast<int64_t>(cells_.size()) - 1);
    }
}

}  // namespace platform
