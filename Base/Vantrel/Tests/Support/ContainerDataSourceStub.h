#pragma once
// A stand-in for the editor view as item containers and cells read it: settable answers of
// the container data source and of the cell's scale source; and plain items of a kind.
#include <memory>

#include "Core/Cell/VantrelTimelineScaleSource.h"
#include "Core/CustomView/VantrelBaseContainerViewDataSource.h"
#include "Core/Model/EffectModel/VantrelBaseModel.h"

namespace vantrel::testing {

// A base item of the given kind.
inline std::shared_ptr<VantrelBaseModel> itemOfType(VantrelType type) {
    auto item = VantrelBaseModel::make();
    item->effectType = type;
    return item;
}

class ContainerDataSourceStub : public VantrelBaseContainerViewDataSource, public VantrelTimelineScaleSource {
public:
    platform::CMTime videoDuration = platform::CMTimeMake(10, 1);
    platform::CGFloat trackWidth = 480;
    std::shared_ptr<platform::UIPanGestureRecognizer> adjustingPanGesture;
    std::shared_ptr<EffectHandlerView> leftHandler = EffectHandlerView::make(EffectHandlerType::left);
    std::shared_ptr<VantrelViewDataSource> hostDataSource;
    platform::CGFloat thumbWidth = 48;
    platform::CMTime thumbDuration = platform::CMTimeMake(1, 1);

    platform::CMTime timelineVideoDuration() override { return videoDuration; }
    platform::CGFloat timelineTrackWidth() override { return trackWidth; }
    std::shared_ptr<platform::UIPanGestureRecognizer> timelineAdjustingPanGesture() override {
        return adjustingPanGesture;
    }
    std::shared_ptr<EffectHandlerView> timelineLeftHandlerImageView() override { return leftHandler; }
    std::shared_ptr<VantrelViewDataSource> timelineDataSource() override { return hostDataSource; }

    platform::CGFloat perThumbWidth() const override { return thumbWidth; }
    platform::CMTime perThumbDuration() const override { return thumbDuration; }
};

// The container data source alone, without a scale.
class ContainerDataSourceWithoutScale : public VantrelBaseContainerViewDataSource {
public:
    platform::CMTime timelineVideoDuration() override { return platform::CMTimeMake(10, 1); }
    platform::CGFloat timelineTrackWidth() override { return 480; }
    std::shared_ptr<platform::UIPanGestureRecognizer> timelineAdjustingPanGesture() override { return nullptr; }
    std::shared_ptr<EffectHandlerView> timelineLeftHandlerImageView() override { return nullptr; }
    std::shared_ptr<VantrelViewDataSource> timelineDataSource() override { return nullptr; }
};

}  // namespace vantrel::testing
