/*
 * Boxes the time before searching, so the match uses NSValue equality, as elsewhere in the
 * providers.
 */
#include "Core/Tool/ThumbnailProvider/EffectThumbnailProviderProtocol.h"

#include <algorithm>

namespace vantrel {

bool containsBoxedTime(const std::vector<platform::NSValue>& times, const platform::CMTime& time) {
    const platform::NSValue boxed(time);
    return std::find(times.begin(), times.end(), boxed) == times.end() ? false : true;
}

}  // namespace vantrel
