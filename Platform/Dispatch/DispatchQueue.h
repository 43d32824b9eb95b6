#pragma once
// Queues of blocks: the main queue (the main run loop), serial queues with a label (one
// block at a time, in order, on the shared worker threads) and the global concurrent queue.
// A queue holds its blocks only; a block that must not outlive an object captures a
// weak_ptr and does nothing once it is gone. Blocks already queued on a serial queue still
// run after its last reference is dropped.
#include <functional>
#include <memory>
#include <string>

namespace platform {

class DispatchGroup;

// True on the thread that drives RunLoop::main().
bool isMainThread();

class DispatchQueue {
public:
    struct Impl;

    // The main queue: its blocks run on the main run loop, posted from any thread.
    static DispatchQueue& main();
    // The concurrent queue over a pool of at least hardware_concurrency() threads.
    static DispatchQueue& global();
    // A new serial queue.
    static std::shared_ptr<DispatchQueue> make(const std::string& label);

    void async(std::function<void()> block);
    // enter() on `group` now, leave() once the block has run.
    void async(DispatchGroup& group, std::function<void()> block);
    // Runs the block and returns once it has run. On the global queue it runs on the
    // caller's thread. On the main queue from another thread it waits for the main run loop
    // to run it (a main thread that is blocked meanwhile deadlocks). Called on the queue it
    // targets (main from the main thread, a serial queue from its own block) it would
    // deadlock: that asserts in debug builds and runs the block inline otherwise.
    void sync(const std::function<void()>& block);
    // Runs the block after `delaySeconds` on the run loop's clock. On a manual clock the
    // block is handed to its queue when advance() reaches its due time.
    void asyncAfter(double delaySeconds, std::function<void()> block);

    const std::string& label() const;
    // True while the calling thread runs a block of this queue (for the main queue: on the
    // main thread).
    bool isCurrent() const;

    explicit DispatchQueue(std::shared_ptr<Impl> impl);
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::shared_ptr<Impl>& impl() const { return impl_; }

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
