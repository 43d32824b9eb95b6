/*
 * Keeps a cell's content and background views in a member, views_, and hands it the cell itself
 * whenever they must be installed, replaced or fitted to the bounds.
 */
#include "Platform/UIKit/UICollectionViewCell.h"

namespace platform {

std::shared_ptr<UICollectionViewCell> UICollectionViewCell::make(const CGRect& frame) {
    return platform::make<UICollectionViewCell>(frame);
}

UICollectionViewCell::UICollectionViewCell(const CGRect& frame) : UICollectionReusableView(frame) {}

void UICollectionViewCell::didCreate() {
    UICollectionReusableView::didCreate();
    views_.install(*this);
}

void UICollectionViewCell::setBackgroundView(std::shared_ptr<UIView> view) {
    views_.setBackgroundView(*this, std::move(view));
}

void UICollectionViewCell::layoutSubviews() {
    UICollectionReusableView::layoutSubviews();
    views_.fitToBounds(*this);
}

// Refits as soon as this hook runs, without waiting for layoutSubviews.
void UICollectionViewCell::boundsSizeDidChange() { views_.fitToBounds(*this); }

}  // namespace platform
