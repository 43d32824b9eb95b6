/*
 * Counts blocks in flight under one mutex and, when the count returns to zero, wakes the waiters
 * and queues the stored notifications. The state is shared by copies of the group, so a leave() on
 * a captured copy releases a wait() on the original.
 */
#include "Platform/Dispatch/DispatchGroup.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"

namespace platform {

struct DispatchGroup::State {
    std::mutex mutex;
    std::condition_variable emptied;
    int64_t count = 0;
    // Holds the queue's Impl, so the target queue's state lives until its notification is
    // delivered.
    std::vector<std::pair<std::shared_ptr<DispatchQueue::Impl>, std::function<void()>>> notifications;
};

namespace {

void deliver(std::vector<std::pair<std::shared_ptr<DispatchQueue::Impl>, std::function<void()>>> list) {
    for (auto& [impl, block] : list) DispatchQueue(impl).async(std::move(block));
}

}  // namespace

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

void DispatchGroup::enter() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->count;
}

void DispatchGroup::leave() {
    std::vector<std::pair<std::shared_ptr<DispatchQueue::Impl>, std::function<void()>>> due;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->count == 0) return;
        if (--state_->count > 0) return;
        // Taking the list under the lock delivers each notification once, even if the group is
        // entered and emptied again. It is queued after unlocking, so the group's mutex is not
        // held while another queue's lock is taken.
        due.swap(state_->notifications);
    }
    state_->emptied.notify_all();
    deliver(std::move(due));
}

void DispatchGroup::wait() {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->emptied.wait(lock, [this] { return state_->count == 0; });
}

bool DispatchGroup::waitTimeout(double timeoutSeconds) {
    // The negated test also turns NaN into 0, which makes this a poll.
    if (!(timeoutSeconds > 0)) timeoutSeconds = 0;
    timeoutSeconds = std::min(timeoutSeconds, 1e7);
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->emptied.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                    [this] { return state_->count == 0; });
}

void DispatchGroup::notify(DispatchQueue& queue, std::function<void()> block) {
    if (!block) return;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->count > 0) {
            state_->notifications.emplace_back(queue.impl(), std::move(block));
            return;
        }
    }
    queue.async(std::move(block));
}

}  // namespace platform
