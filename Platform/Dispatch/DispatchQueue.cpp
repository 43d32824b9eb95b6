/*
 * Runs blocks on three kinds of queue: main posts to the main run loop, concurrent hands each
 * block to the shared worker pool, and serial keeps a backlog that one pool job at a time drains
 * in order. DispatchQueue is a handle over a shared Impl, which holds the kind, the backlog and
 * its mutex. While pool threads run blocks, a thread-local chain records the queues involved, so
 * sync can tell when it would wait on itself.
 */
#include "Platform/Dispatch/DispatchQueue.h"

#include <cassert>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/InFlightWork.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Dispatch/WorkerPool.h"
#include "Platform/Foundation/Clock.h"

namespace platform {

bool isMainThread() { return RunLoop::main().isBoundToCurrentThread(); }

namespace {

// The queues whose blocks the calling thread is running, innermost first.
struct CurrentQueue {
    const DispatchQueue::Impl* queue;
    const CurrentQueue* outer;
};
// Entries live inside CurrentQueueScope objects on this thread's stack, so the chain needs no
// lock. If a block of serial queue A calls sync on the global queue, the chain is global, then A,
// and both count as running until the inner scope ends.
thread_local const CurrentQueue* currentQueues = nullptr;

// Scopes must end in reverse order of creation, since the destructor restores the outer entry; a
// copy would unlink the entry too early.
class CurrentQueueScope {
public:
    explicit CurrentQueueScope(const DispatchQueue::Impl* queue) : entry_{queue, currentQueues} {
        currentQueues = &entry_;
    }
    ~CurrentQueueScope() { currentQueues = entry_.outer; }
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

private:
    CurrentQueue entry_;
};

bool isRunning(const DispatchQueue::Impl* queue) {
    for (auto* entry = currentQueues; entry; entry = entry->outer) {
        if (entry->queue == queue) return true;
    }
    return false;
}

// Lets a sync caller go once its block has run, or was dropped without running.
struct SyncSignal {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

// Signals from its destructor, so destroying the queued callable wakes the waiter whether or not
// the block ran.
class SyncRelease {
public:
    explicit SyncRelease(std::shared_ptr<SyncSignal> signal) : signal_(std::move(signal)) {}
    SyncRelease(const SyncRelease&) = delete;
    SyncRelease& operator=(const SyncRelease&) = delete;
    ~SyncRelease() {
        if (!signal_) return;
        {
            std::lock_guard<std::mutex> lock(signal_->mutex);
            signal_->finished = true;
        }
        // The waiter may already have seen finished and returned; signal_ keeps the condition
        // variable alive for this call.
        signal_->done.notify_all();
    }

private:
    std::shared_ptr<SyncSignal> signal_;
};

}  // namespace

enum class QueueKind { main, serial, concurrent };

struct DispatchQueue::Impl : std::enable_shared_from_this<DispatchQueue::Impl> {
    Impl(QueueKind kind, std::string label) : kind(kind), label(std::move(label)) {}

    void async(std::function<void()> block) {
        if (!block) return;
        switch (kind) {
        case QueueKind::main:
            RunLoop::main().post(std::move(block));
            return;
        case QueueKind::concurrent:
            // In flight from now until the block has run (and posted whatever it posts).
            WorkerPool::shared().submit(
                [this, block = std::move(block), inFlight = std::make_shared<InFlightWork>()] {
                    CurrentQueueScope scope(this);
                    block();
                    inFlight->release();
                });
            return;
        case QueueKind::serial: {
            bool start = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                pending.push_back(Pending{std::move(block), InFlightWork()});
                // Only the call that finds no drain active submits one: of two quick async calls,
                // the first starts the drain and the second just appends.
                start = !draining;
                draining = true;
            }
            // Holding self keeps the backlog alive until the drain ends, even if the last
            // DispatchQueue handle is gone.
            if (start) WorkerPool::shared().submit([self = shared_from_this()] { self->drain(); });
            return;
        }
        }
    }

    // One drain at a time per serial queue keeps its blocks in order, one after another.
    void drain() {
        CurrentQueueScope scope(this);
        while (true) {
            std::optional<Pending> next;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (pending.empty()) {
                    // Cleared under the same lock as the empty check; otherwise a block appended
                    // in between would see draining still set and be stranded.
                    draining = false;
                    return;
                }
                next.emplace(std::move(pending.front()));
                pending.pop_front();
            }
            // Runs unlocked, so the block can call async on this same queue.
            next->block();
            // Released only after the block returns, so work it posts is already counted.
            next->inFlight.release();
        }
    }

    // Main goes by thread, so code on the main thread outside any block counts too.
    bool isCurrent() const { return kind == QueueKind::main ? isMainThread() : isRunning(this); }

    const QueueKind kind;
    const std::string label;
    std::mutex mutex;
    struct Pending {
        std::function<void()> block;
        InFlightWork inFlight;
    };
    std::deque<Pending> pending;
    bool draining = false;
};

DispatchQueue::DispatchQueue(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

DispatchQueue& DispatchQueue::main() {
    // Never destroyed, like the run loop it posts to.
    static DispatchQueue* queue = new DispatchQueue(std::make_shared<Impl>(QueueKind::main, "main"));
    return *queue;
}

DispatchQueue& DispatchQueue::global() {
    static DispatchQueue* queue =
        new DispatchQueue(std::make_shared<Impl>(QueueKind::concurrent, "global"));
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::make(const std::string& label) {
    return std::make_shared<DispatchQueue>(std::make_shared<Impl>(QueueKind::serial, label));
}

const std::string& DispatchQueue::label() const { return impl_->label; }

bool DispatchQueue::isCurrent() const { return impl_->isCurrent(); }

void DispatchQueue::async(std::function<void()> block) { impl_->async(std::move(block)); }

void DispatchQueue::async(DispatchGroup& group, std::function<void()> block) {
    group.enter();
    // An empty block still enters and leaves, keeping the group balanced.
    impl_->async([group, block = std::move(block)]() mutable {
        if (block) block();
        group.leave();
    });
}

void DispatchQueue::sync(const std::function<void()>& block) {
    if (!block) return;
    // Runs on the calling thread, so no pool thread is needed and the caller cannot starve waiting
    // for one.
    if (impl_->kind == QueueKind::concurrent) {
        CurrentQueueScope scope(impl_.get());
        block();
        return;
    }
    if (impl_->isCurrent()) {
        assert(false && "sync onto the queue the caller runs on would deadlock");
        CurrentQueueScope scope(impl_.get());
        block();
        return;
    }
    auto signal = std::make_shared<SyncSignal>();
    // Capturing block by reference works because this call returns only after the release is
    // destroyed. It is shared because std::function may copy the callable; the last copy to go
    // signals.
    impl_->async([&block, release = std::make_shared<SyncRelease>(signal)] { block(); });
    std::unique_lock<std::mutex> lock(signal->mutex);
    signal->done.wait(lock, [&] { return signal->finished; });
}

void DispatchQueue::asyncAfter(double delaySeconds, std::function<void()> block) {
    if (!block) return;
    if (impl_->kind == QueueKind::main) {
        RunLoop::main().scheduleAfter(delaySeconds, std::move(block));
        return;
    }
    // Only the hand-over is delayed; the block then joins the queue behind whatever is pending.
    auto handOver = [impl = impl_, block = std::move(block)]() mutable { impl->async(std::move(block)); };
    if (Clock::current()->isManual()) {
        RunLoop::main().scheduleAfter(delaySeconds, std::move(handOver));
    } else {
        WorkerPool::shared().submitAfter(delaySeconds, std::move(handOver));
    }
}

}  // namespace platform
