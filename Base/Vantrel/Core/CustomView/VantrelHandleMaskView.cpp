/*
 * Two plain views pinned to the left and right edges start at width 0, and each update gives them
 * the colours and widths of a decoration record. The delegate turns the record's times into
 * points, and the results go into the width constraints made during set-up, so didCreate() comes
 * before the first update. While a trim runs, the dragged side is cut back to the room the other
 * mask leaves.
 */
#include "Core/CustomView/VantrelHandleMaskView.h"

#include <algorithm>
#include <cmath>

#include "Platform/UIKit/ConstraintMaker.h"

namespace vantrel {

using platform::CGFloat;
using platform::ConstraintMaker;

namespace {

// The smaller of the two, the width itself when the limit is not a number; never below 0.
CGFloat limited(CGFloat width, CGFloat limit) {
    const CGFloat result = std::isnan(limit) ? width : std::min(width, limit);
    // A limit can be negative when the other mask is wider than the container: a limit of 100 -
    // 120 = -20 gives 0.
    return std::max<CGFloat>(0, result);
}

// A width the delegate gave, or 0 for one that is not a finite number.
CGFloat finiteOrZero(CGFloat width) { return std::isfinite(width) ? width : 0; }

}  // namespace

std::shared_ptr<VantrelHandleMaskView> VantrelHandleMaskView::make(const platform::CGRect& frame) {
    return platform::make<VantrelHandleMaskView>(frame);
}

VantrelHandleMaskView::VantrelHandleMaskView(const platform::CGRect& frame)
    : UIView(frame), leftMaskView_(platform::UIView::make()), rightMaskView_(platform::UIView::make()) {
    setBackgroundColor(platform::UIColor::clear());
}

void VantrelHandleMaskView::didCreate() {
    UIView::didCreate();
    setupViews();
}

void VantrelHandleMaskView::setupViews() {
    addSubview(leftMaskView_);
    platform::makeConstraints(leftMaskView_, [](ConstraintMaker& make) {
        make.left.top.bottom.equalToSuperview();
        make.width.equalTo(0);
    });
    addSubview(rightMaskView_);
    platform::makeConstraints(rightMaskView_, [](ConstraintMaker& make) {
        make.right.top.bottom.equalToSuperview();
        make.width.equalTo(0);
    });
}

void VantrelHandleMaskView::updateDecorateItem(const std::shared_ptr<EffectMediaDecorateItem>& decorateItem) {
    static const auto empty = EffectMediaDecorateItem::make();
    const EffectMediaDecorateItem& record = decorateItem ? *decorateItem : *empty;
    const auto source = delegate.lock();
    const CGFloat l = source ? finiteOrZero(source->maskWidthForTime(record.leftMaskTime)) : 0;
    const CGFloat r = source ? finiteOrZero(source->maskWidthForTime(record.rightMaskTime)) : 0;
    leftMaskView_->setBackgroundColor(record.leftMaskColor);
    rightMaskView_->setBackgroundColor(record.rightMaskColor);

    CGFloat leftWidth = l;
    CGFloat rightWidth = r;
    if (const auto draggingLeft = source ? source->isDraggingLeftHandle() : std::nullopt) {
        // Only the dragged side gives way to the other inside the container.
        const auto container = superview();
        // The room is measured on the superview, not on this view; without a superview it is 0 and
        // the dragged mask collapses. With W = 100, l = 70 and r = 50, dragging left gives 50 and
        // 50, dragging right gives 70 and 30.
        const CGFloat W = container ? container->bounds().width() : 0;
        if (*draggingLeft) {
            leftWidth = limited(l, W - r);
        } else {
            rightWidth = limited(r, W - l);
        }
    }
    platform::updateConstraints(leftMaskView_, [leftWidth](ConstraintMaker& make) { make.width.equalTo(leftWidth); });
    platform::updateConstraints(rightMaskView_, [rightWidth](ConstraintMaker& make) { make.width.equalTo(rightWidth); });
}

}  // namespace vantrel
