#pragma once
// The default clock: std::chrono::steady_clock for due times, the system clock for wall time.
#include "Platform/Foundation/Clock.h"

namespace platform {

class SteadyClock final : public Clock {
public:
    double now() const override;
    double wallNow() const override;
};

}  // namespace platform
