/*
 * Gives an item container its common look and state: a bordered, rounded box filled by one content
 * view, with a background that follows the model's type and turns grey while a drag is invalid.
 * The views are put together in didCreate, not in the constructor. A model has to be configured
 * before the dragging state is entered, since that state takes its colour from the model.
 */
#include "Core/CustomView/VantrelBaseContainerView.h"

#include <cmath>

#include "Core/Extension/UIColorExtension.h"
#include "Platform/UIKit/ConstraintMaker.h"

namespace vantrel {

namespace {

constexpr platform::CGFloat kCornerRadius = 4;
constexpr platform::CGFloat kBorderWidth = 2;

std::shared_ptr<const platform::UIColor> backgroundColorForType(VantrelType type) {
    switch (type) {
        case VantrelType::musicBox:
            return rgba(245, 245, 245, 1);
        case VantrelType::music:
            return rgba(207, 253, 168, 1);
        case VantrelType::pip:
            break;
    }
    // Reached by pip, and by any value without a case, so such containers have no fill of their
    // own.
    return platform::UIColor::clear();
}

}  // namespace

std::shared_ptr<VantrelBaseContainerView> VantrelBaseContainerView::make(platform::CGFloat perThumbWidth,
                                                                         const platform::CMTime& perThumbDuration) {
    return platform::make<VantrelBaseContainerView>(platform::CGRectZero, perThumbWidth, perThumbDuration);
}

// Starts with zero width and duration per thumbnail, so perSecondScreenWidth gives 0 until both
// are updated.
std::shared_ptr<VantrelBaseContainerView> VantrelBaseContainerView::make(const platform::CGRect& frame) {
    return platform::make<VantrelBaseContainerView>(frame, 0, platform::CMTime::zero());
}

VantrelBaseContainerView::VantrelBaseContainerView(const platform::CGRect& frame, platform::CGFloat perThumbWidth,
                                                   const platform::CMTime& perThumbDuration)
    : UIView(frame), perThumbDuration(perThumbDuration), perThumbWidth(perThumbWidth) {}

void VantrelBaseContainerView::didCreate() {
    UIView::didCreate();
    commonSetup();
}

// Created on first request, which commonSetup makes; later calls return the same view.
const std::shared_ptr<platform::UIView>& VantrelBaseContainerView::customView() {
    if (!customView_) customView_ = platform::UIView::make(platform::CGRectZero);
    return customView_;
}

// A thumbnail 60 points wide that covers 2 seconds gives 30 points per second. Zero, negative or
// non-finite inputs give 0, and so does a quotient that overflows.
platform::CGFloat VantrelBaseContainerView::perSecondScreenWidth() const {
    const double seconds = perThumbDuration.seconds();
    if (!(std::isfinite(perThumbWidth) && perThumbWidth > 0 && std::isfinite(seconds) && seconds > 0)) return 0;
    const double width = perThumbWidth / seconds;
    return std::isfinite(width) ? width : 0;
}

// Only stores the values. The width per second is computed on demand, so it follows at once.
void VantrelBaseContainerView::updatePerThumbWidth(platform::CGFloat newPerThumbWidth,
                                                   const platform::CMTime& newPerThumbDuration, bool isCellConfig) {
    (void)isCellConfig;
    perThumbWidth = newPerThumbWidth;
    perThumbDuration = newPerThumbDuration;
}

void VantrelBaseContainerView::configModel(const std::shared_ptr<VantrelBaseModel>& newModel) {
    // A null model is ignored, and the earlier model and colour stay.
    if (!newModel) return;
    setBackgroundColor(backgroundColorForType(newModel->effectType));
    model = newModel;
}

void VantrelBaseContainerView::updateDragState(VantrelDrageState state) {
    // A repeated state returns early, so the background is set only on a change.
    if (state == dragState) return;
    dragState = state;
    switch (state) {
        case VantrelDrageState::none:
            break;
        case VantrelDrageState::dragging:
            // Takes away the grey when a drag goes from invalid back to dragging. It reads the
            // model unchecked, so one must be set.
            setBackgroundColor(backgroundColorForType(model->effectType));
            break;
        case VantrelDrageState::invalid:
            setBackgroundColor(rgba(195, 195, 195, 0.7));
            break;
    }
}

// The corners depend on isShowHighlightView and not on the argument, so set that member before
// calling: square while it is true, otherwise the usual radius.
void VantrelBaseContainerView::updateHighlightState(bool flag) {
    (void)flag;
    layer()->setCornerRadius(isShowHighlightView ? 0 : kCornerRadius);
}

void VantrelBaseContainerView::commonSetup() {
    // Clipping makes the rounded corners cut the content view as well as the background.
    setClipsToBounds(true);
    layer()->setCornerRadius(kCornerRadius);
    layer()->setBorderWidth(kBorderWidth);
    layer()->setBorderColor(platform::UIColor::black()->cgColor());
    const auto& content = customView();
    // Must come before the constraints, which refer to the superview.
    addSubview(content);
    platform::makeConstraints(content, [](platform::ConstraintMaker& make) { make.edges.equalToSuperview(); });
}

// Leaves the current model in place; configModel is the method here that replaces it.
void VantrelBaseContainerView::updateContentModel(const std::shared_ptr<VantrelBaseModel>& replacement) {
    (void)replacement;
}

}  // namespace vantrel
