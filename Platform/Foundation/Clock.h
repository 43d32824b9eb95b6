#pragma once
// The clock every timer, asyncAfter and Date::now() reads. A steady clock by default; tests
// install a ManualClock so that time moves only when they say.
#include <memory>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic seconds from an arbitrary origin; due times of timers are on this scale.
    virtual double now() const = 0;
    // Wall time: seconds since 1970 (what Date::now() returns).
    virtual double wallNow() const = 0;
    // A manual clock moves only through advance(); timers then fire from advance().
    virtual bool isManual() const { return false; }

    // The installed clock (the steady clock unless a test installed another). Thread-safe.
    static std::shared_ptr<Clock> current();
    // Installs `clock`; null restores the steady clock. Pending timers keep their due times,
    // so install a clock only while nothing is scheduled (the test fixture does so).
    static void install(std::shared_ptr<Clock> clock);
    // The process's steady clock (never destroyed).
    static std::shared_ptr<Clock> steady();
};

}  // namespace platform
