#pragma once
// What an item container reads of the editor view that shows it; the view is the only
// implementer and containers hold it weakly.
#include <memory>

#include "Core/CustomView/EffectHandlerView.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/UIKit/UIPanGestureRecognizer.h"

namespace vantrel {

// The host's data source of the editor view (defined with the view).
class VantrelViewDataSource;

class VantrelBaseContainerViewDataSource {
public:
    virtual ~VantrelBaseContainerViewDataSource() = default;

    // The sum of the video clips' durations. The layout's data source asks the same.
    virtual platform::CMTime timelineVideoDuration() = 0;
    // The width of the whole video in points. The layout's data source asks the same.
    virtual platform::CGFloat timelineTrackWidth() = 0;
    // The pan gesture of the running trim, or null when no trim runs.
    virtual std::shared_ptr<platform::UIPanGestureRecognizer> timelineAdjustingPanGesture() = 0;
    // The left trim handle: compared with the running pan's view to learn which side moves.
    virtual std::shared_ptr<EffectHandlerView> timelineLeftHandlerImageView() = 0;
    // The host's data source, or null.
    virtual std::shared_ptr<VantrelViewDataSource> timelineDataSource() = 0;
};

}  // namespace vantrel
