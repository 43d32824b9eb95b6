#include "Platform/Dispatch/Timer.h"

#include <cmath>

#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Foundation/Clock.h"

namespace platform {
namespace {

constexpr double kMinimumInterval = 0.0001;

}  // namespace

// A NaN interval fails the comparison as well and becomes the minimum, so fire() never divides by
// zero.
Timer::Timer(Token, double interval, bool repeats, Block block)
    : interval_(interval > kMinimumInterval ? interval : kMinimumInterval),
      repeats_(repeats),
      block_(std::move(block)) {}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
    auto timer = platform::make<Timer>(Token{}, interval, repeats, std::move(block));
    timer->origin_ = Clock::current()->now();
    timer->schedule(1);
    return timer;
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, std::function<void()> block) {
    Block adapted;
    if (block) adapted = [block = std::move(block)](Timer&) { block(); };
    return scheduledTimer(interval, repeats, std::move(adapted));
}

void Timer::schedule(uint64_t tick) {
    std::lock_guard<std::mutex> lock(mutex_);
    scheduleLocked(tick);
}

void Timer::scheduleLocked(uint64_t tick) {
    if (!valid_) return;
    auto self = strongSelf<Timer>();
    // Due times count from the start, so repeated ticks do not drift.
    entry_ = RunLoop::main().scheduleAt(origin_ + static_cast<double>(tick) * interval_,
                                        [self, tick] { self->fire(tick); });
}

void Timer::fire(uint64_t tick) {
    Block block;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!valid_) return;
        entry_ = 0;
        // A copy, because invalidate() from inside the block empties block_ while the block is
        // still running.
        block = block_;
    }
    if (block) block(*this);
    block = nullptr;

    Block released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (valid_ && repeats_) {
            uint64_t next = tick + 1;
            // A loop that fell behind skips the missed ticks instead of firing them at once.
            const double now = Clock::current()->now();
            // With interval 1, a tick 1 that returns 3.5 seconds after the start finds tick 2
            // overdue: floor(3.5) + 1 makes tick 4 the next.
            if (origin_ + static_cast<double>(next) * interval_ <= now) {
                next = static_cast<uint64_t>(std::floor((now - origin_) / interval_)) + 1;
            }
            scheduleLocked(next);
            return;
        }
        valid_ = false;
        released.swap(block_);
    }
}

void Timer::invalidate() {
    // Dropping the block or the entry may release the other references, so this one is declared
    // first and goes last.
    auto keepAlive = strongSelf<Timer>();
    Block released;
    uint64_t entry = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!valid_) return;
        valid_ = false;
        entry = entry_;
        entry_ = 0;
        released.swap(block_);
    }
    if (entry != 0) RunLoop::main().cancel(entry);
}

bool Timer::isValid() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return valid_;
}

}  // namespace platform
