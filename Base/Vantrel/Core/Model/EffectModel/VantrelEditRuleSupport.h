#pragma once
// Small shared steps of the edit rules: the track cap, bounds-checked track access, the
// video's end with an allowance, neighbour bounds by index-path position, and new identities.
#include <cstdint>
#include <memory>
#include <string>

#include "Core/Model/EffectModel/VantrelSectionModel.h"
#include "Core/Model/EffectModel/VantrelTimeLimitPair.h"
#include "Core/Model/EffectModel/VantrelViewCheckModel.h"

namespace vantrel::rules {

// The most tracks a placement may need. A placement onto a track at this position or later
// is refused like any impossible placement: one huge layerIndex would otherwise append that
// many empty tracks.
inline constexpr int64_t kMaxTrackCount = 1000;

// The track at `index` of the request, or null when the index names no track.
std::shared_ptr<VantrelSectionModel> trackAt(const VantrelViewCheckModel& checkModel, int64_t index);

// The sum of the clips' lengths plus `extra`.
CMTime videoEnd(const VantrelViewCheckModel& checkModel, const CMTime& extra);

// Tightens `limits` by the items beside position `position` of `items`: the end of the
// item before it and the start of the item after it (taken as they are when `tighterOnly`
// is false, as the tighter bound otherwise). Never overflows for any position.
void applyNeighbourBounds(const VantrelSectionModel::EffectList& items, int64_t position, bool tighterOnly,
                          VantrelTimeLimitPair& limits);

// A fresh modelID text.
std::string newModelID();

}  // namespace vantrel::rules
