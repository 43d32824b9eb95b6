#pragma once
// The main run loop: the main queue's blocks, the timers (and main-queue asyncAfter blocks)
// and the end-of-turn hooks (the UI's layout and display pass). The main thread is the one
// that drives it: the process's initial thread (the one the process starts on) unless
// bindToCurrentThread() names another (the test main binds the test thread). Only that
// thread runs it; any thread may post to it. Nothing queued runs until that thread drives
// the loop (runFor, runUntil, runUntilIdle).
//
// A turn: drain the queue (blocks queued while draining run in the same drain), run the
// end-of-turn hooks, then fire one due timer and start over, until nothing is queued or due.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <atomic>
#include <utility>
#include <vector>

namespace platform {

class RunLoop {
public:
    // The process's main run loop (never destroyed).
    static RunLoop& main();

    // Binds the loop to the calling thread, which becomes the main thread.
    void bindToCurrentThread();
    // Returns to the default: the process's initial thread is the main thread.
    void bindToInitialThread();
    bool isBoundToCurrentThread() const;

    // Runs queued blocks, due timers and the end-of-turn hooks until nothing is queued or due.
    void runUntilIdle();
    // With a manual clock: advances it by `seconds`. With the steady clock: runs the loop,
    // waiting for posts and timers, for that long.
    void runFor(double seconds);
    // Runs the loop until `predicate` holds, waiting in real time for posts from other
    // threads (and, with the steady clock, for timers) at most `timeoutSeconds` of real time.
    // The predicate is checked after every turn; state it reads that other threads change
    // without posting is seen within 50 ms. Never advances a manual clock. Returns whether
    // the predicate held.
    bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds);

    // Work run at the end of every turn, in the order added. Returns a token for removal.
    uint64_t addEndOfTurnHook(std::function<void()> hook);
    void removeEndOfTurnHook(uint64_t token);

    // Whether blocks are queued (scheduled entries aside).
    bool hasQueuedBlocks() const;

    // Queues a block (any thread). DispatchQueue::main().async goes through here.
    void post(std::function<void()> block);
    // From the main thread: runs `block` at once. From another thread: posts it and waits at
    // most `limitSeconds` of real time for the loop to start it, then for it to end. A block
    // not started by then is dropped (it never runs) and false is returned.
    bool postAndWait(const std::function<void()>& block, double limitSeconds);

    // Scheduled work on the clock's scale (used by queues, timers and the manual clock).
    // Entries due at the same time run in the order scheduled. Returns an id for cancel().
    uint64_t scheduleAt(double dueTime, std::function<void()> block);
    uint64_t scheduleAfter(double delaySeconds, std::function<void()> block);
    // Removes a scheduled entry that has not run; returns whether it was there.
    bool cancel(uint64_t id);
    std::optional<double> nextDueTime() const;
    // Runs the earliest entry when it is due by `limit`; returns whether one ran.
    bool fireNextDue(double limit);

    // How many times a wait of the loop has ended (for a post, a timer, a deadline or a
    // predicate check): an idle loop with nothing to do wakes only at its deadline.
    uint64_t wakeUpCount() const;

    // Drops every queued block and scheduled entry without running them (tests' teardown).
    void discardPendingWork();

private:
    RunLoop() = default;
    bool claim();
    void drainQueue();
    void runHooks();
    // Waits until a post arrives, a steady-clock timer falls due (or is scheduled) or `until`
    // passes, with no periodic wake-up; returns whether work (not the time limit) ended it.
    bool waitForWork(std::chrono::steady_clock::time_point until);

    std::atomic<std::thread::id> thread_{};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    uint64_t nextId_ = 1;
    std::map<std::pair<double, uint64_t>, std::function<void()>> scheduled_;
    std::unordered_map<uint64_t, double> dueById_;
    std::vector<std::pair<uint64_t, std::function<void()>>> hooks_;
    uint64_t scheduleChanges_ = 0;
    std::atomic<uint64_t> wakeUps_{0};
};

}  // namespace platform
