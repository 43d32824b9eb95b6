#pragma once
// What a table view asks of its data source: the counts and a configured cell per visible row.
#include <cstdint>
#include <memory>

#include "Platform/UIKit/IndexPath.h"

namespace platform {

class UITableView;
class UITableViewCell;

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;

    virtual int64_t numberOfSectionsIn(UITableView& tableView) {
        (void)tableView;
        return 1;
    }
    virtual int64_t tableViewNumberOfRowsInSection(UITableView& tableView, int64_t section) = 0;
    // The row is the index path's item.
    virtual std::shared_ptr<UITableViewCell> tableViewCellForRowAt(UITableView& tableView, const IndexPath& indexPath) = 0;
};

}  // namespace platform
