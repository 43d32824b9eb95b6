#pragma once
// Tracks a set of blocks: enter() before each, leave() after; wait() or notify() for all of
// them. Copies share one group, so a block can capture it by value. Timeouts are real time.
#include <functional>
#include <memory>

namespace platform {

class DispatchQueue;

class DispatchGroup {
public:
    DispatchGroup();

    void enter();
    // A leave() without a matching enter() is ignored.
    void leave();
    // Waits until every entered block has left.
    void wait();
    // Like wait(), giving up after `timeoutSeconds`; returns whether the group emptied.
    bool waitTimeout(double timeoutSeconds);
    // Queues `block` on `queue` once the group is empty (at once when it is already empty).
    void notify(DispatchQueue& queue, std::function<void()> block);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform
