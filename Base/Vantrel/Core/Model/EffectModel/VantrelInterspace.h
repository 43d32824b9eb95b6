#pragma once
// A free stretch of time on one track, or the place a dragged item would take.
#include <cstdint>
#include <memory>

#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class VantrelInterspace : public platform::NSObject {
public:
    static std::shared_ptr<VantrelInterspace> make(platform::CMTime startTime, platform::CMTime duration,
                                                   int64_t section);
    VantrelInterspace(platform::CMTime startTime, platform::CMTime duration, int64_t section)
        : startTime(startTime), duration(duration), section(section) {}

    std::string className() const override { return "VantrelInterspace"; }

    // startTime + duration.
    platform::CMTime endTime() const { return startTime + duration; }

    platform::CMTime startTime;
    platform::CMTime duration;
    int64_t section;
};

}  // namespace vantrel
