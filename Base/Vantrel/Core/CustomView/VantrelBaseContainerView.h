#pragma once
// The view of one timeline item: the base of the music-box, music and picture-in-picture
// containers. It holds the item it shows, the editor's time scale and the drag and
// highlight looks, and reads the editor view through a weak data source. Main thread only.
#include <memory>
#include <string>

#include "Core/CustomView/VantrelBaseContainerViewDataSource.h"
#include "Core/CustomView/VantrelDrageState.h"
#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/UIKit/UIView.h"

namespace vantrel {

class VantrelBaseContainerView : public platform::UIView {
public:
    // A container at the editor's scale, with a zero frame (the way every creator makes one).
    static std::shared_ptr<VantrelBaseContainerView> make(platform::CGFloat perThumbWidth,
                                                          const platform::CMTime& perThumbDuration);
    // A container with a zero scale.
    static std::shared_ptr<VantrelBaseContainerView> make(const platform::CGRect& frame);

    VantrelBaseContainerView(const platform::CGRect& frame, platform::CGFloat perThumbWidth,
                             const platform::CMTime& perThumbDuration);
    // The platform's set-up, then commonSetup() (the kind's override), once.
    void didCreate() override;

    std::string className() const override { return "VantrelBaseContainerView"; }

    std::weak_ptr<VantrelBaseContainerViewDataSource> dataSource;
    // The item shown; a plain new item until configModel() runs.
    std::shared_ptr<VantrelBaseModel> model = VantrelBaseModel::make();
    VantrelDrageState dragState = VantrelDrageState::none;
    // Time covered by one thumbnail, and its width in points.
    platform::CMTime perThumbDuration;
    platform::CGFloat perThumbWidth = 0;
    // Set by the editor view before it calls updateHighlightState().
    bool isShowHighlightView = false;

    // The holder of the kind's content, filling the container; made on first use.
    const std::shared_ptr<platform::UIView>& customView();
    // Points per second of the editor's scale; 0 unless both scale values are positive and
    // finite (a container made without a scale converts every time to 0).
    platform::CGFloat perSecondScreenWidth() const;

    // Stores the new scale; the base ignores `isCellConfig`.
    virtual void updatePerThumbWidth(platform::CGFloat perThumbWidth, const platform::CMTime& perThumbDuration,
                                     bool isCellConfig);
    // Colours the background by the item's kind, then shows the item.
    virtual void configModel(const std::shared_ptr<VantrelBaseModel>& model);
    // A new state only: dragging restores the kind's colour, invalid greys the container,
    // none keeps the colour it has.
    virtual void updateDragState(VantrelDrageState state);
    // Square corners while isShowHighlightView is set, rounded ones otherwise; the base
    // reads the field, not the argument.
    virtual void updateHighlightState(bool flag);
    // Clipping, corners and border, and the content holder; runs once, from didCreate().
    virtual void commonSetup();
    // A replacement item with the same identity has new settings; the base does nothing.
    virtual void updateContentModel(const std::shared_ptr<VantrelBaseModel>& model);

private:
    std::shared_ptr<platform::UIView> customView_;
};

}  // namespace vantrel
