#pragma once
// The editor's time scale as the effect cell reads it from its data source (the editor
// view implements both): points per thumbnail and the time one thumbnail covers.
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreMedia/CMTime.h"

namespace vantrel {

class VantrelTimelineScaleSource {
public:
    virtual ~VantrelTimelineScaleSource() = default;

    virtual platform::CGFloat perThumbWidth() const = 0;
    virtual platform::CMTime perThumbDuration() const = 0;
};

}  // namespace vantrel
