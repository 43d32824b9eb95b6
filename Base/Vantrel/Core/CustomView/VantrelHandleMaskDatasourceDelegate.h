#pragma once
// What the colour masks ask of the container they shade: which trim handle is dragged, and
// how wide a span of time is on the timeline. Held weakly by the mask view.
#include <optional>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreMedia/CMTime.h"

namespace vantrel {

class VantrelHandleMaskDatasourceDelegate {
public:
    virtual ~VantrelHandleMaskDatasourceDelegate() = default;

    // None when no trim runs; true while the left handle is dragged, false for the other one.
    virtual std::optional<bool> isDraggingLeftHandle() = 0;
    // The width in points of a span of `time` on the timeline; 0 when it cannot tell.
    virtual platform::CGFloat maskWidthForTime(const platform::CMTime& time) = 0;
};

}  // namespace vantrel
