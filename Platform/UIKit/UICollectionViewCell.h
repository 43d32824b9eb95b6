#pragma once
// A collection-view cell: a content view for its subviews and an optional background view
// behind it, both kept at the cell's bounds on every layout pass.
#include <memory>

#include "Platform/UIKit/CellContentViews.h"
#include "Platform/UIKit/UICollectionReusableView.h"

namespace platform {

class UICollectionViewCell : public UICollectionReusableView {
public:
    static std::shared_ptr<UICollectionViewCell> make(const CGRect& frame = CGRectZero);
    explicit UICollectionViewCell(const CGRect& frame = CGRectZero);
    void didCreate() override;

    const std::shared_ptr<UIView>& contentView() const { return views_.contentView(); }
    const std::shared_ptr<UIView>& backgroundView() const { return views_.backgroundView(); }
    void setBackgroundView(std::shared_ptr<UIView> view);

    void layoutSubviews() override;

    std::string className() const override { return "UICollectionViewCell"; }

protected:
    void boundsSizeDidChange() override;

private:
    CellContentViews views_;
};

}  // namespace platform
