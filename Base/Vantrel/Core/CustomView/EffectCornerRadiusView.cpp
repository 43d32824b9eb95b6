/*
 * Rounds a view's corners with a shape-layer mask. The setters store their value and schedule a
 * layout, and layoutSubviews builds the mask from both, so several changes before one pass cost a
 * single rebuild.
 */
#include "Core/CustomView/EffectCornerRadiusView.h"

#include "Platform/QuartzCore/CAShapeLayer.h"
#include "Platform/UIKit/UIBezierPath.h"

namespace vantrel {

std::shared_ptr<EffectCornerRadiusView> EffectCornerRadiusView::make(const platform::CGRect& frame) {
    return platform::make<EffectCornerRadiusView>(frame);
}

EffectCornerRadiusView::EffectCornerRadiusView(const platform::CGRect& frame) : UIView(frame) {}

void EffectCornerRadiusView::setCornerRadii(const platform::CGSize& radii) {
    if (radii == cornerRadii_) return;
    cornerRadii_ = radii;
    setNeedsLayout();
}

void EffectCornerRadiusView::setRoundingCorners(platform::UIRectCorner corners) {
    if (corners == roundingCorners_) return;
    roundingCorners_ = corners;
    setNeedsLayout();
}

void EffectCornerRadiusView::layoutSubviews() {
    UIView::layoutSubviews();
    if (cornerRadii_ == platform::CGSizeZero) {
        layer()->setMask(nullptr);
        return;
    }
    // Uses bounds and not the frame: a mask lies in its layer's own coordinates, so the view's
    // place in its superview must not shift it.
    auto path = platform::UIBezierPath::make(bounds(), roundingCorners_, cornerRadii_);
    auto mask = platform::CAShapeLayer::make();
    mask->setFrame(bounds());
    mask->path = path->cgPath();
    layer()->setMask(mask);
}

}  // namespace vantrel
