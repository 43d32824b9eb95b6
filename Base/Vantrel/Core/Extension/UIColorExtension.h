#pragma once
// Colours from 0-to-255 components.
#include <memory>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UIColor.h"

namespace vantrel {

// Red, green and blue from 0 to 255 (divided by 255), alpha from 0 to 1 as given.
std::shared_ptr<const platform::UIColor> rgba(platform::CGFloat red, platform::CGFloat green,
                                              platform::CGFloat blue, platform::CGFloat alpha);

}  // namespace vantrel
