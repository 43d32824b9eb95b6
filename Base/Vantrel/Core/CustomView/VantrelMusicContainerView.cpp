/*
 * Draws a music item in layers: the waveform at the back, the fade shapes over it and a row of
 * small info chips in front. Configuring an item fills the chips, asks for the audio samples,
 * which are accepted later only if the same item is still shown, and then sizes the fades and
 * places the chips. Scale changes, layout passes and in-place edits repeat just the parts that
 * depend on them. The fade lengths pass through two adjusted-duration fields that are computed
 * first and then turned into constraints, which needs a live data source.
 */
#include "Core/CustomView/VantrelMusicContainerView.h"

#include <cmath>
#include <cstdio>

#include "Core/Extension/CMTimeExtension.h"
#include "Core/Extension/UIImageExtension.h"
#include "Platform/UIKit/ConstraintMaker.h"
#include "Platform/UIKit/UIFont.h"

namespace vantrel {

using platform::CGFloat;
using platform::CMTime;
using platform::ConstraintMaker;

namespace {

constexpr CGFloat kChipHeight = 13;
constexpr CGFloat kChipGap = 3;

std::shared_ptr<EffectCornerRadiusView> makeChip() {
    auto chip = EffectCornerRadiusView::make();
    chip->setCornerRadii(platform::CGSize{4, 4});
    chip->setRoundingCorners(platform::UIRectCorner::allCorners);
    chip->setBackgroundColor(platform::UIColor::make(0, 0, 0, 0.5));
    return chip;
}

// Seconds × points per second; 0 when either is not a number (an invalid time, no scale).
CGFloat widthOf(const CMTime& time, CGFloat pps) {
    // 2.5 s at 40 points per second is 100. A negative time is finite and keeps its negative
    // width, so callers have to deal with that themselves.
    const CGFloat width = time.seconds() * pps;
    return std::isfinite(width) ? width : 0;
}

// An icon chip's content: a 10 × 10 icon 4 in, then the label 2 right of it, 4 from the end.
void placeIconAndLabel(const std::shared_ptr<platform::UIView>& chip, const std::shared_ptr<platform::UIImageView>& icon,
                       const std::shared_ptr<platform::UILabel>& label) {
    chip->addSubview(icon);
    platform::makeConstraints(icon, [](ConstraintMaker& make) {
        make.width.height.equalTo(10);
        make.left.equalToSuperview().offset(4);
        make.centerY.equalToSuperview();
    });
    chip->addSubview(label);
    platform::makeConstraints(label, [&](ConstraintMaker& make) {
        make.left.equalTo(icon->anchorRight()).offset(2);
        make.right.equalToSuperview().offset(-4);
        make.top.bottom.equalToSuperview();
        // The chip has no width constraint of its own and takes its width from this row: 4 + 10 +
        // 2 + label + 4, so 20 plus the text and at most 120. Longer text is cut at its tail.
        make.width.lessThanOrEqualTo(100);
    });
}

}  // namespace

std::shared_ptr<VantrelMusicContainerView> VantrelMusicContainerView::make(platform::CGFloat perThumbWidth,
                                                                           const platform::CMTime& perThumbDuration) {
    return platform::make<VantrelMusicContainerView>(platform::CGRectZero, perThumbWidth, perThumbDuration);
}

// createLabel() is called while the members are still being built, so it must not read any of
// them.
VantrelMusicContainerView::VantrelMusicContainerView(const platform::CGRect& frame, platform::CGFloat perThumbWidth,
                                                     const platform::CMTime& perThumbDuration)
    : VantrelBaseContainerView(frame, perThumbWidth, perThumbDuration),
      nameLabel_(createLabel()),
      durationLabel_(createLabel()),
      speedLabel_(createLabel()),
      muteImageView_(platform::UIImageView::make()),
      muteIconContainerView_(makeChip()),
      nameContainerView_(makeChip()),
      durationContainerView_(makeChip()),
      speedContainerView_(makeChip()),
      waveformView_(EffectAudioWaveformView::make()),
      fadeContainerView_(platform::UIView::make()),
      fadeInView_(platform::UIImageView::make(imageNamed("icon_effect_music_fade_in"))),
      fadeOutView_(platform::UIImageView::make(imageNamed("icon_effect_music_fade_out"))),
      fadeOutFillView_(platform::UIView::make()),
      nameIconView_(platform::UIImageView::make(imageNamed("icon_effect_music_small"))),
      speedIconView_(platform::UIImageView::make(imageNamed("icon_effect_speed_small"))) {
    const auto mute = imageNamed("icon_effect_media_mute");
    // Template mode uses the image as a shape filled with the tint colour, which is what makes the
    // white tint below take effect. The image is checked first because a lookup without a result
    // cannot be asked for a rendering mode.
    muteImageView_->setImage(mute ? mute->withRenderingMode(platform::UIImage::RenderingMode::alwaysTemplate) : nullptr);
    muteImageView_->setTintColor(platform::UIColor::white());

    waveformView_->style = EffectAudioWaveformStyle::fill;
    waveformView_->standardContentWidthPerSeconds = 46;
    waveformView_->setBackgroundColor(platform::UIColor::clear());
    waveformView_->isUserInteractionEnabled = false;

    fadeContainerView_->setBackgroundColor(platform::UIColor::clear());
    fadeContainerView_->isUserInteractionEnabled = false;
    fadeInView_->setContentMode(platform::UIViewContentMode::scaleToFill);
    fadeOutView_->setContentMode(platform::UIViewContentMode::scaleToFill);
    fadeOutFillView_->setBackgroundColor(platform::UIColor::black());
    fadeOutFillView_->setAlpha(0.2);
}

std::shared_ptr<platform::UILabel> VantrelMusicContainerView::createLabel() const {
    auto label = platform::UILabel::make();
    label->setTextColor(platform::UIColor::white());
    label->setFont(platform::UIFont::systemFontOfSize(8, platform::UIFont::Weight::regular()));
    label->setTextAlignment(platform::NSTextAlignment::left);
    label->setLineBreakMode(platform::NSLineBreakMode::byTruncatingTail);
    return label;
}

// The hierarchy is built before any constraints, because the chips are placed against each other
// and need a common ancestor by then.
void VantrelMusicContainerView::commonSetup() {
    VantrelBaseContainerView::commonSetup();
    setClipsToBounds(true);
    layer()->setBorderWidth(0);
    layer()->setBorderColor(platform::UIColor::black()->cgColor());
    setupViewHierarchy();
    setupContainerContent();
    setupWaveformConstraints();
    setupFadeViewConstraints();
    setupInfoContainerConstraints();
    speedContainerView_->setHidden(true);
}

// The order of the list is the drawing order, back to front: a chip moved ahead of the waveform
// would be covered by it. The casts give the list a single element type.
void VantrelMusicContainerView::setupViewHierarchy() {
    const auto& content = customView();
    for (const std::shared_ptr<platform::UIView>& view :
         {std::static_pointer_cast<platform::UIView>(waveformView_), fadeContainerView_,
          std::static_pointer_cast<platform::UIView>(nameContainerView_),
          std::static_pointer_cast<platform::UIView>(durationContainerView_),
          std::static_pointer_cast<platform::UIView>(speedContainerView_),
          std::static_pointer_cast<platform::UIView>(muteIconContainerView_)}) {
        content->addSubview(view);
    }
    fadeContainerView_->addSubview(fadeInView_);
    fadeContainerView_->addSubview(fadeOutView_);
    fadeContainerView_->addSubview(fadeOutFillView_);
}

void VantrelMusicContainerView::setupContainerContent() {
    setupNameContainer();
    durationContainerView_->addSubview(durationLabel_);
    // Placed like the name label: on the chip's top and bottom, 4 in on both sides.
    platform::makeConstraints(durationLabel_, [](ConstraintMaker& make) {
        // As with the icon chips, the content sets the width: 4 + label + 4, at most 108.
        make.left.equalToSuperview().offset(4);
        make.right.equalToSuperview().offset(-4);
        make.top.bottom.equalToSuperview();
        make.width.lessThanOrEqualTo(100);
    });
    setupSpeedContainer();
    muteIconContainerView_->setHidden(true);
    muteIconContainerView_->addSubview(muteImageView_);
    platform::makeConstraints(muteImageView_, [](ConstraintMaker& make) {
        make.width.height.equalTo(10);
        make.center.equalToSuperview();
    });
}

void VantrelMusicContainerView::setupNameContainer() { placeIconAndLabel(nameContainerView_, nameIconView_, nameLabel_); }

void VantrelMusicContainerView::setupSpeedContainer() {
    placeIconAndLabel(speedContainerView_, speedIconView_, speedLabel_);
}

void VantrelMusicContainerView::setupWaveformConstraints() {
    platform::makeConstraints(waveformView_, [](ConstraintMaker& make) {
        make.left.right.equalToSuperview();
        make.centerY.equalToSuperview();
        make.height.equalTo(20);
    });
}

// The fill reaches from a movable left edge to the container's right end, and the fade-out shape
// ends where the fill begins, so moving that one edge moves both. The zero widths and the zero
// offset are the values updateFadeInOutView() changes later, so these constraints have to exist
// before it runs.
void VantrelMusicContainerView::setupFadeViewConstraints() {
    platform::makeConstraints(fadeContainerView_, [](ConstraintMaker& make) { make.edges.equalToSuperview(); });
    platform::makeConstraints(fadeInView_, [](ConstraintMaker& make) {
        make.left.top.bottom.equalToSuperview();
        make.width.equalTo(0);
    });
    platform::makeConstraints(fadeOutFillView_, [](ConstraintMaker& make) {
        make.right.top.bottom.equalToSuperview();
        make.left.equalToSuperview().offset(0);
    });
    platform::makeConstraints(fadeOutView_, [this](ConstraintMaker& make) {
        make.top.bottom.equalToSuperview();
        make.right.equalTo(fadeOutFillView_->anchorLeft());
        make.width.equalTo(0);
    });
    fadeInView_->setHidden(true);
    fadeOutView_->setHidden(true);
    fadeOutFillView_->setHidden(true);
}

// The chips form a chain from left to right: name, duration, speed, mute. A longer name therefore
// pushes the others along without further code. updateInfoContainerConstraints() later changes the
// last two links.
void VantrelMusicContainerView::setupInfoContainerConstraints() {
    platform::makeConstraints(nameContainerView_, [](ConstraintMaker& make) {
        make.bottom.equalToSuperview().offset(-3);
        make.left.equalToSuperview().offset(4);
        make.height.equalTo(kChipHeight);
    });
    platform::makeConstraints(durationContainerView_, [this](ConstraintMaker& make) {
        make.bottom.equalToSuperview().offset(-3);
        make.left.equalTo(nameContainerView_->anchorRight()).offset(kChipGap);
        make.height.equalTo(kChipHeight);
    });
    platform::makeConstraints(speedContainerView_, [this](ConstraintMaker& make) {
        make.bottom.equalToSuperview().offset(-3);
        make.left.equalTo(durationContainerView_->anchorRight()).offset(kChipGap);
        make.height.equalTo(kChipHeight);
    });
    platform::makeConstraints(muteIconContainerView_, [this](ConstraintMaker& make) {
        make.bottom.equalToSuperview().offset(-3);
        make.width.height.equalTo(kChipHeight);
        make.left.equalTo(speedContainerView_->anchorRight()).offset(kChipGap);
    });
}

void VantrelMusicContainerView::configModel(const std::shared_ptr<VantrelBaseModel>& newModel) {
    if (!newModel) return;
    // A new item hides the waveform until its own samples arrive.
    if (newModel->modelID != model->modelID) waveformView_->setAlpha(0);
    // This call replaces the stored item, so the comparison of identities has to come before it,
    // and the helpers below that read the stored item have to come after it.
    VantrelBaseContainerView::configModel(newModel);
    const auto music = std::dynamic_pointer_cast<VantrelMusicModel>(newModel);
    if (!music) return;
    configureViewAppearance(*music);
    updateContentWith(*music);
    loadAudioResourceFor(*music);
    updateFadeInOutView();
    // Sets whether the speed chip is hidden, which the next call reads to place the mute chip;
    // swapping the two would use the previous item's state.
    updateSpeedView();
    updateInfoContainerConstraints();
}

void VantrelMusicContainerView::configureViewAppearance(const VantrelMusicModel& music) {
    layer()->setBorderColor(platform::UIColor::black()->cgColor());
    // The item's own border width takes the place of the 0 from commonSetup().
    layer()->setBorderWidth(music.borderWidth);
    layer()->setCornerRadius(4);
    layer()->setMasksToBounds(true);
}

void VantrelMusicContainerView::updateContentWith(const VantrelMusicModel& music) {
    // Nothing of the previous item's waveform stays visible.
    waveformView_->clearDrawingLayer();
    nameLabel_->setText(music.musicName);
    durationLabel_->setText(formattedString(music.duration));
    // The mute chip appears only at a volume of exactly 0; a very quiet item does not show it.
    muteIconContainerView_->setHidden(music.volume != 0);
}

void VantrelMusicContainerView::loadAudioResourceFor(VantrelMusicModel& music) {
    // The request may outlast the container, so the completion holds it weakly and ends quietly
    // when it is gone. The identity is copied for the same reason, instead of keeping a reference
    // to the item.
    auto weakSelf = this->weakSelf<VantrelMusicContainerView>();
    // An answer for an item the container no longer shows is dropped: that item's own
    // request brings the samples of the item it shows now.
    const std::string requestedID = music.modelID;
    music.loadAudioResourceWithCompletion([weakSelf, requestedID](std::shared_ptr<AudioWaveformSamplesProvider> source) {
        auto self = weakSelf.lock();
        if (!self || self->model->modelID != requestedID) return;
        // Undoes the alpha of 0 that configModel() sets for a new item. When an answer is dropped
        // above, the waveform stays as it is.
        self->waveformView_->setAlpha(1);
        // Setting the source renders with down-sampling.
        self->waveformView_->setAudioResource(std::move(source));
    });
}

void VantrelMusicContainerView::updatePerThumbWidth(platform::CGFloat newPerThumbWidth,
                                                    const platform::CMTime& newPerThumbDuration, bool isCellConfig) {
    // Comes first because the waveform and the fades are both sized in points from the stored
    // scale.
    VantrelBaseContainerView::updatePerThumbWidth(newPerThumbWidth, newPerThumbDuration, isCellConfig);
    updateWaveformAndRhythm();
    updateFadeInOutView();
}

void VantrelMusicContainerView::updateContentModel(const std::shared_ptr<VantrelBaseModel>& replacement) {
    // The container keeps its item object and lets it take over from the replacement, instead of
    // pointing at the new object. What is taken over is decided by the item's own method.
    model->inheritReplacementModel(replacement);
    updateFadeInOutView();
}

void VantrelMusicContainerView::layoutSubviews() {
    VantrelBaseContainerView::layoutSubviews();
    // The waveform is as wide as the frame, so it is updated with each layout pass, for example
    // when the container is resized. The fades depend on times and scale, not on the frame, and
    // are left out here.
    updateWaveformAndRhythm();
}

void VantrelMusicContainerView::didUpdateModel() {
    durationLabel_->setText(formattedString(model->duration));
    updateFadeInOutView();
}

void VantrelMusicContainerView::updateWaveformAndRhythm() {
    const auto music = std::dynamic_pointer_cast<VantrelMusicModel>(model);
    if (!music) return;
    // With 40 points per second and a piece starting 2 s into the audio, the content offset is 80.
    // Without a usable scale both the offset and the scale passed on are 0.
    const CGFloat pps = perSecondScreenWidth();
    // The waveform starts at the point of the audio where the item's piece begins.
    waveformView_->setContentOffsetX(widthOf(music->mediaFileStartTime, pps));
    waveformView_->updateContentWidth(frame().width(), pps);
}

CMTime VantrelMusicContainerView::visibleDuration(const VantrelMusicModel& music,
                                                  VantrelBaseContainerViewDataSource& source) const {
    // An item may run past the end of the video. With a video of 10 s, a start at 8 s and a
    // duration of 5 s, 2 s are visible. A start at 12 s would give -2 s, which the maximum below
    // raises to zero.
    const CMTime beforeEnd = platform::CMTimeSubtract(source.timelineVideoDuration(), music.startTime);
    return platform::CMTimeMaximum(platform::CMTimeMinimum(music.duration, beforeEnd), CMTime::zero());
}

void VantrelMusicContainerView::updateFadeInOutView() {
    const auto music = std::dynamic_pointer_cast<VantrelMusicModel>(model);
    const auto source = dataSource.lock();
    // Without a data source the video's length is unknown, so the fades keep their last look.
    if (!music || !source) return;
    const CGFloat pps = perSecondScreenWidth();
    const CGFloat minWidth = widthOf(music->minDuration, pps);
    const CGFloat visibleWidth = widthOf(visibleDuration(*music, *source), pps);

    // The fade on the dragged handle's side keeps its length; without a trim the fade-in does.
    bool stayingFadeIn = true;
    if (const auto pan = source->timelineAdjustingPanGesture()) {
        // A pan without a view leaves the default in place, as if no trim ran. Otherwise the
        // identity of the view decides: the left handle keeps the fade-in, another view keeps the
        // fade-out.
        if (const auto view = pan->view()) {
            stayingFadeIn = view == std::static_pointer_cast<platform::UIView>(source->timelineLeftHandlerImageView());
        }
    }
    // Fills the two adjusted fields read just below, so it has to run before the widths are
    // computed.
    adjustFadeInOutTime(stayingFadeIn);

    // A fade not longer than the shortest item is not drawn (also: no scale, no number).
    CGFloat fadeInWidth = widthOf(adjustedFadeInDuration, pps);
    CGFloat fadeOutWidth = widthOf(adjustedFadeOutDuration, pps);
    // An adjusted fade can be negative when the other one uses up the visible time. With a minimum
    // of 0 or more, that case also ends at width 0 and the view is hidden.
    if (!(fadeInWidth > minWidth)) fadeInWidth = 0;
    if (!(fadeOutWidth > minWidth)) fadeOutWidth = 0;

    fadeInView_->setHidden(fadeInWidth == 0);
    fadeOutView_->setHidden(fadeOutWidth == 0);
    fadeOutFillView_->setHidden(fadeOutWidth == 0);
    // Without a fade-in the view is hidden, so its old width can stay.
    if (music->fadeInDuration > CMTime::zero()) {
        platform::updateConstraints(fadeInView_, [fadeInWidth](ConstraintMaker& make) { make.width.equalTo(fadeInWidth); });
    }
    if (music->fadeOutDuration > CMTime::zero()) {
        // With a visible width of 160 in a container 200 wide and a fade-out of 40, the shape
        // covers 120 to 160 and the fill 160 to 200.
        platform::updateConstraints(fadeOutFillView_,
                                    [visibleWidth](ConstraintMaker& make) { make.left.equalToSuperview().offset(visibleWidth); });
        platform::updateConstraints(fadeOutView_,
                                    [fadeOutWidth](ConstraintMaker& make) { make.width.equalTo(fadeOutWidth); });
    }
    // Applies the new constraints at once instead of at the next layout pass.
    fadeContainerView_->layoutIfNeeded();
}

// Shares the visible time between the two fades: the staying one is limited by the visible time
// alone, the other gets what is left. The results go into the adjusted fields, and the item's own
// durations are not changed.
void VantrelMusicContainerView::adjustFadeInOutTime(bool stayingFadeIn) {
    const auto music = std::dynamic_pointer_cast<VantrelMusicModel>(model);
    const auto source = dataSource.lock();
    if (!music || !source) return;
    const CMTime visible = visibleDuration(*music, *source);
    const CMTime& fadeIn = music->fadeInDuration;
    const CMTime& fadeOut = music->fadeOutDuration;
    // With 4 s visible, a fade-in of 3 s and a fade-out of 2 s, a staying fade-in gives 3 and 1, a
    // staying fade-out gives 2 and 2. The rest is taken from the full length of the staying fade,
    // not its limited one, so it can be negative: 2 s visible less a fade-in of 3 s is -1 s.
    if (stayingFadeIn) {
        adjustedFadeInDuration = platform::CMTimeMinimum(fadeIn, visible);
        adjustedFadeOutDuration = platform::CMTimeMinimum(fadeOut, platform::CMTimeSubtract(visible, fadeIn));
    } else {
        adjustedFadeOutDuration = platform::CMTimeMinimum(fadeOut, visible);
        adjustedFadeInDuration = platform::CMTimeMinimum(fadeIn, platform::CMTimeSubtract(visible, fadeOut));
    }
}

void VantrelMusicContainerView::updateSpeedView() {
    const auto music = std::dynamic_pointer_cast<VantrelMusicModel>(model);
    if (!music) return;
    // Compares with a small tolerance, so that a speed a rounding error away from 1 still counts
    // as normal and hides the chip.
    speedContainerView_->setHidden(std::fabs(music->speedValue - 1) < 0.0001);
    char text[64];
    // One decimal place, so 2 reads "2.0x". The size argument keeps the text within the buffer and
    // terminated.
    std::snprintf(text, sizeof text, "%.1fx", music->speedValue);
    speedLabel_->setText(std::string(text));
}

void VantrelMusicContainerView::updateInfoContainerConstraints() {
    const bool speedShown = !speedContainerView_->isHidden();
    platform::updateConstraints(speedContainerView_, [this, speedShown](ConstraintMaker& make) {
        // A hidden chip still takes part in the layout, so its gap is closed as well while it is
        // not shown.
        make.left.equalTo(durationContainerView_->anchorRight()).offset(speedShown ? kChipGap : 0);
    });
    // The mute chip follows the last chip shown; the constraint is made against that chip,
    // so its place comes from the chips' content at the next pass.
    const std::shared_ptr<platform::UIView> leader =
        speedShown ? std::static_pointer_cast<platform::UIView>(speedContainerView_) : durationContainerView_;
    // The chip that the mute chip follows can change, and an update only changes constants, so the
    // constraints are made anew. That drops the old ones, which is why the bottom and the size are
    // repeated here.
    platform::remakeConstraints(muteIconContainerView_, [&leader](ConstraintMaker& make) {
        make.bottom.equalToSuperview().offset(-3);
        make.width.height.equalTo(kChipHeight);
        make.left.equalTo(leader->anchorRight()).offset(kChipGap);
    });
}

}  // namespace vantrel
