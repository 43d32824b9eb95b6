#include "Platform/Dispatch/RunLoop.h"

#include <cassert>
#include <chrono>
#include <cmath>
#include <memory>

#include <unistd.h>

#include "Platform/Dispatch/ManualClock.h"
#include "Platform/Foundation/Clock.h"

namespace platform {
namespace {

// A turn loop that never settles (a hook that posts every time) stops here, leaving the
// rest for the next call.
constexpr int kMaxRoundsPerRun = 100000;
// runUntil's predicate may watch state that other threads change without posting, which
// wakes nothing: while no work comes it is checked again after 1 ms, then at doubling
// intervals up to 50 ms. runFor has no predicate and sleeps until work or its deadline.
constexpr auto kFirstPredicateCheck = std::chrono::milliseconds(1);
constexpr auto kLastPredicateCheck = std::chrono::milliseconds(50);

std::chrono::steady_clock::time_point realDeadlineAfter(double seconds) {
    // NaN and negative values mean a deadline of now. The cap keeps the conversion to integer
    // ticks in range: 1e7 seconds is 1e16 nanoseconds, well inside 64 bits.
    if (!(seconds > 0)) seconds = 0;
    seconds = std::min(seconds, 1e7);
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(seconds));
}

bool onInitialThread() {
    static thread_local const bool initial = ::gettid() == ::getpid();
    return initial;
}

}  // namespace

RunLoop& RunLoop::main() {
    // Never destroyed: other threads may post while the process exits.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

// Replaces any earlier binding, unlike claim(), which takes the loop only when no thread owns it.
void RunLoop::bindToCurrentThread() { thread_.store(std::this_thread::get_id()); }

void RunLoop::bindToInitialThread() { thread_.store(std::thread::id{}); }

bool RunLoop::isBoundToCurrentThread() const {
    const auto bound = thread_.load();
    if (bound == std::thread::id{}) return onInitialThread();
    return bound == std::this_thread::get_id();
}

bool RunLoop::claim() {
    if (isBoundToCurrentThread()) return true;
    assert(false && "the main run loop is run only by the main thread");
    return false;
}

void RunLoop::post(std::function<void()> block) {
    if (!block) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(block));
    }
    wake_.notify_all();
}

bool RunLoop::postAndWait(const std::function<void()>& block, double limitSeconds) {
    if (!block) return true;
    if (isBoundToCurrentThread()) {
        block();
        return true;
    }
    // The posted block starts only while the waiter still waits; a waiter that gave up has
    // dropped it, and `block` (the caller's) may be gone by then.
    struct Handoff {
        std::mutex mutex;
        std::condition_variable changed;
        bool started = false;
        bool finished = false;
        bool dropped = false;
    };
    auto handoff = std::make_shared<Handoff>();
    post([handoff, &block] {
        {
            std::lock_guard<std::mutex> lock(handoff->mutex);
            if (handoff->dropped) return;
            handoff->started = true;
        }
        handoff->changed.notify_all();
        struct Finish {
            Handoff& handoff;
            ~Finish() {
                std::lock_guard<std::mutex> lock(handoff.mutex);
                handoff.finished = true;
                handoff.changed.notify_all();
            }
        } finish{*handoff};
        block();
    });
    std::unique_lock<std::mutex> lock(handoff->mutex);
    if (!handoff->changed.wait_until(lock, realDeadlineAfter(limitSeconds), [&] { return handoff->started; })) {
        handoff->dropped = true;
        return false;
    }
    handoff->changed.wait(lock, [&] { return handoff->finished; });
    return true;
}

void RunLoop::drainQueue() {
    while (true) {
        // Declared inside the loop so each block and its captures are destroyed, unlocked, before
        // the next one is taken.
        std::function<void()> block;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) return;
            block = std::move(queue_.front());
            queue_.pop_front();
        }
        block();
    }
}

bool RunLoop::hasQueuedBlocks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !queue_.empty();
}

void RunLoop::runHooks() {
    std::vector<std::pair<uint64_t, std::function<void()>>> hooks;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Iterating over a copy lets hooks add or remove hooks; one added now first runs in the
        // next round.
        hooks = hooks_;
    }
    for (auto& [token, hook] : hooks) {
        {
            // A hook removed by an earlier one in this turn does not run.
            std::lock_guard<std::mutex> lock(mutex_);
            bool present = false;
            for (auto& entry : hooks_) present = present || entry.first == token;
            if (!present) continue;
        }
        hook();
    }
}

void RunLoop::runUntilIdle() {
    if (!claim()) return;
    auto clock = Clock::current();
    for (int round = 0; round < kMaxRoundsPerRun; ++round) {
        drainQueue();
        runHooks();
        // Fires at most one entry per round, so its posted blocks and the hooks run before the
        // next entry. With two entries due, the hooks run three times: before the first, between
        // them and after the second.
        if (fireNextDue(clock->now())) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        // Hooks may have posted blocks after the drain, so the loop ends only if the queue is
        // still empty.
        if (queue_.empty()) return;
    }
}

uint64_t RunLoop::addEndOfTurnHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t token = nextId_++;
    hooks_.emplace_back(token, std::move(hook));
    return token;
}

void RunLoop::removeEndOfTurnHook(uint64_t token) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(hooks_, [token](const auto& entry) { return entry.first == token; });
}

uint64_t RunLoop::scheduleAt(double dueTime, std::function<void()> block) {
    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        id = nextId_++;
        if (std::isnan(dueTime)) dueTime = 0;
        scheduled_.emplace(std::make_pair(dueTime, id), std::move(block));
        dueById_.emplace(id, dueTime);
        ++scheduleChanges_;  // a waiting loop recomputes its wake-up time
    }
    wake_.notify_all();
    return id;
}

uint64_t RunLoop::scheduleAfter(double delaySeconds, std::function<void()> block) {
    if (!(delaySeconds > 0)) delaySeconds = 0;
    return scheduleAt(Clock::current()->now() + delaySeconds, std::move(block));
}

bool RunLoop::cancel(uint64_t id) {
    std::function<void()> dropped;  // destroyed outside the lock: it may own anything
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = dueById_.find(id);
    if (found == dueById_.end()) return false;
    // The map is keyed by due time and id, so dueById_ supplies the missing half of the key. Both
    // maps must change together for this lookup to succeed.
    auto entry = scheduled_.find({found->second, id});
    dropped = std::move(entry->second);
    scheduled_.erase(entry);
    dueById_.erase(found);
    return true;
}

std::optional<double> RunLoop::nextDueTime() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (scheduled_.empty()) return std::nullopt;
    return scheduled_.begin()->first.first;
}

bool RunLoop::fireNextDue(double limit) {
    std::function<void()> block;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (scheduled_.empty()) return false;
        auto first = scheduled_.begin();
        if (first->first.first > limit) return false;
        block = std::move(first->second);
        // Both records go before the block runs, so cancelling its own id from inside returns
        // false. This erase reads the key through first and must precede the one that invalidates
        // it.
        dueById_.erase(first->first.second);
        scheduled_.erase(first);
    }
    // An empty block still counts as fired, so callers see progress.
    if (block) block();
    return true;
}

void RunLoop::discardPendingWork() {
    // The contents are swapped into locals and destroyed after unlocking, since captured objects
    // may call back into the loop when they die. End-of-turn hooks stay registered.
    std::deque<std::function<void()>> queue;
    std::map<std::pair<double, uint64_t>, std::function<void()>> scheduled;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue.swap(queue_);
        scheduled.swap(scheduled_);
        dueById_.clear();
    }
}

bool RunLoop::waitForWork(std::chrono::steady_clock::time_point until) {
    auto clock = Clock::current();
    std::unique_lock<std::mutex> lock(mutex_);
    if (!queue_.empty()) return true;
    if (!clock->isManual() && !scheduled_.empty()) {
        const double wait = scheduled_.begin()->first.first - clock->now();
        if (wait <= 0) return true;
        until = std::min(until, realDeadlineAfter(wait));
    }
    const uint64_t changes = scheduleChanges_;
    const bool woken = wake_.wait_until(lock, until, [&] { return !queue_.empty() || scheduleChanges_ != changes; });
    wakeUps_.fetch_add(1, std::memory_order_relaxed);
    // A timer that fell due ends the wait as work too.
    return woken || (!clock->isManual() && !scheduled_.empty() && scheduled_.begin()->first.first <= clock->now());
}

uint64_t RunLoop::wakeUpCount() const { return wakeUps_.load(std::memory_order_relaxed); }

void RunLoop::runFor(double seconds) {
    if (!claim()) return;
    auto clock = Clock::current();
    if (clock->isManual()) {
        // The cast requires that only ManualClock reports isManual() as true.
        static_cast<ManualClock&>(*clock).advance(seconds);
        return;
    }
    const auto deadline = realDeadlineAfter(seconds);
    while (true) {
        runUntilIdle();
        if (std::chrono::steady_clock::now() >= deadline) return;
        waitForWork(deadline);
    }
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
    if (!claim()) return false;
    const auto deadline = realDeadlineAfter(timeoutSeconds);
    auto check = std::chrono::duration_cast<std::chrono::steady_clock::duration>(kFirstPredicateCheck);
    while (true) {
        runUntilIdle();
        if (predicate()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        if (waitForWork(std::min(deadline, now + check))) {
            check = kFirstPredicateCheck;
        } else {
            check = std::min<std::chrono::steady_clock::duration>(check * 2, kLastPredicateCheck);
        }
    }
}

}  // namespace platform
