#pragma once
// What the view tests share: plain images of a chosen size in points, and a view's rendered
// picture at one pixel per point.
#include <memory>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

namespace vantrel::testing {

// An opaque white image of width × height points at `scale` pixels per point.
std::shared_ptr<const platform::UIImage> solidImage(int width, int height, platform::CGFloat scale = 1);

// The view's tree after its pending layout, drawn at scale 1.
std::shared_ptr<const platform::UIImage> renderAtScale1(const std::shared_ptr<platform::UIView>& view);

}  // namespace vantrel::testing
