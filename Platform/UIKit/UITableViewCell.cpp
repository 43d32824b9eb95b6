#include "Platform/UIKit/UITableViewCell.h"

namespace platform {

std::shared_ptr<UITableViewCell> UITableViewCell::make(const CGRect& frame) {
    return platform::make<UITableViewCell>(frame);
}

UITableViewCell::UITableViewCell(const CGRect& frame) : UIView(frame) {}

void UITableViewCell::didCreate() {
    UIView::didCreate();
    contentView_ = UIView::make(CGRect{CGPointZero, bounds().size});
    addSubview(contentView_);
}

void UITableViewCell::setBackgroundView(std::shared_ptr<UIView> view) {
    if (backgroundView_ == view) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        insertSubviewAt(backgroundView_, 0);
        fitToBounds();
    }
}

void UITableViewCell::fitToBounds() {
    const CGRect r{CGPointZero, bounds().size};
    if (contentView_ && !(contentView_->frame() == r)) contentView_->setFrame(r);
    if (backgroundView_ && !(backgroundView_->frame() == r)) backgroundView_->setFrame(r);
}

void UITableViewCell::layoutSubviews() {
    UIView::layoutSubviews();
    fitToBounds();
}

void UITableViewCell::boundsSizeDidChange() { fitToBounds(); }

}  // namespace platform
