#pragma once
// Wraps a converter and lets its owner re-map every produced time through the hook
// (sourceTimeConverter); key-frame rounding stays the wrapped converter's.
#include <memory>

#include "Core/Tool/TimeConverter/EffectTimeConverterProtocol.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class EffectOuterTimeConverter : public platform::NSObject, public EffectTimeConverterProtocol {
public:
    static std::shared_ptr<EffectOuterTimeConverter> make(std::shared_ptr<EffectTimeConverterProtocol> converter);
    explicit EffectOuterTimeConverter(std::shared_ptr<EffectTimeConverterProtocol> converter);

    std::string className() const override { return "EffectOuterTimeConverter"; }

    std::shared_ptr<EffectTimeConverterProtocol> converter;

    int64_t timeResolution() const override;
    // The wrapped converter's time, then the hook when one is set.
    CMTime timeForOffset(double offset) const override;
    // The wrapped converter's key-frame time; neither the hook nor this keyFrameScale applies.
    CMTime keyFrameTimeForTime(const CMTime& time) const override;
    double offsetForTime(const CMTime& time) const override;
};

}  // namespace vantrel
