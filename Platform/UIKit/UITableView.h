#pragma once
// A minimal table: sections stacked vertically (header height, rows, footer height), rows as
// wide as the table, heights from the delegate or rowHeight. reloadData() is deferred to the
// next layout pass, which lays the rows out, sets contentSize and gives the visible rows
// cells (dequeued cells are pooled when their rows leave). Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UITableViewCell.h"
#include "Platform/UIKit/UITableViewDataSource.h"
#include "Platform/UIKit/UITableViewDelegate.h"

namespace platform {

class UITableView : public UIScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<UITableViewCell>()>;

    template <typename T>
    static CellFactory cellClass() {
        return [] { return std::static_pointer_cast<UITableViewCell>(platform::make<T>(CGRectZero)); };
    }

    static std::shared_ptr<UITableView> make(const CGRect& frame = CGRectZero);
    explicit UITableView(const CGRect& frame = CGRectZero);
    void didCreate() override;

    std::weak_ptr<UITableViewDataSource> dataSource;
    CGFloat rowHeight = 44;
    CGFloat sectionHeaderHeight = 0;
    CGFloat sectionFooterHeight = 0;

    void registerForCellReuseIdentifier(CellFactory factory, const std::string& identifier);
    // A pooled or new cell of that identifier; null when none is registered.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    void reloadData();

    int64_t numberOfSections();
    int64_t numberOfRowsInSection(int64_t section);
    // Zero rectangles for sections and rows that do not exist.
    CGRect rectForSection(int64_t section);
    CGRect rectForRowAt(const IndexPath& indexPath);
    std::shared_ptr<UITableViewCell> cellForRowAt(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells() const;

    void layoutSubviews() override;

    std::string className() const override { return "UITableView"; }

private:
    struct SectionGeometry {
        CGFloat top = 0;
        CGFloat height = 0;
        std::vector<CGFloat> rowTops;
        std::vector<CGFloat> rowHeights;
    };
    void ensureGeometry();
    void recycle(const std::shared_ptr<UITableViewCell>& cell);

    bool reloadPending_ = true;
    bool geometryValid_ = false;
    std::vector<SectionGeometry> sections_;
    std::map<std::string, CellFactory> factories_;
    std::map<std::string, std::deque<std::shared_ptr<UITableViewCell>>> pools_;
    std::map<IndexPath, std::shared_ptr<UITableViewCell>> cells_;
};

}  // namespace platform
