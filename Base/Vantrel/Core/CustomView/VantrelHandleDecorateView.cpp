/*
 * Lays out a row of chips and one tip with constraints and updates them from a decoration record.
 * The tip is built once in didCreate, while chips are added when a record has more entries than
 * there are chips, so chip i shows entry i. An update walks the entries in order, fills each shown
 * chip and adds its width to a running x for the next one. That width is computed, not read back
 * from layout, so the numbers in configDecorateView must agree with the constraints set in
 * addDecorateView.
 */
#include "Core/CustomView/VantrelHandleDecorateView.h"

#include "Platform/UIKit/ConstraintMaker.h"
#include "Platform/UIKit/NSString.h"
#include "Platform/UIKit/UIFont.h"

namespace vantrel {

using platform::CGFloat;
using platform::ConstraintMaker;
using platform::UIRectCorner;

namespace {

// Shared by the chips and the tip; the label's insets of 1 above and below leave 11 points for the
// 8-point text.
constexpr CGFloat kChipHeight = 13;

std::shared_ptr<const platform::UIFont> chipFont() {
    return platform::UIFont::systemFontOfSize(8, platform::UIFont::Weight::medium());
}

// The look every chip and the tip share.
void styleBackground(EffectCornerRadiusView& view, UIRectCorner corners) {
    view.setBackgroundColor(platform::UIColor::make(0, 0, 0, 0.5));
    view.setCornerRadii(platform::CGSize{4, 4});
    view.setRoundingCorners(corners);
}

void styleText(platform::UILabel& label) {
    label.setFont(chipFont());
    label.setTextColor(platform::UIColor::white());
}

// Tests presence, not content: an entry with an empty string is still shown.
bool isShown(const EffectMediaTopLeftDecorateItem& entry) { return entry.image || entry.string; }

}  // namespace

std::shared_ptr<VantrelHandleDecorateView> VantrelHandleDecorateView::make(const platform::CGRect& frame) {
    return platform::make<VantrelHandleDecorateView>(frame);
}

VantrelHandleDecorateView::VantrelHandleDecorateView(const platform::CGRect& frame)
    : UIView(frame),
      bottomLeftTipsContainerView_(EffectCornerRadiusView::make()),
      bottomLeftLabel_(platform::UILabel::make()) {
    setBackgroundColor(platform::UIColor::clear());
}

void VantrelHandleDecorateView::didCreate() {
    UIView::didCreate();
    // Constraints need the view's own shared pointer, so the tip is set up here.
    setupBottomLeftView();
}

void VantrelHandleDecorateView::setupBottomLeftView() {
    // The tip touches the view's left edge, so only the top corner facing inwards is rounded.
    styleBackground(*bottomLeftTipsContainerView_, UIRectCorner::topRight);
    addSubview(bottomLeftTipsContainerView_);
    platform::makeConstraints(bottomLeftTipsContainerView_, [](ConstraintMaker& make) {
        make.bottom.equalToSuperview().offset(-2);
        make.left.equalToSuperview();
        make.height.equalTo(kChipHeight);
    });
    styleText(*bottomLeftLabel_);
    bottomLeftTipsContainerView_->addSubview(bottomLeftLabel_);
    platform::makeConstraints(bottomLeftLabel_, [](ConstraintMaker& make) {
        make.left.equalToSuperview().offset(4);
        make.top.equalToSuperview().offset(1);
        make.bottom.equalToSuperview().offset(-1);
        make.right.equalToSuperview().offset(-4);
    });
}

void VantrelHandleDecorateView::updateBottomLeftTipsDecorateItem(
    const std::shared_ptr<EffectMediaDecorateItem>& decorateItem) {
    const std::optional<std::string> text = decorateItem ? decorateItem->bottomLeftString : std::nullopt;
    bottomLeftLabel_->setText(text);
    bottomLeftTipsContainerView_->setAlpha(text ? 1 : 0);
}

// Builds one chip and appends it, so its index is the number of chips made before. Each view is
// added to its parent before its constraints are made, because those refer to the superview.
void VantrelHandleDecorateView::addDecorateView() {
    // Only the first chip sits in the corner; the others hang from the top edge.
    const UIRectCorner corners = topLeftContainerViews_.empty() ? UIRectCorner::bottomRight
                                                                : UIRectCorner::bottomLeft | UIRectCorner::bottomRight;
    auto imageView = platform::UIImageView::make();
    auto label = platform::UILabel::make();
    auto chip = EffectCornerRadiusView::make();
    styleBackground(*chip, corners);

    // Behind everything made before, so the tip stays in front of every chip.
    addSubview(chip);
    sendSubviewToBack(chip);
    platform::makeConstraints(chip, [](ConstraintMaker& make) {
        make.top.equalToSuperview().offset(2);
        // Only a starting value: updateTopLeftDecoratesDecorateItem changes this offset once the
        // chip's place in the row is known.
        make.left.equalToSuperview().offset(0);
        make.height.equalTo(kChipHeight);
    });

    chip->addSubview(imageView);
    platform::makeConstraints(imageView, [](ConstraintMaker& make) {
        make.left.equalToSuperview().offset(3);
        make.top.equalToSuperview().offset(1);
        make.bottom.equalToSuperview().offset(-2);
    });

    styleText(*label);
    chip->addSubview(label);
    platform::makeConstraints(label, [&](ConstraintMaker& make) {
        // The chip has no width constraint of its own; the chain of left inset, image, gap, label
        // and right inset lets the content decide it.
        make.left.equalTo(imageView->anchorRight()).offset(1);
        make.top.equalToSuperview().offset(1);
        make.bottom.equalToSuperview().offset(-1);
        make.right.equalToSuperview().offset(-4);
    });

    topLeftContainerViews_.push_back({chip, imageView, label});
}

void VantrelHandleDecorateView::updateTopLeftDecoratesDecorateItem(
    const std::shared_ptr<EffectMediaDecorateItem>& decorateItem) {
    static const std::vector<EffectMediaTopLeftDecorateItem> none;
    // Both branches name existing vectors, so the list is bound by reference and not copied; this
    // is why `none` is static and const.
    const auto& entries = decorateItem ? decorateItem->topLeftDecorates : none;
    CGFloat x = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // One new chip is enough, since the earlier passes have already made sure of chips 0 to i
        // - 1.
        if (topLeftContainerViews_.size() <= i) addDecorateView();
        // Taken after addDecorateView, whose push_back may move the elements and would leave an
        // earlier reference dangling.
        const auto& chip = topLeftContainerViews_[i];
        const bool shown = isShown(entries[i]);
        chip.topLeftTipsContainerView->setAlpha(shown ? 1 : 0);
        // A hidden chip takes no room: the next shown one takes its place.
        if (!shown) continue;
        platform::updateConstraints(chip.topLeftTipsContainerView,
                                    [x](ConstraintMaker& make) { make.left.equalToSuperview().offset(x); });
        // The 2 is the gap between chips: widths of 20 and 30 put three chips at 0, 22 and 54.
        x += configDecorateView(chip, entries[i]) + 2;
    }
    // Chips left over from a longer record are hidden but kept for reuse.
    for (size_t i = entries.size(); i < topLeftContainerViews_.size(); ++i) {
        topLeftContainerViews_[i].topLeftTipsContainerView->setAlpha(0);
    }
}

CGFloat VantrelHandleDecorateView::configDecorateView(const VantrelHandleDecorateModel& chip,
                                                      const EffectMediaTopLeftDecorateItem& entry) {
    chip.topLeftImageView->setImage(entry.image);
    chip.topLeftLabel->setText(entry.string);

    CGFloat textWidth = 0;
    if (entry.string) {
        platform::NSStringAttributes attributes;
        // Measuring with the label's own font keeps the computed width in step with the text it
        // shows.
        attributes.font = chip.topLeftLabel->font() ? chip.topLeftLabel->font() : chipFont();
        textWidth = platform::NSString(*entry.string)
                        .boundingRectWith(platform::CGSize{300, 30},
                                          platform::NSStringDrawingOptions::usesLineFragmentOrigin, attributes)
                        .width();
    }
    // An image-only chip hugs its image more closely.
    const bool imageOnly = entry.image && !entry.string;
    // Both insets are set again on each fill, because a reused chip may still carry those of
    // another kind of entry.
    const CGFloat imageLeft = imageOnly ? 2 : 3;
    const CGFloat textRight = imageOnly ? 1 : 4;
    platform::updateConstraints(chip.topLeftImageView,
                                [imageLeft](ConstraintMaker& make) { make.left.equalToSuperview().offset(imageLeft); });
    platform::updateConstraints(chip.topLeftLabel,
                                [textRight](ConstraintMaker& make) { make.right.equalToSuperview().offset(-textRight); });

    const auto image = chip.topLeftImageView->image();
    const CGFloat imageWidth = image ? image->size().width : 0;
    // An image of 10 with a text of 20 gives 3 + 10 + 1 + 20 + 4 = 38; the image alone gives 2 +
    // 10 + 1 + 0 + 1 = 14. The gap of 1 counts even when one side is missing, as its constraint
    // stays in place.
    return imageLeft + imageWidth + 1 + textWidth + textRight;
}

}  // namespace vantrel
