/*
 * Stacks a range mapping on a wrapped converter. timeForOffset asks that converter first and maps
 * its result from source to target; offsetForTime runs the opposite way, mapping back before it
 * asks. Produced times end in atResolution, which brings them to one timescale.
 */
#include "Core/Tool/TimeConverter/EffectTimeMappedTimeConverter.h"

namespace vantrel {

std::shared_ptr<EffectTimeMappedTimeConverter> EffectTimeMappedTimeConverter::make(
    std::shared_ptr<EffectTimeConverterProtocol> converter, const platform::CMTimeMapping& timeMapping) {
    return platform::make<EffectTimeMappedTimeConverter>(std::move(converter), timeMapping);
}

EffectTimeMappedTimeConverter::EffectTimeMappedTimeConverter(std::shared_ptr<EffectTimeConverterProtocol> converter,
                                                             const platform::CMTimeMapping& timeMapping)
    : timeMapping(timeMapping), converter(std::move(converter)) {}

int64_t EffectTimeMappedTimeConverter::timeResolution() const { return converter ? converter->timeResolution() : 0; }

// The resolution is read from the wrapped converter on each call; one that is not a valid
// timescale makes the result invalid.
CMTime EffectTimeMappedTimeConverter::atResolution(const CMTime& time) const {
    const auto timescale = timescaleForResolution(timeResolution());
    if (!timescale) return CMTime::invalid();
    return platform::CMTimeConvertScale(time, *timescale, platform::CMTimeRoundingMethod::roundHalfAwayFromZero);
}

CMTime EffectTimeMappedTimeConverter::timeForOffset(double offset) const {
    if (!converter) return CMTime::invalid();
    const CMTime time = converter->timeForOffset(offset);
    return atResolution(platform::CMTimeMapTimeFromRangeToRange(time, timeMapping.source, timeMapping.target));
}

// The range mapping is not applied here, so the time is rounded on the wrapped converter's grid as
// it stands.
CMTime EffectTimeMappedTimeConverter::keyFrameTimeForTime(const CMTime& time) const {
    if (!converter) return time;
    return atResolution(converter->keyFrameTimeForTime(time));
}

double EffectTimeMappedTimeConverter::offsetForTime(const CMTime& time) const {
    if (!converter) return 0;
    return converter->offsetForTime(
        platform::CMTimeMapTimeFromRangeToRange(time, timeMapping.target, timeMapping.source));
}

}  // namespace vantrel
