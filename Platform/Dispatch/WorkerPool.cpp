/*
 * Runs submitted functions in queue order on detached threads that share one mutex. Delayed work
 * waits in a map sorted by due time until one extra thread moves it to the same queue. Once
 * shutdown() sets the stop flag, each loop leaves at its next check, and work still queued is not
 * run.
 */
#include "Platform/Dispatch/WorkerPool.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {

constexpr auto kExitWait = std::chrono::seconds(3);

}  // namespace

WorkerPool& WorkerPool::shared() {
    static WorkerPool* pool = [] {
        auto* created = new WorkerPool();
        std::atexit([] { WorkerPool::shared().shutdown(); });
        return created;
    }();
    return *pool;
}

WorkerPool::WorkerPool() {
    const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
    // 4 cores give a limit of 256 threads, 64 cores give 512.
    maxWorkers_ = std::max<size_t>(256, cores * 8);
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < cores; ++i) spawnWorkerLocked();
}

void WorkerPool::spawnWorkerLocked() {
    // Both counts rise under the caller's lock before the thread runs, so the next growth check
    // and shutdown() already include it.
    ++workers_;
    ++live_;
    // Detached: the pool is never destroyed, and shutdown() waits for the threads to leave.
    std::thread([this] { workerLoop(); }).detach();
}

size_t WorkerPool::threadCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return workers_;
}

void WorkerPool::submit(std::function<void()> work) {
    if (!work) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        work_.push_back(std::move(work));
        // A notified worker counts as idle until it takes its item, and that item counts as queued
        // until then, so the two stay comparable. With 2 idle threads, a third queued item adds a
        // thread.
        if (work_.size() > idle_ && workers_ < maxWorkers_) spawnWorkerLocked();
    }
    workReady_.notify_one();
}

void WorkerPool::submitAfter(double delaySeconds, std::function<void()> work) {
    if (!work) return;
    // Written as a negation so that NaN also becomes 0.
    if (!(delaySeconds > 0)) delaySeconds = 0;
    // The cap, about 116 days, keeps the conversion to clock ticks in range: 1e7 seconds are 1e16
    // nanoseconds, which 64 bits hold.
    delaySeconds = std::min(delaySeconds, 1e7);
    const auto due = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(delaySeconds));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        delayed_.emplace(due, std::move(work));
        if (!delayThreadStarted_) {
            delayThreadStarted_ = true;
            ++live_;
            std::thread([this] { delayLoop(); }).detach();
        }
    }
    delayChanged_.notify_all();
}

void WorkerPool::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        ++idle_;
        workReady_.wait(lock, [this] { return stopping_ || !work_.empty(); });
        --idle_;
        if (stopping_) break;
        auto work = std::move(work_.front());
        work_.pop_front();
        lock.unlock();
        work();
        work = nullptr;  // captures die off the lock
        lock.lock();
    }
    --live_;
    threadExited_.notify_all();
}

void WorkerPool::delayLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (delayed_.empty()) {
            delayChanged_.wait(lock);
            continue;
        }
        auto first = delayed_.begin();
        // The first entry is looked up again after each wait, since an earlier one may have
        // arrived or the wake-up may be spurious.
        if (first->first > std::chrono::steady_clock::now()) {
            delayChanged_.wait_until(lock, first->first);
            continue;
        }
        auto work = std::move(first->second);
        delayed_.erase(first);
        work_.push_back(std::move(work));
        if (work_.size() > idle_ && workers_ < maxWorkers_) spawnWorkerLocked();
        workReady_.notify_one();
    }
    --live_;
    threadExited_.notify_all();
}

void WorkerPool::shutdown() {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    workReady_.notify_all();
    delayChanged_.notify_all();
    // A thread stuck in a block (say, waiting for the main queue) is left behind; it only
    // touches this pool, which stays alive.
    threadExited_.wait_for(lock, kExitWait, [this] { return live_ == 0; });
}

}  // namespace platform
