// Queues: delayed blocks on the manual clock, serial order, where sync runs, the on-queue
// checks, the global pool's width and the weak-owner pattern.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchSemaphore.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace platform {
namespace {

using DispatchQueueTest = PlatformTestFixture;

// Blocks are ordered by due time and, for equal times, by posting: b1 comes before b2. A negative
// delay counts as due at once and keeps its place behind the earlier zero delay.
TEST_F(DispatchQueueTest, AsyncAfterRunsInDueOrderThenPostOrderAndNotBefore) {
    struct Case {
        double delay;
        std::string name;
    };
    const std::vector<Case> cases = {
        {0.3, "c"}, {0.1, "a"}, {0.2, "b1"}, {0.0, "now"}, {0.2, "b2"}, {-1.0, "negative"},
    };
    std::vector<std::string> fired;
    std::vector<double> times;
    for (const auto& c : cases) {
        // The name is copied because the loop variable is a reference used later; the vectors are
        // captured by reference and outlive the blocks, which run before the test ends.
        DispatchQueue::main().asyncAfter(c.delay, [&, name = c.name] {
            fired.push_back(name);
            times.push_back(clock->now());
        });
    }
    EXPECT_TRUE(fired.empty()) << "never inside the call";
    runUntilIdle();
    // The clock still stands at 0, so only the zero and negative delays are due.
    EXPECT_EQ(fired, (std::vector<std::string>{"now", "negative"}));

    // Reaches past 0.1 but not 0.2, so just one more block fires.
    clock->advance(0.15);
    EXPECT_EQ(fired.size(), 3u);
    clock->advance(1.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"now", "negative", "a", "b1", "b2", "c"}));
    // Each block sees its own due time on the clock, not the end of the advance: the block at 0.1
    // reads 0.1 although the clock was moved by 0.15.
    EXPECT_EQ(times, (std::vector<double>{0, 0, 0.1, 0.2, 0.2, 0.3}));
}

TEST_F(DispatchQueueTest, AsyncAfterScheduledInsideAFiredBlockFiresInTheSameAdvance) {
    std::vector<double> times;
    DispatchQueue::main().asyncAfter(0.25, [&] {
        times.push_back(clock->now());
        DispatchQueue::main().asyncAfter(0.25, [&] { times.push_back(clock->now()); });
    });
    clock->advance(1.0);
    // The inner delay counts from the time at which the outer block fired: 0.25 + 0.25 = 0.5,
    // still inside the advance of 1.0. Both values are exact in binary, so they can be compared
    // directly.
    EXPECT_EQ(times, (std::vector<double>{0.25, 0.5}));
}

TEST_F(DispatchQueueTest, AsyncAfterOnABackgroundQueueWaitsForTheManualClock) {
    auto queue = DispatchQueue::make("delayed");
    std::atomic<bool> ran{false};
    queue->asyncAfter(1.0, [&] { ran = true; });
    // The manual clock does not move during this wait, so passing real time must not release the
    // block.
    EXPECT_FALSE(runUntil([&] { return ran.load(); }, 0.05));
    clock->advance(1.0);
    // The block runs on another thread once it is due, so the test has to wait for it rather than
    // check at once.
    EXPECT_TRUE(runUntil([&] { return ran.load(); }));
}

TEST_F(DispatchQueueTest, SerialQueueRunsOneBlockAtATimeInOrder) {
    auto queue = DispatchQueue::make("serial");
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> wrongQueue{false};
    constexpr int kBlocks = 500;
    for (int i = 0; i < kBlocks; ++i) {
        queue->async([&, i] {
            // A count above one on entry means that another block has not yet reached its
            // decrement, so two blocks overlapped.
            if (++running > 1) overlapped = true;
            // Inside a block only its own queue may report itself as current, not the global queue
            // or the main thread.
            if (!queue->isCurrent() || DispatchQueue::global().isCurrent() || isMainThread()) wrongQueue = true;
            {
                std::lock_guard<std::mutex> lock(mutex);
                order.push_back(i);
            }
            --running;
        });
    }
    // Works as a barrier because the queue is serial: the empty block runs last, and sync returns
    // only after it.
    queue->sync([] {});  // everything before it has run
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(wrongQueue);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(order.size(), static_cast<size_t>(kBlocks));
    for (int i = 0; i < kBlocks; ++i) ASSERT_EQ(order[i], i);
}

TEST_F(DispatchQueueTest, QueuedBlocksStillRunAfterTheQueueIsDropped) {
    auto queue = DispatchQueue::make("dropped");
    DispatchSemaphore done(0);
    DispatchSemaphore gate(0);
    // Holds the queue so that the second block is still waiting when the last handle in the test
    // goes away. The semaphores are captured by value, and the copies share one state with the
    // originals.
    queue->async([gate]() mutable { gate.wait(); });
    queue->async([done]() mutable { done.signal(); });
    queue.reset();
    gate.signal();
    EXPECT_TRUE(done.waitTimeout(10.0));
}

TEST_F(DispatchQueueTest, SyncOnGlobalRunsOnTheCallersThread) {
    std::thread::id ranOn;
    bool onGlobal = false;
    DispatchQueue::global().sync([&] {
        ranOn = std::this_thread::get_id();
        onGlobal = DispatchQueue::global().isCurrent();
    });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(onGlobal);
    // The mark that makes the global queue current must be removed again when sync returns, as the
    // block borrowed this very thread.
    EXPECT_FALSE(DispatchQueue::global().isCurrent());
}

TEST_F(DispatchQueueTest, SyncOnASerialQueueRunsThereAndReturnsAfterIt) {
    auto queue = DispatchQueue::make("sync");
    std::thread::id ranOn;
    bool onQueue = false;
    queue->sync([&] {
        ranOn = std::this_thread::get_id();
        onQueue = queue->isCurrent();
    });
    // In contrast to the global queue, a serial queue takes the block to another thread, and the
    // caller waits.
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(onQueue);
}

TEST_F(DispatchQueueTest, SyncOnMainFromAWorkerWaitsForTheMainLoop) {
    std::atomic<bool> workerDone{false};
    bool ranOnMain = false;
    DispatchQueue::global().async([&] {
        // The worker blocks here until the main thread runs the block, which happens inside
        // runUntil below. Waiting for the worker without running the main loop would hang both.
        DispatchQueue::main().sync([&] { ranOnMain = isMainThread(); });
        workerDone = true;
    });
    ASSERT_TRUE(runUntil([&] { return workerDone.load(); }));
    // A plain bool is enough: it is written before workerDone is set and read after that has been
    // seen.
    EXPECT_TRUE(ranOnMain);
}

TEST_F(DispatchQueueTest, MainThreadChecks) {
    EXPECT_TRUE(isMainThread());
    EXPECT_TRUE(DispatchQueue::main().isCurrent());
    // −1 stands for no answer yet. The block adds 1 if it believes it is on the main thread and 2
    // if the main queue is current, so 0 means both said no.
    std::atomic<int> offMainAnswers{-1};
    DispatchQueue::global().async([&] {
        offMainAnswers = (isMainThread() ? 1 : 0) + (DispatchQueue::main().isCurrent() ? 2 : 0);
    });
    ASSERT_TRUE(runUntil([&] { return offMainAnswers.load() >= 0; }));
    EXPECT_EQ(offMainAnswers.load(), 0);
}

TEST_F(DispatchQueueTest, GlobalPoolRunsAtLeastHardwareConcurrencyBlocksAtOnce) {
    // Every block waits for all the others to start: a narrower pool never gets there.
    const int width = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<int> started{0};
    std::atomic<int> met{0};
    DispatchGroup group;
    for (int i = 0; i < width; ++i) {
        DispatchQueue::global().async(group, [&] {
            ++started;
            // Uses real time, as the manual clock stands still here. The limit is shorter than the
            // 20 seconds of the group wait, so a pool that is too narrow fails the count and does
            // not leave blocks running on dead locals.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (started.load() < width && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            }
            if (started.load() >= width) ++met;
        });
    }
    ASSERT_TRUE(group.waitTimeout(20.0));
    EXPECT_EQ(met.load(), width);
}

TEST_F(DispatchQueueTest, ABlockWaitingOnAnotherQueueDoesNotStarveIt) {
    // More blocked waiters than cores: the pool must grow for the releasing block to run.
    const int waiters = static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) + 2;
    DispatchSemaphore release(0);
    DispatchGroup group;
    for (int i = 0; i < waiters; ++i) {
        DispatchQueue::global().async(group, [release]() mutable { release.wait(); });
    }
    auto releaser = DispatchQueue::make("releaser");
    releaser->async([release]() mutable {
        // Each signal releases one waiter, so the fixed count has to be at least the number of
        // waiters; surplus signals do no harm.
        for (int i = 0; i < 1000; ++i) release.signal();
    });
    EXPECT_TRUE(group.waitTimeout(20.0));
}

TEST_F(DispatchQueueTest, GroupNotifiesOnTheMainQueueOnceAllLeft) {
    DispatchGroup group;
    auto queue = DispatchQueue::make("group");
    std::atomic<int> done{0};
    for (int i = 0; i < 10; ++i) queue->async(group, [&] { ++done; });
    int seenAtNotify = -1;
    // All ten blocks joined the group before this call, so the notification waits for each of
    // them. It runs on the main queue, the same thread that polls the variable, which therefore
    // needs no atomic.
    group.notify(DispatchQueue::main(), [&] { seenAtNotify = done.load(); });
    ASSERT_TRUE(runUntil([&] { return seenAtNotify >= 0; }));
    EXPECT_EQ(seenAtNotify, 10);
}

// The teardown pattern across threads: the worker finishes after its owner died and the
// main-queue block it posts does nothing.
TEST_F(DispatchQueueTest, BlocksHoldingADeadOwnerWeaklyAreNoOps) {
    struct Owner {
        int shown = 0;
    };
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> weakOwner = owner;
    DispatchSemaphore gate(0);
    std::atomic<bool> posted{false};
    bool ranForDeadOwner = false;
    // Captures only the weak pointer, so the waiting worker does not keep the owner alive.
    DispatchQueue::global().async([weakOwner, gate, &posted, &ranForDeadOwner]() mutable {
        gate.wait();
        DispatchQueue::main().async([weakOwner, &ranForDeadOwner] {
            if (auto self = weakOwner.lock()) {
                ++self->shown;
            } else {
                ranForDeadOwner = true;
            }
        });
        posted = true;
    });
    // The owner must die before the gate opens; in the other order the block could still find it
    // alive.
    owner.reset();
    gate.signal();
    ASSERT_TRUE(runUntil([&] { return posted.load(); }));
    // The flag is set after the main-queue block has been posted, so that block is already queued
    // and this call runs it.
    runUntilIdle();
    EXPECT_TRUE(ranForDeadOwner);
    EXPECT_TRUE(weakOwner.expired());
}

#ifndef NDEBUG
// The inner sync would wait for a queue that is busy with the outer block, which cannot finish
// until the inner one returns. The death test runs this in a child process and looks for the word
// deadlock in its error output. It is compiled only without NDEBUG, where assertions are active.
TEST_F(DispatchQueueTest, SyncOntoItsOwnSerialQueueAssertsInDebugBuilds) {
    EXPECT_DEATH(
        {
            auto queue = DispatchQueue::make("self");
            queue->sync([&] { queue->sync([] {}); });
        },
        "deadlock");
}
#endif

}  // namespace
}  // namespace platform
