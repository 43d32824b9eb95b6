#pragma once
// A clock that moves only when a test advances it. advance(dt) goes from due time to due
// time: each timer tick and asyncAfter block runs at its own due time, in time order, and
// after each one the main queue is drained and the end-of-turn hooks run. So a test can say
// "0.5 s later" and get exactly the callbacks due by then.
#include <memory>
#include <mutex>

#include "Platform/Foundation/Clock.h"

namespace platform {

class ManualClock final : public Clock {
public:
    // Wall time at clock time zero unless set: 2024-01-01 00:00:00 UTC.
    static constexpr double kDefaultWallTimeOrigin = 1704067200.0;

    ManualClock() = default;
    explicit ManualClock(double wallTimeOrigin) : wallOrigin_(wallTimeOrigin) {}

    // Makes a manual clock and installs it as the current clock.
    static std::shared_ptr<ManualClock> install(double wallTimeOrigin = kDefaultWallTimeOrigin);

    // Starts at 0.
    double now() const override;
    // Wall-time origin + now().
    double wallNow() const override;
    bool isManual() const override { return true; }

    // Date::now() at clock time zero; changing it moves wall time, not due times.
    void setWallTimeOrigin(double secondsSince1970);
    double wallTimeOrigin() const;

    // Moves time forward by `dt` seconds (negative or NaN count as 0), firing what falls due
    // on the main run loop. Main thread only. When this clock is not the installed one, only
    // time moves. Blocks it hands to background queues run on their threads, unawaited.
    void advance(double dt);

private:
    void setNow(double value);

    mutable std::mutex mutex_;
    double now_ = 0;
    double wallOrigin_ = kDefaultWallTimeOrigin;
};

}  // namespace platform
