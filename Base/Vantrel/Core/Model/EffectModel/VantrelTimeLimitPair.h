#pragma once
// A pair of limits on the timeline: how far an item's start and end may be trimmed, or
// where its media source begins and ends.
#include "Platform/CoreMedia/CMTime.h"

namespace vantrel {

struct VantrelTimeLimitPair {
    platform::CMTime leftLimitTime = platform::CMTime::zero();
    platform::CMTime rightLimitTime = platform::CMTime::zero();
};

}  // namespace vantrel
