/*
 * Connects a cell's life cycle to views_, which is installed at creation and fitted again on each
 * layout pass and size change.
 */
#include "Platform/UIKit/UITableViewCell.h"

namespace platform {

std::shared_ptr<UITableViewCell> UITableViewCell::make(const CGRect& frame) {
    return platform::make<UITableViewCell>(frame);
}

UITableViewCell::UITableViewCell(const CGRect& frame) : UIView(frame) {}

void UITableViewCell::didCreate() {
    UIView::didCreate();
    views_.install(*this);
}

void UITableViewCell::setBackgroundView(std::shared_ptr<UIView> view) {
    views_.setBackgroundView(*this, std::move(view));
}

void UITableViewCell::layoutSubviews() {
    UIView::layoutSubviews();
    views_.fitToBounds(*this);
}

// Runs inside setFrame or setBounds, before the layout pass those calls ask for.
void UITableViewCell::boundsSizeDidChange() { views_.fitToBounds(*this); }

}  // namespace platform
