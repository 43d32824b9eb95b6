// The main run loop on the manual clock: queue order, end-of-turn hooks, posts from other
// threads and the bounded waits; on the steady clock: timers and the idle wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace platform {
namespace {

// The fixture tracks one hook id, with 0 meaning that none was added, so a test calls addHook() at
// most once; a second call would overwrite the first id and leave that hook installed.
class RunLoopTest : public PlatformTestFixture {
protected:
    // Hooks capture the fixture and test locals by reference, while the main loop outlives the
    // test. A hook left installed would run later against destroyed objects.
    void TearDown() override {
        if (hook_) RunLoop::main().removeEndOfTurnHook(hook_);
        PlatformTestFixture::TearDown();
    }
    void addHook(std::function<void()> hook) { hook_ = RunLoop::main().addEndOfTurnHook(std::move(hook)); }

    std::vector<std::string> events;

private:
    uint64_t hook_ = 0;
};

TEST_F(RunLoopTest, RunsBlocksInPostOrderIncludingThoseQueuedWhileDraining) {
    auto& main = DispatchQueue::main();
    main.async([&] {
        events.push_back("a");
        // By the time "a" posts this block, "b" is already waiting, so "c" joins behind it: the
        // queue goes a, b, then b, c, then c.
        main.async([&] { events.push_back("c"); });
    });
    main.async([&] { events.push_back("b"); });
    EXPECT_TRUE(events.empty()) << "async must never run inside the call";

    runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RunLoopTest, EndOfTurnHooksRunAfterTheQueueIsDrained) {
    addHook([&] { events.push_back("hook"); });
    auto& main = DispatchQueue::main();
    main.async([&] {
        events.push_back("a");
        main.async([&] { events.push_back("b"); });
    });
    runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "hook"}));
}

TEST_F(RunLoopTest, WorkQueuedByAHookRunsInTheSameCallFollowedByTheHookAgain) {
    int turns = 0;
    addHook([&] {
        events.push_back("hook");
        // Only the first turn posts. A hook that posted on every turn would always leave new work
        // behind, and the loop would never become idle.
        if (++turns == 1) DispatchQueue::main().async([&] { events.push_back("posted by hook"); });
    });
    runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"hook", "posted by hook", "hook"}));
}

TEST_F(RunLoopTest, AdvanceDrainsAndRunsHooksAfterEachFiredBlock) {
    addHook([&] { events.push_back("hook@" + std::to_string(clock->now())); });
    auto& main = DispatchQueue::main();
    main.asyncAfter(0.25, [&] {
        events.push_back("first");
        main.async([&] { events.push_back("posted by first"); });
    });
    // Due at the same moment as "first", so the order of scheduling decides. The two still fire as
    // separate turns: "posted by first" and the hook both run before "second".
    main.asyncAfter(0.25, [&] { events.push_back("second"); });
    main.asyncAfter(0.5, [&] { events.push_back("third"); });

    clock->advance(1.0);
    // The hook runs once before anything is due, then after each block, then at the end.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "hook@0.000000", "first", "posted by first", "hook@0.250000", "second",
                          "hook@0.250000", "third", "hook@0.500000", "hook@1.000000"}));
}

TEST_F(RunLoopTest, BlocksPostedFromOtherThreadsRunOnTheMainThreadInEachSendersOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    // The lists need no lock because the blocks that fill them are expected on the main thread
    // alone. offMain is atomic because a block on the wrong thread would set it from there.
    std::vector<std::vector<int>> received(kThreads);
    std::atomic<bool> offMain{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // t and i are captured by value, since both loop variables have moved on or gone
                // by the time the block runs.
                DispatchQueue::main().async([&, t, i] {
                    if (!isMainThread()) offMain = true;
                    received[t].push_back(i);
                });
            }
        });
    }
    // Joining first means that all 4 * 200 = 800 blocks are queued before the loop runs. How the
    // senders interleave is left open; only the order within one sender is checked.
    for (auto& sender : senders) sender.join();

    auto total = [&] {
        size_t count = 0;
        for (auto& list : received) count += list.size();
        return count;
    };
    // This has to be a fatal assertion: the checks below index each list up to 199 and would read
    // past the end of a short one.
    ASSERT_TRUE(runUntil([&] { return total() == kThreads * kPerThread; }));
    EXPECT_FALSE(offMain);
    for (auto& list : received) {
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(list[i], i);
    }
}

TEST_F(RunLoopTest, RunUntilWaitsForABackgroundPostWithoutMovingTheManualClock) {
    bool arrived = false;
    // A plain bool is enough: the background block only posts, and the write happens on the main
    // thread, which also evaluates the predicate.
    DispatchQueue::global().async([&] { DispatchQueue::main().async([&] { arrived = true; }); });
    EXPECT_TRUE(runUntil([&] { return arrived; }));
    EXPECT_EQ(clock->now(), 0.0);
}

TEST_F(RunLoopTest, RunUntilGivesUpWhenThePredicateNeverHolds) {
    EXPECT_FALSE(runUntil([] { return false; }, 0.01));
}

TEST_F(RunLoopTest, RunForOnTheManualClockAdvancesIt) {
    bool fired = false;
    DispatchQueue::main().asyncAfter(2.0, [&] { fired = true; });
    RunLoop::main().runFor(1.5);
    EXPECT_FALSE(fired);
    // 1.5 + 0.5 lands exactly on the due time of 2.0, so this also pins the boundary: a timer
    // fires when the clock reaches its due time, not only once it has passed. These values are
    // exact in binary, which allows the equality check below.
    RunLoop::main().runFor(0.5);
    EXPECT_TRUE(fired);
    EXPECT_EQ(clock->now(), 2.0);
}

TEST_F(RunLoopTest, DiscardedWorkNeverRuns) {
    bool ran = false;
    DispatchQueue::main().async([&] { ran = true; });
    DispatchQueue::main().asyncAfter(0.1, [&] { ran = true; });
    RunLoop::main().discardPendingWork();
    // Moves well past the 0.1 due time, so a timer that survived the discard would show itself, as
    // would the queued block.
    clock->advance(1.0);
    EXPECT_FALSE(ran);
}

// The steady clock: a short real wait for a timer, bounded, with no assertion on duration.
TEST(RunLoopSteadyClockTest, RunUntilFiresTimersOnTheSteadyClock) {
    bool fired = false;
    DispatchQueue::main().asyncAfter(0.01, [&] { fired = true; });
    // The 10 seconds are only an upper bound for a slow machine; the wait ends as soon as the
    // timer has fired.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return fired; }, 10.0));
}

// The idle loop sleeps until work or its deadline: no periodic wake-up, yet a post, a due
// timer and a timer scheduled from another thread during the wait each end the wait in time.
class RunLoopIdleWaitTest : public ::testing::Test {
protected:
    // The main loop is shared by the whole process. Work left by an earlier test would add
    // wake-ups to the count, and work left by this one could write to locals that no longer exist.
    void SetUp() override { RunLoop::main().discardPendingWork(); }
    void TearDown() override { RunLoop::main().discardPendingWork(); }

    // Runs the loop for one second of real time; returns its wake-ups.
    uint64_t wakeUpsOverOneSecond() {
        // The counter runs on across tests, so only the difference over the wait is meaningful.
        const uint64_t before = RunLoop::main().wakeUpCount();
        // Taken before the loop starts its own second, so this deadline is not later than the
        // loop's.
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        RunLoop::main().runFor(1.0);
        return RunLoop::main().wakeUpCount() - before;
    }
    // Whether the calling block runs before the second ends (so a wake-up, not the
    // deadline, brought it).
    bool beforeTheDeadline() const { return std::chrono::steady_clock::now() < deadline_; }

    // Until a measurement sets a real deadline, the maximum makes beforeTheDeadline() hold.
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};

TEST_F(RunLoopIdleWaitTest, AnIdleSecondWithNoTimerWakesOnlyAtItsEnd) {
    // The bound leaves room for a stray wake-up but not for polling: a loop waking every 10 ms
    // would count about 100.
    EXPECT_LE(wakeUpsOverOneSecond(), 3u);
}

TEST_F(RunLoopIdleWaitTest, APostFromAnotherThreadWakesTheWaitingLoop) {
    std::atomic<bool> ranInTime{false};
    std::thread poster([&] {
        // The delay lets the main thread enter its wait first, so the post has to interrupt a
        // sleeping loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        RunLoop::main().post([&] { ranInTime = beforeTheDeadline(); });
    });
    const uint64_t wakeUps = wakeUpsOverOneSecond();
    poster.join();
    EXPECT_TRUE(ranInTime);
    EXPECT_LE(wakeUps, 4u);
}

TEST_F(RunLoopIdleWaitTest, ADueTimerFiresDuringTheWait) {
    bool firedInTime = false;
    RunLoop::main().scheduleAfter(0.1, [&] { firedInTime = beforeTheDeadline(); });
    const uint64_t wakeUps = wakeUpsOverOneSecond();
    EXPECT_TRUE(firedInTime);
    EXPECT_LE(wakeUps, 4u);
}

TEST_F(RunLoopIdleWaitTest, ATimerScheduledFromAnotherThreadDuringTheWaitFires) {
    std::atomic<bool> firedInTime{false};
    std::thread scheduler([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        RunLoop::main().scheduleAfter(0.1, [&] { firedInTime = beforeTheDeadline(); });
    });
    const uint64_t wakeUps = wakeUpsOverOneSecond();
    scheduler.join();
    EXPECT_TRUE(firedInTime);
    // One more than for a plain post: the call at about 100 ms may wake the loop to take in the
    // new due time, and the timer itself comes due at about 200 ms.
    EXPECT_LE(wakeUps, 5u);
}

}  // namespace
}  // namespace platform
