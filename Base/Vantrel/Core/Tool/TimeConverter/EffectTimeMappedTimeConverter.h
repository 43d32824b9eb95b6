#pragma once
// Wraps a converter and maps its times from one time range onto another (for media shown
// at another speed or place); results are at the wrapped converter's timescale.
#include <memory>

#include "Core/Tool/TimeConverter/EffectTimeConverterProtocol.h"
#include "Platform/CoreMedia/CMTimeMapping.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class EffectTimeMappedTimeConverter : public platform::NSObject, public EffectTimeConverterProtocol {
public:
    static std::shared_ptr<EffectTimeMappedTimeConverter> make(std::shared_ptr<EffectTimeConverterProtocol> converter,
                                                               const platform::CMTimeMapping& timeMapping);
    EffectTimeMappedTimeConverter(std::shared_ptr<EffectTimeConverterProtocol> converter,
                                  const platform::CMTimeMapping& timeMapping);

    std::string className() const override { return "EffectTimeMappedTimeConverter"; }

    platform::CMTimeMapping timeMapping;
    std::shared_ptr<EffectTimeConverterProtocol> converter;

    int64_t timeResolution() const override;
    // The wrapped time mapped from the source range to the target range, converted to
    // timeResolution() with halves away from zero.
    CMTime timeForOffset(double offset) const override;
    // The wrapped key-frame time converted to timeResolution(), halves away from zero.
    CMTime keyFrameTimeForTime(const CMTime& time) const override;
    // The time mapped back from the target range, then the wrapped converter's offset.
    double offsetForTime(const CMTime& time) const override;

private:
    CMTime atResolution(const CMTime& time) const;
};

}  // namespace vantrel
