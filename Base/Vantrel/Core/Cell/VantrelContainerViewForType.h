#pragma once
// The one place that picks an item container's class by the item's kind: the cells, the
// drag copy and the trim and pinch overlays all make their containers here.
#include <memory>

#include "Core/CustomView/VantrelBaseContainerView.h"
#include "Core/Model/EffectModel/VantrelType.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreMedia/CMTime.h"

namespace vantrel {

// A new music-box container for musicBox, a music container for music, and a
// picture-in-picture container for every other kind, at the given scale, with a zero frame
// and no data source.
std::shared_ptr<VantrelBaseContainerView> containerViewForType(VantrelType type, platform::CGFloat perThumbWidth,
                                                               const platform::CMTime& perThumbDuration);

}  // namespace vantrel
