#pragma once
// What the editor view asks of its host: the player's current time, and the mapping of a
// timeline time to a picture-in-picture item's source time. Main thread only.
#include <memory>
#include <optional>

#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "Platform/CoreMedia/CMTime.h"

namespace vantrel {

class VantrelViewDataSource {
public:
    virtual ~VantrelViewDataSource() = default;

    // The player's current time, or none.
    virtual std::optional<platform::CMTime> currentPlaybackTime() = 0;
    // The source time for `time` of `model`; the time unchanged by default.
    virtual platform::CMTime convertTime(const platform::CMTime& time, const std::shared_ptr<VantrelPIPModel>& model) {
        (void)model;
        return time;
    }
};

}  // namespace vantrel
