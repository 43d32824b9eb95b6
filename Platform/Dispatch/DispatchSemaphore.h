#pragma once
// A counting semaphore. Copies share one count, so a block can capture it by value.
// Timeouts are real time, never the manual clock.
#include <cstdint>
#include <memory>

namespace platform {

class DispatchSemaphore {
public:
    explicit DispatchSemaphore(int64_t value = 0);

    // Waits until the count is positive, then takes one.
    void wait();
    // Like wait(), giving up after `timeoutSeconds`; returns whether it took one.
    bool waitTimeout(double timeoutSeconds);
    // Adds one, waking a waiter.
    void signal();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform
