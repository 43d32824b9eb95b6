#pragma once
// The container of a music box: a name chip (icon and the box's title) at its left and,
// behind it, the merged lines of the box's music items. Main thread only.
#include <memory>
#include <string>

#include "Core/CustomView/CollectionWaveformView.h"
#include "Core/CustomView/EffectCornerRadiusView.h"
#include "Core/CustomView/VantrelBaseContainerView.h"
#include "Core/CustomView/VantrelBaseContainerViewInterface.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"

namespace vantrel {

class VantrelMusicBoxContainerView : public VantrelBaseContainerView, public VantrelBaseContainerViewInterface {
public:
    static std::shared_ptr<VantrelMusicBoxContainerView> make(platform::CGFloat perThumbWidth,
                                                              const platform::CMTime& perThumbDuration);
    VantrelMusicBoxContainerView(const platform::CGRect& frame, platform::CGFloat perThumbWidth,
                                 const platform::CMTime& perThumbDuration);

    std::string className() const override { return "VantrelMusicBoxContainerView"; }

    const std::shared_ptr<platform::UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<platform::UIImageView>& musicIcon() const { return musicIcon_; }
    const std::shared_ptr<EffectCornerRadiusView>& nameContainerView() const { return nameContainerView_; }
    const std::shared_ptr<CollectionWaveformView>& waveformView() const { return waveformView_; }

    // The base's set-up, no border, then the chip and the lines.
    void commonSetup() override;
    // The base's configuration; for a music box also its name and lines.
    void configModel(const std::shared_ptr<VantrelBaseModel>& model) override;
    // Stores the scale, then redraws the lines.
    void updatePerThumbWidth(platform::CGFloat perThumbWidth, const platform::CMTime& perThumbDuration,
                             bool isCellConfig) override;

    void didUpdateModel() override;

    // The lines of the box's music items at the current scale; nothing for another kind.
    void renderWaveform();

private:
    void updateName();

    std::shared_ptr<platform::UILabel> nameLabel_;
    std::shared_ptr<platform::UIImageView> musicIcon_;
    std::shared_ptr<EffectCornerRadiusView> nameContainerView_;
    std::shared_ptr<CollectionWaveformView> waveformView_;
};

}  // namespace vantrel
