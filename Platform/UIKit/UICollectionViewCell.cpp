#include "Platform/UIKit/UICollectionViewCell.h"

namespace platform {

std::shared_ptr<UICollectionViewCell> UICollectionViewCell::make(const CGRect& frame) {
    return platform::make<UICollectionViewCell>(frame);
}

UICollectionViewCell::UICollectionViewCell(const CGRect& frame) : UICollectionReusableView(frame) {}

void UICollectionViewCell::didCreate() {
    UICollectionReusableView::didCreate();
    contentView_ = UIView::make(CGRect{CGPointZero, bounds().size});
    addSubview(contentView_);
}

void UICollectionViewCell::setBackgroundView(std::shared_ptr<UIView> view) {
    if (backgroundView_ == view) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        insertSubviewAt(backgroundView_, 0);
        fitToBounds();
    }
}

void UICollectionViewCell::fitToBounds() {
    const CGRect r{CGPointZero, bounds().size};
    if (contentView_ && !(contentView_->frame() == r)) contentView_->setFrame(r);
    if (backgroundView_ && !(backgroundView_->frame() == r)) backgroundView_->setFrame(r);
}

void UICollectionViewCell::layoutSubviews() {
    UICollectionReusableView::layoutSubviews();
    fitToBounds();
}

void UICollectionViewCell::boundsSizeDidChange() { fitToBounds(); }

}  // namespace platform
