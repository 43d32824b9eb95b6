#pragma once
// The container of a picture-in-picture item (and of every kind other than music box and
// music): a strip of thumbnails of its video, image or GIF laid out so that the source under
// the item's left edge is what plays there, and over it, while the item is selected, the
// colour masks and the decoration chips of its record. A lost source shows a warning sign
// on dark grey instead. The chips and the sign stay on screen when the item is scrolled
// partly out on the left. After each trim step it writes the item's duration into the
// host's decoration record. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Core/CustomView/EffectThumbnail/EffectThumbnailView.h"
#include "Core/CustomView/VantrelBaseContainerView.h"
#include "Core/CustomView/VantrelBaseContainerViewInterface.h"
#include "Core/CustomView/VantrelHandleDecorateView.h"
#include "Core/CustomView/VantrelHandleMaskDatasourceDelegate.h"
#include "Core/CustomView/VantrelHandleMaskView.h"
#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "Core/Tool/TimeConverter/EffectOuterTimeConverter.h"
#include "Platform/UIKit/UIImageView.h"

namespace vantrel {

class VantrelPIPContainerView : public VantrelBaseContainerView,
                                public VantrelBaseContainerViewInterface,
                                public VantrelHandleMaskDatasourceDelegate {
public:
    static std::shared_ptr<VantrelPIPContainerView> make(platform::CGFloat perThumbWidth,
                                                         const platform::CMTime& perThumbDuration);
    VantrelPIPContainerView(const platform::CGRect& frame, platform::CGFloat perThumbWidth,
                            const platform::CMTime& perThumbDuration);

    std::string className() const override { return "VantrelPIPContainerView"; }

    // The strip of the current item; null before the first item with a provider.
    const std::shared_ptr<EffectThumbnailView>& thumbnailView() const { return thumbnailView_; }
    const std::shared_ptr<VantrelHandleMaskView>& maskContainerView() const { return maskContainerView_; }
    const std::shared_ptr<VantrelHandleDecorateView>& iconsContainerView() const { return iconsContainerView_; }
    const std::shared_ptr<platform::UIImageView>& waringIconView() const { return waringIconView_; }
    // The container's origin in its window at the last visibility update.
    platform::CGPoint convertPoint = platform::CGPointZero;

    // One tile: (perThumbWidth, the item's track height + 4).
    platform::CGSize thumbnailSize() const;
    // The seconds one tile covers.
    double timePerCell() const;

    void commonSetup() override;
    // Shows the item: a new strip (unless its source is lost), its layout, the chips, tip
    // and masks, and the lost look. For another kind only the base configuration runs.
    void configModel(const std::shared_ptr<VantrelBaseModel>& model) override;
    // Stores the scale; a pinch step (isCellConfig false) also lays the strip out again with
    // new converters and updates the masks.
    void updatePerThumbWidth(platform::CGFloat perThumbWidth, const platform::CMTime& perThumbDuration,
                             bool isCellConfig) override;
    // The base's look, then the strip dimmed to 0.1 while invalid.
    void updateDragState(VantrelDrageState state) override;
    // Corners by the field; masks and chips shown by the argument.
    void updateHighlightState(bool flag) override;
    void layoutSubviews() override;

    // Lays the strip out again, writes "<seconds>s" into the record's bottom-left text,
    // then updates the tip and the masks.
    void didUpdateModel() override;
    // The chips and sign at once; the tiles and a second chip update on the main queue.
    void updateContentOffset(const platform::CGPoint& offset) override;

    std::optional<bool> isDraggingLeftHandle() override;
    // seconds ÷ the video's seconds × the track width; 0 without a data source or unless
    // the video's seconds are finite and positive.
    platform::CGFloat maskWidthForTime(const platform::CMTime& time) override;

private:
    void refreshThumbnailView(const std::shared_ptr<VantrelPIPModel>& model);
    std::shared_ptr<EffectOuterTimeConverter> makeTimeConverter(const VantrelPIPModel& model) const;
    void updateContentViewLayout(bool updateTimeConverter);
    // The tiles the strip needs: 0 for no scale or a span that is no span.
    int64_t thumbnailCount(const VantrelPIPModel& model) const;
    platform::CGRect contentViewRect() const;
    platform::CGRect visibleRectForContentView() const;
    void updateVisibleRect();
    void configureMediaTimeConverter(EffectOuterTimeConverter& converter);
    void updateViewsToLeftVisible();
    void updateTips();

    std::shared_ptr<EffectThumbnailView> thumbnailView_;
    std::shared_ptr<VantrelHandleMaskView> maskContainerView_;
    std::shared_ptr<VantrelHandleDecorateView> iconsContainerView_;
    std::shared_ptr<platform::UIImageView> waringIconView_;
};

}  // namespace vantrel
