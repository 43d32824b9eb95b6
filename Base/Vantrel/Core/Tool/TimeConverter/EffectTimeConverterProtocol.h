#pragma once
// Turns a thumbnail strip's tile index (an offset) into the media time the tile shows, and
// rounds media times down to the key-frame grid thumbnails are asked for. Converters can
// be stacked; holders keep them as shared_ptr<EffectTimeConverterProtocol>.
#include <cstdint>
#include <functional>
#include <optional>

#include "Platform/CoreMedia/CMTime.h"

namespace vantrel {

using platform::CMTime;

class EffectTimeConverterProtocol {
public:
    virtual ~EffectTimeConverterProtocol() = default;

    // A hook applied to produced times by the converters that support it.
    std::function<CMTime(const CMTime&)> sourceTimeConverter;
    // Key-frame step in seconds; none means no rounding.
    std::optional<double> keyFrameScale;

    // The timescale of the times this converter produces.
    virtual int64_t timeResolution() const = 0;
    virtual CMTime timeForOffset(double offset) const = 0;
    virtual CMTime keyFrameTimeForTime(const CMTime& time) const = 0;
    // The inverse of timeForOffset (the hook is not inverted).
    virtual double offsetForTime(const CMTime& time) const = 0;
};

// A resolution as a timescale; none outside the 32-bit signed range or not positive.
std::optional<platform::CMTimeScale> timescaleForResolution(int64_t resolution);

}  // namespace vantrel
