#pragma once
// The table view's delegate: the scroll callbacks and an optional height per row.
#include <optional>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/UIScrollViewDelegate.h"

namespace platform {

class UITableView;

class UITableViewDelegate : public virtual UIScrollViewDelegate {
public:
    // No answer: the table's rowHeight.
    virtual std::optional<CGFloat> tableViewHeightForRowAt(UITableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return std::nullopt;
    }
};

}  // namespace platform
