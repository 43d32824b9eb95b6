#pragma once
// Offset x shows media time offset + scale × x seconds; key frames lie every
// keyFrameScale seconds, and times round down onto them.
#include <memory>

#include "Core/Tool/TimeConverter/EffectTimeConverterProtocol.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class EffectLinearTimeConverter : public platform::NSObject, public EffectTimeConverterProtocol {
public:
    // A scale of 0.001 or less becomes 0.001.
    static std::shared_ptr<EffectLinearTimeConverter> make(double offset, double scale, int64_t timeResolution);
    EffectLinearTimeConverter(double offset, double scale, int64_t timeResolution);

    std::string className() const override { return "EffectLinearTimeConverter"; }

    int64_t resolution;
    double scale;
    double offset;

    int64_t timeResolution() const override { return resolution; }
    // CMTimeMakeWithSeconds(offset + scale × x, resolution); the hook is not applied. A
    // resolution outside the 32-bit range gives an invalid time.
    CMTime timeForOffset(double offset) const override;
    // The time of k × floor(seconds ÷ k) at the time's own timescale (floor also below zero);
    // unchanged without a step or for a time that is not a number.
    CMTime keyFrameTimeForTime(const CMTime& time) const override;
    double offsetForTime(const CMTime& time) const override;
};

}  // namespace vantrel
