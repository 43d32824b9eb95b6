/*
 * Sets up a request with a new check model and index path 0-0, and adds up clip durations for the
 * total length.
 */
#include "Core/Model/EffectModel/VantrelViewCheckModel.h"

namespace vantrel {

std::shared_ptr<VantrelViewCheckModel> VantrelViewCheckModel::make() {
    return platform::make<VantrelViewCheckModel>();
}

VantrelViewCheckModel::VantrelViewCheckModel() : checkModel(VantrelBaseModel::make()) {
    checkIndexPath.section = 0;
    checkIndexPath.item = 0;
}

platform::CMTime VantrelViewCheckModel::videoTotalTime() const {
    auto total = platform::CMTime::zero();
    for (const auto& clip : videoClipList) {
        // Null entries are skipped: 2 s, null and 3 s give 5 s.
        if (clip) total = total + clip->clipDuration();
    }
    return total;
}

}  // namespace vantrel
