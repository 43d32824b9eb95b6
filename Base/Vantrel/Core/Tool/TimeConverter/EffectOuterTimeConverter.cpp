/*
 * Forwards each call to the wrapped converter and passes the produced time through the hook when
 * one is set. offsetForTime leaves the hook out, so with a hook it does not undo timeForOffset.
 */
#include "Core/Tool/TimeConverter/EffectOuterTimeConverter.h"

namespace vantrel {

std::shared_ptr<EffectOuterTimeConverter> EffectOuterTimeConverter::make(
    std::shared_ptr<EffectTimeConverterProtocol> converter) {
    return platform::make<EffectOuterTimeConverter>(std::move(converter));
}

EffectOuterTimeConverter::EffectOuterTimeConverter(std::shared_ptr<EffectTimeConverterProtocol> converter)
    : converter(std::move(converter)) {}

// Without a converter the 0 is a resolution that timescaleForResolution turns into none.
int64_t EffectOuterTimeConverter::timeResolution() const { return converter ? converter->timeResolution() : 0; }

CMTime EffectOuterTimeConverter::timeForOffset(double offset) const {
    if (!converter) return CMTime::invalid();
    const CMTime time = converter->timeForOffset(offset);
    return sourceTimeConverter ? sourceTimeConverter(time) : time;
}

CMTime EffectOuterTimeConverter::keyFrameTimeForTime(const CMTime& time) const {
    return converter ? converter->keyFrameTimeForTime(time) : time;
}

double EffectOuterTimeConverter::offsetForTime(const CMTime& time) const {
    return converter ? converter->offsetForTime(time) : 0;
}

}  // namespace vantrel
