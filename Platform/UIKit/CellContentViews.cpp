/*
 * Keeps a cell's content view and optional background view as large as the cell, by copying the
 * size of its bounds into their frames at origin zero.
 */
#include "Platform/UIKit/CellContentViews.h"

namespace platform {

void CellContentViews::install(UIView& cell) {
    contentView_ = UIView::make(CGRect{CGPointZero, cell.bounds().size});
    cell.addSubview(contentView_);
}

void CellContentViews::setBackgroundView(UIView& cell, std::shared_ptr<UIView> view) {
    if (backgroundView_ == view) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        cell.insertSubviewAt(backgroundView_, 0);
        fitToBounds(cell);
    }
}

void CellContentViews::fitToBounds(const UIView& cell) {
    const CGRect r{CGPointZero, cell.bounds().size};
    // A frame that already fits is not set again, so repeated calls cause no needless setFrame.
    if (contentView_ && !(contentView_->frame() == r)) contentView_->setFrame(r);
    if (backgroundView_ && !(backgroundView_->frame() == r)) backgroundView_->setFrame(r);
}

}  // namespace platform
