#pragma once
// The container of a music item: the waveform of its audio across the item, fade-in and
// fade-out ramps at its ends, a dimmed tail where it runs past the video's end, and a row
// of chips along its bottom: name, duration, speed (when not 1) and mute (when silent).
// Main thread only.
#include <memory>
#include <string>

#include "Core/CustomView/EffecMusic/EffectAudioWaveformView.h"
#include "Core/CustomView/EffectCornerRadiusView.h"
#include "Core/CustomView/VantrelBaseContainerView.h"
#include "Core/CustomView/VantrelBaseContainerViewInterface.h"
#include "Core/Model/EffectModel/VantrelMusicModel.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"

namespace vantrel {

class VantrelMusicContainerView : public VantrelBaseContainerView, public VantrelBaseContainerViewInterface {
public:
    static std::shared_ptr<VantrelMusicContainerView> make(platform::CGFloat perThumbWidth,
                                                           const platform::CMTime& perThumbDuration);
    VantrelMusicContainerView(const platform::CGRect& frame, platform::CGFloat perThumbWidth,
                              const platform::CMTime& perThumbDuration);

    std::string className() const override { return "VantrelMusicContainerView"; }

    const std::shared_ptr<platform::UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<platform::UILabel>& durationLabel() const { return durationLabel_; }
    const std::shared_ptr<platform::UILabel>& speedLabel() const { return speedLabel_; }
    const std::shared_ptr<platform::UIImageView>& muteImageView() const { return muteImageView_; }
    const std::shared_ptr<EffectCornerRadiusView>& muteIconContainerView() const { return muteIconContainerView_; }
    const std::shared_ptr<EffectCornerRadiusView>& nameContainerView() const { return nameContainerView_; }
    const std::shared_ptr<EffectCornerRadiusView>& durationContainerView() const { return durationContainerView_; }
    const std::shared_ptr<EffectCornerRadiusView>& speedContainerView() const { return speedContainerView_; }
    const std::shared_ptr<EffectAudioWaveformView>& waveformView() const { return waveformView_; }
    const std::shared_ptr<platform::UIView>& fadeContainerView() const { return fadeContainerView_; }
    const std::shared_ptr<platform::UIImageView>& fadeInView() const { return fadeInView_; }
    const std::shared_ptr<platform::UIImageView>& fadeOutView() const { return fadeOutView_; }
    const std::shared_ptr<platform::UIView>& fadeOutFillView() const { return fadeOutFillView_; }

    // The fade lengths that fit the part of the item before the video's end.
    platform::CMTime adjustedFadeInDuration = platform::CMTime::zero();
    platform::CMTime adjustedFadeOutDuration = platform::CMTime::zero();

    // The base's set-up, no border, then the view tree with the chips, fades and waveform.
    void commonSetup() override;
    // Shows the item: chips, waveform (hidden for a new item until its samples arrive),
    // fades and speed. For another kind only the base configuration runs.
    void configModel(const std::shared_ptr<VantrelBaseModel>& model) override;
    // Stores the scale, then the waveform's scale and the fades.
    void updatePerThumbWidth(platform::CGFloat perThumbWidth, const platform::CMTime& perThumbDuration,
                             bool isCellConfig) override;
    // Takes over the replacement's volume, fades and name; redraws only the fades.
    void updateContentModel(const std::shared_ptr<VantrelBaseModel>& model) override;
    // The platform's layout, then the waveform's offset and width.
    void layoutSubviews() override;

    // The duration chip and the fades after the item's times changed.
    void didUpdateModel() override;

private:
    std::shared_ptr<platform::UILabel> createLabel() const;
    void setupViewHierarchy();
    void setupContainerContent();
    void setupNameContainer();
    void setupSpeedContainer();
    void setupWaveformConstraints();
    void setupFadeViewConstraints();
    void setupInfoContainerConstraints();
    void configureViewAppearance(const VantrelMusicModel& model);
    void updateContentWith(const VantrelMusicModel& model);
    void loadAudioResourceFor(VantrelMusicModel& model);
    void updateWaveformAndRhythm();
    void updateFadeInOutView();
    void adjustFadeInOutTime(bool stayingFadeIn);
    void updateSpeedView();
    void updateInfoContainerConstraints();
    // The part of the item before the end of the video, never negative.
    platform::CMTime visibleDuration(const VantrelMusicModel& model, VantrelBaseContainerViewDataSource& source) const;

    std::shared_ptr<platform::UILabel> nameLabel_;
    std::shared_ptr<platform::UILabel> durationLabel_;
    std::shared_ptr<platform::UILabel> speedLabel_;
    std::shared_ptr<platform::UIImageView> muteImageView_;
    std::shared_ptr<EffectCornerRadiusView> muteIconContainerView_;
    std::shared_ptr<EffectCornerRadiusView> nameContainerView_;
    std::shared_ptr<EffectCornerRadiusView> durationContainerView_;
    std::shared_ptr<EffectCornerRadiusView> speedContainerView_;
    std::shared_ptr<EffectAudioWaveformView> waveformView_;
    std::shared_ptr<platform::UIView> fadeContainerView_;
    std::shared_ptr<platform::UIImageView> fadeInView_;
    std::shared_ptr<platform::UIImageView> fadeOutView_;
    std::shared_ptr<platform::UIView> fadeOutFillView_;
    std::shared_ptr<platform::UIImageView> nameIconView_;
    std::shared_ptr<platform::UIImageView> speedIconView_;
};

}  // namespace vantrel
