// The counting semaphore: counts carry over, waiters wake one per signal, timeouts give up.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/Dispatch/DispatchSemaphore.h"

namespace platform {
namespace {

TEST(DispatchSemaphoreTest, StartingCountIsTakenWithoutWaitingAndThenRunsOut) {
    DispatchSemaphore semaphore(2);
    EXPECT_TRUE(semaphore.waitTimeout(0));
    EXPECT_TRUE(semaphore.waitTimeout(0));
    // The two takes above used up the count of 2, so this third one finds nothing and returns
    // false once its 10 ms have passed.
    EXPECT_FALSE(semaphore.waitTimeout(0.01));
}

TEST(DispatchSemaphoreTest, SignalsBeforeTheWaitAreKept) {
    DispatchSemaphore semaphore(0);
    semaphore.signal();
    semaphore.signal();
    semaphore.wait();
    EXPECT_TRUE(semaphore.waitTimeout(0));
    EXPECT_FALSE(semaphore.waitTimeout(0));
}

TEST(DispatchSemaphoreTest, EachSignalReleasesExactlyOneWaiterAcrossCopies) {
    DispatchSemaphore semaphore(0);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        // Each thread waits on its own copy while the signals go to the original, so the waiters
        // wake only if all copies share one count.
        waiters.emplace_back([copy = semaphore, &released]() mutable {
            copy.wait();
            ++released;
        });
    }
    for (int i = 0; i < 4; ++i) semaphore.signal();
    for (auto& waiter : waiters) waiter.join();
    EXPECT_EQ(released.load(), 4);
    // Four signals met four waits, so no count may be left over for this fifth try.
    EXPECT_FALSE(semaphore.waitTimeout(0));
}

}  // namespace
}  // namespace platform
