/*
 * Implements the timeline item for an overlaid picture, covering its look on the row, its copying
 * and its trim limits. The limits start as the whole video, are narrowed to the source's range
 * unless the item is a still image, and are then handed to the shared neighbour rule together with
 * the item's track. Each step works on the pair left by the one before.
 */
#include "Core/Model/EffectModel/VantrelPIPModel.h"

#include "Core/Extension/UIImageExtension.h"
#include "Core/Model/EffectModel/VantrelEditRuleSupport.h"
#include "Core/Model/EffectModel/VantrelViewCheckModel.h"

namespace vantrel {

std::shared_ptr<VantrelPIPModel> VantrelPIPModel::make() {
    return platform::make<VantrelPIPModel>();
}

std::shared_ptr<VantrelPIPModel> VantrelPIPModel::make(platform::URL url, EffectSourceType type) {
    auto item = make();
    item->url = std::move(url);
    item->type = type;
    return item;
}

VantrelPIPModel::VantrelPIPModel() {
    effectType = VantrelType::pip;
}

CGFloat VantrelPIPModel::trackHeight() const {
    return 36.0;
}

std::shared_ptr<const platform::UIImage> VantrelPIPModel::leftHandlerImage() const {
    return imageNamedInLibraryOrMainBundle("icon_effect_left_handler36");
}

std::shared_ptr<const platform::UIImage> VantrelPIPModel::rightHandlerImage() const {
    return imageNamedInLibraryOrMainBundle("icon_effect_right_handler36");
}

std::shared_ptr<VantrelBaseModel> VantrelPIPModel::newInstance() const {
    return VantrelPIPModel::make();
}

// The base class copies its own fields first. The asset pointer is shared with the copy, not
// cloned.
void VantrelPIPModel::copyFieldsTo(VantrelBaseModel& copy) const {
    VantrelMediaModel::copyFieldsTo(copy);
    auto* pip = dynamic_cast<VantrelPIPModel*>(&copy);
    if (!pip) return;
    pip->type = type;
    pip->url = url;
    pip->localIdentifier = localIdentifier;
    pip->asset = asset;
    pip->speed = speed;
}

bool VantrelPIPModel::isOfReceiverClass(const VantrelBaseModel& model) const {
    return dynamic_cast<const VantrelPIPModel*>(&model) != nullptr;
}

// The limits belong to the item inside checkModel, not to this object.
std::optional<VantrelTimeLimitPair> VantrelPIPModel::timeEdgeLimitOfClass(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration) const {
    return VantrelPIPModel::timeEdgeLimitWithCheckModel(checkModel, rightOutsideDuration);
}

std::optional<VantrelTimeLimitPair> VantrelPIPModel::timeEdgeLimitWithCheckModel(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration) {
    // The cast gives null both for a null request and for another kind of item, so the request is
    // dereferenced below only when it exists.
    auto item = std::dynamic_pointer_cast<VantrelPIPModel>(checkModel ? checkModel->checkModel : nullptr);
    if (!item) return std::nullopt;
    auto track = rules::trackAt(*checkModel, item->layerIndex);
    if (!track) return std::nullopt;
    const auto videoEnd = rules::videoEnd(*checkModel, rightOutsideDuration);

    VantrelTimeLimitPair limits{CMTime::zero(), videoEnd};
    // With a start of 10 s, an offset of 4 s and a clip duration of 9 s, the source spans 6 s to
    // 15 s; a video ending at 12 s lowers the right limit to 12 s.
    if (item->type != EffectSourceType::image) {
        const auto offset = item->mediaStartTimeOffset();
        const auto mediaLeft = item->startTime - offset;
        limits.leftLimitTime = mediaLeft >= CMTime::zero() ? mediaLeft : CMTime::zero();
        const auto mediaRight = item->startTime + (item->mediaClipDuration - offset);
        limits.rightLimitTime = mediaRight < videoEnd ? mediaRight : videoEnd;
    }
    rules::applyNeighbourBounds(track->effectList(), checkModel->checkIndexPath.item, true, limits);
    return limits;
}

}  // namespace vantrel
