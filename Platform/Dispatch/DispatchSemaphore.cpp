/*
 * Keeps a count under a mutex: signal() adds a unit and wakes one waiter, and a wait takes a unit
 * before releasing the lock.
 */
#include "Platform/Dispatch/DispatchSemaphore.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

struct DispatchSemaphore::State {
    std::mutex mutex;
    std::condition_variable changed;
    int64_t count = 0;
};

DispatchSemaphore::DispatchSemaphore(int64_t value) : state_(std::make_shared<State>()) {
    state_->count = value;
}

void DispatchSemaphore::wait() {
    std::unique_lock<std::mutex> lock(state_->mutex);
    // The predicate is tested again after each wake-up, so a unit taken first by another thread
    // sends this one back to sleep.
    state_->changed.wait(lock, [this] { return state_->count > 0; });
    --state_->count;
}

bool DispatchSemaphore::waitTimeout(double timeoutSeconds) {
    // Zero, negative and NaN timeouts all become a poll that still takes an available unit.
    if (!(timeoutSeconds > 0)) timeoutSeconds = 0;
    timeoutSeconds = std::min(timeoutSeconds, 1e7);
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (!state_->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                  [this] { return state_->count > 0; })) {
        return false;
    }
    --state_->count;
    return true;
}

void DispatchSemaphore::signal() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        ++state_->count;
    }
    // One new unit can satisfy one waiter, so waking one is enough.
    state_->changed.notify_one();
}

}  // namespace platform
