/*
 * Creates the gap object through the platform's shared-pointer factory, so callers hold it by
 * shared ownership from the start.
 */
#include "Core/Model/EffectModel/VantrelInterspace.h"

namespace vantrel {

std::shared_ptr<VantrelInterspace> VantrelInterspace::make(platform::CMTime startTime, platform::CMTime duration,
                                                           int64_t section) {
    return platform::make<VantrelInterspace>(startTime, duration, section);
}

}  // namespace vantrel
