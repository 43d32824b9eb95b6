/*
 * Steps time from one due entry to the next on the main run loop, letting the loop settle after
 * each, and finishes at the requested time. The mutex guards only the two time values and is
 * released before callbacks run, so they can read the clock.
 */
#include "Platform/Dispatch/ManualClock.h"

#include <cassert>
#include <cmath>

#include "Platform/Dispatch/RunLoop.h"

namespace platform {

std::shared_ptr<ManualClock> ManualClock::install(double wallTimeOrigin) {
    auto clock = std::make_shared<ManualClock>(wallTimeOrigin);
    Clock::install(clock);
    return clock;
}

double ManualClock::now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

double ManualClock::wallNow() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return wallOrigin_ + now_;
}

void ManualClock::setWallTimeOrigin(double secondsSince1970) {
    std::lock_guard<std::mutex> lock(mutex_);
    wallOrigin_ = secondsSince1970;
}

double ManualClock::wallTimeOrigin() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return wallOrigin_;
}

void ManualClock::setNow(double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Time never goes back, even if a callback's nested advance() has already passed the outer
    // target.
    if (value > now_) now_ = value;
}

void ManualClock::advance(double dt) {
    if (!(dt > 0)) dt = 0;  // also catches NaN
    const double target = now() + dt;
    if (Clock::current().get() != this) {
        setNow(target);
        return;
    }
    auto& loop = RunLoop::main();
    assert(loop.isBoundToCurrentThread() && "ManualClock::advance off the main thread");
    // Let whatever is already queued run at the current time first.
    loop.runUntilIdle();
    // From 0 with entries at 0.2 and 0.5, advance(0.4) runs the first at 0.2, then stops at 0.4
    // and leaves the second. The next due time is read afresh each pass, so an entry scheduled by
    // a callback within the span also fires.
    while (true) {
        auto due = loop.nextDueTime();
        if (!due || *due > target) break;
        setNow(*due);
        loop.fireNextDue(*due);
        loop.runUntilIdle();
    }
    setNow(target);
    loop.runUntilIdle();
}

}  // namespace platform
