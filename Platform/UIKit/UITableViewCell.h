#pragma once
// A table-view row: a content view for its subviews and an optional background view behind
// it, both sized to the cell's bounds on every layout pass.
#include <functional>
#include <memory>
#include <string>

#include "Platform/UIKit/CellContentViews.h"
#include "Platform/UIKit/UIView.h"

namespace platform {

class UITableViewCell : public UIView {
public:
    static std::shared_ptr<UITableViewCell> make(const CGRect& frame = CGRectZero);
    explicit UITableViewCell(const CGRect& frame = CGRectZero);
    void didCreate() override;

    const std::shared_ptr<UIView>& contentView() const { return views_.contentView(); }
    const std::shared_ptr<UIView>& backgroundView() const { return views_.backgroundView(); }
    void setBackgroundView(std::shared_ptr<UIView> view);

    // Empty for a cell that was not made by a table view's registration.
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    virtual void prepareForReuse() {}

    void layoutSubviews() override;

    std::string className() const override { return "UITableViewCell"; }

protected:
    void boundsSizeDidChange() override;

private:
    friend class UITableView;
    CellContentViews views_;
    std::string reuseIdentifier_;
};

}  // namespace platform
