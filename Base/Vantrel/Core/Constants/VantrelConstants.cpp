/*
 * Turns seconds into timeline times at one shared timescale; function-local statics make the fixed
 * ones usable from other static initialisers, whatever their order.
 */
#include "Core/Constants/VantrelConstants.h"

#include <cstdint>
#include <limits>

namespace vantrel {

CMTime vantrelTimeWithSeconds(double seconds) {
    return platform::CMTimeMakeWithSeconds(seconds, kVantrelTimescale);
}

const CMTime& kVantrelMinDuration() {
    static const CMTime time = vantrelTimeWithSeconds(0.1);
    return time;
}

const CMTime& kVantrelMaxDuration() {
    // About 9.2e15 s would need 9.2e24 units at this timescale, beyond int64.
    static const CMTime time =
        vantrelTimeWithSeconds(static_cast<double>(std::numeric_limits<int64_t>::max()) / 1000.0);
    return time;
}

const CMTime& VantrelPrecision() {
    static const CMTime time = vantrelTimeWithSeconds(0.001);
    return time;
}

}  // namespace vantrel
