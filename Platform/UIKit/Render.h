#pragma once
// The stand-in for the screen: a view's or layer's tree drawn through Cairo into an image
// of its bounds, at the screen's scale unless one is given, after the subtree's pending
// layout and display. None for a bounds size that is zero, negative, not finite or too big.
//
// Per layer: skipped when hidden; its transform; the background rounded by cornerRadius;
// with masksToBounds the rest clipped to the rounded bounds; contents by gravity, the
// display bitmap, a shape layer's fill and stroke; the sublayers; the border (inside the
// bounds, on top); then the mask's alpha and the opacity over the whole as one group.
#include <memory>
#include <optional>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

namespace platform {

std::shared_ptr<const UIImage> render(const std::shared_ptr<UIView>& view, std::optional<CGFloat> scale = std::nullopt);
std::shared_ptr<const UIImage> render(const std::shared_ptr<CALayer>& layer, std::optional<CGFloat> scale = std::nullopt);

}  // namespace platform
