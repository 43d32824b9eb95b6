/*
 * Converts both ways between tile offsets and media seconds along a straight line, and snaps times
 * to a key-frame step. The constructor's lower bound on scale keeps slopes of zero or below out of
 * the division in offsetForTime.
 */
#include "Core/Tool/TimeConverter/EffectLinearTimeConverter.h"

#include <cmath>
#include <limits>

namespace vantrel {

std::optional<platform::CMTimeScale> timescaleForResolution(int64_t resolution) {
    if (resolution <= 0 || resolution > std::numeric_limits<platform::CMTimeScale>::max()) return std::nullopt;
    return static_cast<platform::CMTimeScale>(resolution);
}

std::shared_ptr<EffectLinearTimeConverter> EffectLinearTimeConverter::make(double offset, double scale,
                                                                           int64_t timeResolution) {
    return platform::make<EffectLinearTimeConverter>(offset, scale, timeResolution);
}

EffectLinearTimeConverter::EffectLinearTimeConverter(double offset, double scale, int64_t timeResolution)
    : resolution(timeResolution), scale(scale <= 0.001 ? 0.001 : scale), offset(offset) {}

CMTime EffectLinearTimeConverter::timeForOffset(double x) const {
    const auto timescale = timescaleForResolution(resolution);
    if (!timescale) return CMTime::invalid();
    return platform::CMTimeMakeWithSeconds(offset + scale * x, *timescale);
}

CMTime EffectLinearTimeConverter::keyFrameTimeForTime(const CMTime& time) const {
    if (!keyFrameScale || !time.isNumeric()) return time;
    const double k = *keyFrameScale;
    // The negated test also catches NaN, which a plain k <= 0 would let through.
    if (!(k > 0) || !std::isfinite(k)) return time;
    // With k = 2, a time of 5.5 s gives floor(2.75) = 2 and so 4 s; -1 s gives -2 s.
    return platform::CMTimeMakeWithSeconds(k * std::floor(time.seconds() / k), time.timescale);
}

double EffectLinearTimeConverter::offsetForTime(const CMTime& time) const {
    return (time.seconds() - offset) / scale;
}

}  // namespace vantrel
