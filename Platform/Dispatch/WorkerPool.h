#pragma once
// The threads behind the global queue and the serial queues: at least
// hardware_concurrency() threads, growing while every thread is busy (so a block that waits
// for another queue never starves it), plus one thread for delayed work on the steady clock.
// Never destroyed; at exit it stops taking work and waits a bounded time for its threads to
// finish their current block, so they are gone before the process tears down.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace platform {

class WorkerPool {
public:
    static WorkerPool& shared();

    void submit(std::function<void()> work);
    // Submits `work` once `delaySeconds` of real time have passed.
    void submitAfter(double delaySeconds, std::function<void()> work);

    size_t threadCount() const;

private:
    WorkerPool();
    void spawnWorkerLocked();
    void workerLoop();
    void delayLoop();
    void shutdown();

    mutable std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable delayChanged_;
    std::condition_variable threadExited_;
    std::deque<std::function<void()>> work_;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> delayed_;
    size_t workers_ = 0;
    size_t idle_ = 0;
    size_t live_ = 0;  // workers and the delay thread
    bool delayThreadStarted_ = false;
    bool stopping_ = false;
    size_t maxWorkers_ = 0;
};

}  // namespace platform
