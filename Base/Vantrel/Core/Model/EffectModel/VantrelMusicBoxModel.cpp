/*
 * Sets the box's defaults and lets copying and donor checks work on its own class.
 */
#include "Core/Model/EffectModel/VantrelMusicBoxModel.h"

namespace vantrel {

std::shared_ptr<VantrelMusicBoxModel> VantrelMusicBoxModel::make() {
    return platform::make<VantrelMusicBoxModel>();
}

VantrelMusicBoxModel::VantrelMusicBoxModel() {
    effectType = VantrelType::musicBox;
    // With a box first on the track, the media trim rule takes the non-looping branch and stops at
    // the usable source.
    canLoop = false;
    isDraggable = false;
    isHighlightable = false;
}

std::shared_ptr<VantrelBaseModel> VantrelMusicBoxModel::newInstance() const {
    return VantrelMusicBoxModel::make();
}

bool VantrelMusicBoxModel::isOfReceiverClass(const VantrelBaseModel& model) const {
    return dynamic_cast<const VantrelMusicBoxModel*>(&model) != nullptr;
}

}  // namespace vantrel
