/*
 * Stateless helpers that the split and trim rules call to reach a track by a checked index and to
 * narrow limits; they work only on what the caller passes in.
 */
#include "Core/Model/EffectModel/VantrelEditRuleSupport.h"

#include "Platform/Foundation/UUID.h"

namespace vantrel::rules {

std::shared_ptr<VantrelSectionModel> trackAt(const VantrelViewCheckModel& checkModel, int64_t index) {
    const auto& tracks = checkModel.effectSectionList;
    if (index < 0 || index >= static_cast<int64_t>(tracks.size())) return nullptr;
    return tracks[static_cast<size_t>(index)];
}

CMTime videoEnd(const VantrelViewCheckModel& checkModel, const CMTime& extra) {
    return checkModel.videoTotalTime() + extra;
}

// Position is the index of the edited item itself, so its own slot is not read. With tighterOnly
// and a left limit of 2 s, a previous item ending at 3 s moves the limit to 3 s, while one ending
// at 1 s leaves it at 2 s. Null neighbours change nothing.
void applyNeighbourBounds(const VantrelSectionModel::EffectList& items, int64_t position, bool tighterOnly,
                          VantrelTimeLimitPair& limits) {
    const auto count = static_cast<int64_t>(items.size());
    // position − 1 is valid when 1 ≤ position ≤ count; position + 1 when −1 ≤ position < count − 1.
    if (position > 0 && position <= count) {
        if (const auto& previous = items[static_cast<size_t>(position - 1)]) {
            const auto previousEnd = previous->endTime();
            if (!tighterOnly || !(limits.leftLimitTime >= previousEnd)) limits.leftLimitTime = previousEnd;
        }
    }
    if (position >= -1 && position < count - 1) {
        if (const auto& next = items[static_cast<size_t>(position + 1)]) {
            const auto nextStart = next->startTime;
            if (!tighterOnly || !(limits.rightLimitTime < nextStart)) limits.rightLimitTime = nextStart;
        }
    }
}

std::string newModelID() {
    return platform::UUID().uuidString();
}

}  // namespace vantrel::rules
