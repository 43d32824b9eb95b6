#pragma once
// A plain view that masks itself to its bounds with the chosen corners rounded; the chips of
// the item containers are made of it. The mask is rebuilt at every layout pass, so it
// follows size changes. Main thread only.
#include <memory>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/UIRectCorner.h"
#include "Platform/UIKit/UIView.h"

namespace vantrel {

class EffectCornerRadiusView : public platform::UIView {
public:
    static std::shared_ptr<EffectCornerRadiusView> make(const platform::CGRect& frame = platform::CGRectZero);
    explicit EffectCornerRadiusView(const platform::CGRect& frame = platform::CGRectZero);

    std::string className() const override { return "EffectCornerRadiusView"; }

    // (0, 0): no mask. A different value schedules a layout; the same value does nothing.
    platform::CGSize cornerRadii() const { return cornerRadii_; }
    void setCornerRadii(const platform::CGSize& radii);
    // All corners by default.
    platform::UIRectCorner roundingCorners() const { return roundingCorners_; }
    void setRoundingCorners(platform::UIRectCorner corners);

    // The platform's layout, then a new mask of the current bounds (or none).
    void layoutSubviews() override;

private:
    platform::CGSize cornerRadii_ = platform::CGSizeZero;
    platform::UIRectCorner roundingCorners_ = platform::UIRectCorner::allCorners;
};

}  // namespace vantrel
