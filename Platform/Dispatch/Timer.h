#pragma once
// A timer on the main run loop: the block runs on the main thread at each due time (every
// `interval` seconds on the run loop's clock when repeating). Ticks never overlap: the next
// is scheduled after the current one returns, at start + k × interval (missed ticks are
// skipped when the loop fell behind). The run loop keeps a scheduled timer
// alive until it is invalidated or, when not repeating, has fired; blocks capture their
// owners weakly, and owners invalidate their timers when they go.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "Platform/Foundation/NSObject.h"

namespace platform {

class Timer : public NSObject {
    struct Token {};

public:
    using Block = std::function<void(Timer&)>;

    // An interval that is not positive counts as 0.1 ms. Any thread; ticks run on the main one.
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, std::function<void()> block);

    // Stops every future tick, also from inside a tick (the running one completes), and
    // releases the block. Any thread.
    void invalidate();
    bool isValid() const;
    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }

    Timer(Token, double interval, bool repeats, Block block);
    std::string className() const override { return "NSTimer"; }

private:
    void schedule(uint64_t tick);
    void scheduleLocked(uint64_t tick);
    void fire(uint64_t tick);

    const double interval_;
    const bool repeats_;
    double origin_ = 0;
    mutable std::mutex mutex_;
    Block block_;
    bool valid_ = true;
    uint64_t entry_ = 0;
};

}  // namespace platform
