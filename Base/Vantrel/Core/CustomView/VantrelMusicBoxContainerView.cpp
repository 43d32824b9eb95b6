/*
 * Shows a music box as a fixed-width name chip in front of a full-size waveform. Configuring an
 * item, or changing its contents in place, refreshes both the chip and the lines, while a new
 * scale redraws the lines alone. The refresh helpers read the stored item and scale, not
 * arguments, so the base class has to store these first. An item of another kind leaves the chip
 * and the lines as they were.
 */
#include "Core/CustomView/VantrelMusicBoxContainerView.h"

#include "Core/Extension/UIColorExtension.h"
#include "Core/Extension/UIImageExtension.h"
#include "Core/Model/EffectModel/VantrelMusicBoxModel.h"
#include "Platform/UIKit/ConstraintMaker.h"
#include "Platform/UIKit/UIFont.h"

namespace vantrel {

using platform::ConstraintMaker;

std::shared_ptr<VantrelMusicBoxContainerView> VantrelMusicBoxContainerView::make(
    platform::CGFloat perThumbWidth, const platform::CMTime& perThumbDuration) {
    return platform::make<VantrelMusicBoxContainerView>(platform::CGRectZero, perThumbWidth, perThumbDuration);
}

VantrelMusicBoxContainerView::VantrelMusicBoxContainerView(const platform::CGRect& frame,
                                                           platform::CGFloat perThumbWidth,
                                                           const platform::CMTime& perThumbDuration)
    : VantrelBaseContainerView(frame, perThumbWidth, perThumbDuration),
      nameLabel_(platform::UILabel::make()),
      musicIcon_(platform::UIImageView::make()),
      nameContainerView_(EffectCornerRadiusView::make()),
      waveformView_(CollectionWaveformView::make()) {
    nameLabel_->setTextColor(platform::UIColor::black());
    nameLabel_->setFont(platform::UIFont::systemFontOfSize(11, platform::UIFont::Weight::medium()));
    nameLabel_->setTextAlignment(platform::NSTextAlignment::left);
    nameLabel_->setLineBreakMode(platform::NSLineBreakMode::byTruncatingTail);
    // The font may shrink to 0.3 of its size, 11 to 3.3 points, before a long title is cut at its
    // tail.
    nameLabel_->setAdjustsFontSizeToFitWidth(true);
    nameLabel_->setMinimumScaleFactor(0.3);
    nameContainerView_->setBackgroundColor(platform::UIColor::clear());
    waveformView_->setBackgroundColor(platform::UIColor::clear());
    waveformView_->isUserInteractionEnabled = false;
}

// Runs after the base's set-up, so that the content holder gets its children last and the border
// width of 0 replaces what the base chose.
void VantrelMusicBoxContainerView::commonSetup() {
    VantrelBaseContainerView::commonSetup();
    setClipsToBounds(true);
    layer()->setBorderWidth(0);
    layer()->setBorderColor(platform::UIColor::black()->cgColor());

    nameContainerView_->addSubview(musicIcon_);
    platform::makeConstraints(musicIcon_, [](ConstraintMaker& make) {
        make.left.equalToSuperview();
        make.centerY.equalToSuperview();
        make.width.height.equalTo(15);
    });
    nameContainerView_->addSubview(nameLabel_);
    // The chip is 120 wide and the icon takes 15 plus a gap of 4, which leaves 101 points for the
    // title. The icon must already be in the chip, because the label is placed against its right
    // edge.
    platform::makeConstraints(nameLabel_, [this](ConstraintMaker& make) {
        make.top.equalToSuperview().offset(2);
        make.bottom.equalToSuperview().offset(-2);
        make.left.equalTo(musicIcon_->anchorRight()).offset(4);
        make.right.equalToSuperview();
    });

    const auto& content = customView();
    content->addSubview(nameContainerView_);
    platform::makeConstraints(nameContainerView_, [](ConstraintMaker& make) {
        make.top.bottom.equalToSuperview();
        make.left.equalToSuperview().offset(6);
        make.width.equalTo(120);
    });
    content->addSubview(waveformView_);
    platform::makeConstraints(waveformView_, [](ConstraintMaker& make) { make.edges.equalToSuperview(); });
    // The waveform is added after the chip and covers the whole holder; without this step its
    // lines would be drawn over the name.
    content->sendSubviewToBack(waveformView_);
}

void VantrelMusicBoxContainerView::configModel(const std::shared_ptr<VantrelBaseModel>& newModel) {
    VantrelBaseContainerView::configModel(newModel);
    // Checks the stored item rather than the argument, since updateName() and renderWaveform()
    // read the stored one too.
    if (!std::dynamic_pointer_cast<VantrelMusicBoxModel>(model)) return;
    updateName();
    renderWaveform();
}

void VantrelMusicBoxContainerView::updatePerThumbWidth(platform::CGFloat newPerThumbWidth,
                                                       const platform::CMTime& newPerThumbDuration,
                                                       bool isCellConfig) {
    VantrelBaseContainerView::updatePerThumbWidth(newPerThumbWidth, newPerThumbDuration, isCellConfig);
    // perSecondScreenWidth() is computed from the stored scale, so drawing before the base call
    // would use the old one.
    renderWaveform();
}

void VantrelMusicBoxContainerView::didUpdateModel() {
    updateName();
    renderWaveform();
}

void VantrelMusicBoxContainerView::updateName() {
    const auto box = std::dynamic_pointer_cast<VantrelMusicBoxModel>(model);
    if (!box) return;
    const bool empty = box->isMusicEmety;
    nameLabel_->setText(box->title());
    nameLabel_->setTextColor(empty ? rgba(153, 153, 153, 1) : platform::UIColor::black());
    musicIcon_->setImage(imageNamed(empty ? "icon_effect_music_box_empty" : "icon_effect_music_box_normal"));
}

void VantrelMusicBoxContainerView::renderWaveform() {
    const auto box = std::dynamic_pointer_cast<VantrelMusicBoxModel>(model);
    if (!box) return;
    waveformView_->updateWaveformModels(box->musicModels, perSecondScreenWidth());
}

}  // namespace vantrel
