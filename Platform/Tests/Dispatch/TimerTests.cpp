// Timers on the manual clock: due times, repeats, invalidation (also inside a tick) and
// what a timer keeps alive.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Timer.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace platform {
namespace {

class TimerTest : public PlatformTestFixture {
protected:
    std::vector<double> ticks;
};

TEST_F(TimerTest, FiresAtItsDueTimesAndNotBefore) {
    auto timer = Timer::scheduledTimer(0.5, true, [this] { ticks.push_back(clock->now()); });

    // 1/1024 is a power of two, so both steps are exact in binary and add up to 0.5 with no
    // rounding.
    clock->advance(0.5 - 1.0 / 1024);
    EXPECT_TRUE(ticks.empty());
    clock->advance(1.0 / 1024);
    EXPECT_EQ(ticks, (std::vector<double>{0.5}));

    // One long step still ticks at each due time, in order.
    clock->advance(1.7);
    // The step runs from 0.5 to 2.2, so 1.0, 1.5 and 2.0 fall inside it and 2.5 does not. Each
    // tick reads its own due time from the clock, not the end of the step.
    EXPECT_EQ(ticks, (std::vector<double>{0.5, 1.0, 1.5, 2.0}));
    timer->invalidate();
}

TEST_F(TimerTest, NonRepeatingFiresOnceAndBecomesInvalid) {
    auto timer = Timer::scheduledTimer(0.25, false, [this] { ticks.push_back(clock->now()); });
    EXPECT_TRUE(timer->isValid());
    // Two seconds would hold eight periods of 0.25, so a timer that repeated would show here.
    clock->advance(2.0);
    EXPECT_EQ(ticks, (std::vector<double>{0.25}));
    EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, SixtyHertzTicksLandOnTheirOwnDueTimes) {
    auto timer = Timer::scheduledTimer(1.0 / 60, true, [this] { ticks.push_back(clock->now()); });
    // 0.51 * 60 is 30.6, which gives 30 ticks with room to spare. Stopping at 0.5 would leave the
    // last tick to rounding, as 1/60 is not exact in binary.
    clock->advance(0.51);
    ASSERT_EQ(ticks.size(), 30u);
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], (i + 1) / 60.0, 1e-9);
    timer->invalidate();
}

TEST_F(TimerTest, InvalidateInsideATickStopsAllLaterTicks) {
    // The block is handed its timer, so it can stop it without capturing the variable that is
    // still being initialised here. The ticks at 0.1, 0.2 and 0.3 are the only ones.
    auto timer = Timer::scheduledTimer(0.1, true, [this](Timer& self) {
        ticks.push_back(clock->now());
        if (ticks.size() == 3) self.invalidate();
    });
    clock->advance(1.0);
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, InvalidateFromABlockBetweenTicksStopsIt) {
    auto timer = Timer::scheduledTimer(0.1, true, [this] { ticks.push_back(clock->now()); });
    // 0.25 lies between the ticks at 0.2 and 0.3, so two ticks are recorded.
    DispatchQueue::main().asyncAfter(0.25, [&] { timer->invalidate(); });
    clock->advance(1.0);
    EXPECT_EQ(ticks.size(), 2u);
}

TEST_F(TimerTest, TimersAndDelayedBlocksInterleaveInTimeOrder) {
    std::vector<std::string> events;
    // The three are scheduled in the order 0.3, 0.4, 0.2, so running them in creation order would
    // fail.
    auto timer = Timer::scheduledTimer(0.3, false, [&] { events.push_back("timer 0.3"); });
    DispatchQueue::main().asyncAfter(0.4, [&] { events.push_back("block 0.4"); });
    DispatchQueue::main().asyncAfter(0.2, [&] { events.push_back("block 0.2"); });
    clock->advance(1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"block 0.2", "timer 0.3", "block 0.4"}));
}

TEST_F(TimerTest, ATickThatSpinsTheLoopNeverOverlapsTheNext) {
    int depth = 0;
    int maxDepth = 0;
    auto timer = Timer::scheduledTimer(0.01, true, [&] {
        // The depth counts ticks that have begun and not ended; a nested one would raise it to 2.
        // The later check for exactly 1 also proves that a tick ran at all.
        maxDepth = std::max(maxDepth, ++depth);
        runUntilIdle();  // a tick that spins the loop must not start the next tick inside it
        --depth;
    });
    clock->advance(0.1);
    EXPECT_EQ(maxDepth, 1);
    timer->invalidate();
}

TEST_F(TimerTest, InvalidateReleasesTheBlockAndItsCaptures) {
    auto owner = std::make_shared<int>(7);
    std::weak_ptr<int> watch = owner;
    auto timer = Timer::scheduledTimer(0.1, true, [owner] { (void)owner; });
    // From here the block's capture is the only owner of the number, so the weak pointer tells
    // whether the block still exists.
    owner.reset();
    EXPECT_FALSE(watch.expired());
    // The timer object itself is still held, so the capture can only go because invalidating drops
    // the block.
    timer->invalidate();
    EXPECT_TRUE(watch.expired());
}

// The teardown pattern: the block holds its owner weakly, so a dead owner makes it a no-op.
TEST_F(TimerTest, ABlockHoldingADeadOwnerWeaklyDoesNothing) {
    struct Owner {
        int ticks = 0;
    };
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> weakOwner = owner;
    int noops = 0;
    auto timer = Timer::scheduledTimer(0.1, true, [weakOwner, &noops] {
        if (auto self = weakOwner.lock()) {
            ++self->ticks;
        } else {
            ++noops;
        }
    });
    // The ticks at 0.1 and 0.2 reach the live owner. The next step ends at 0.45, so those at 0.3
    // and 0.4 find it gone and count as no-ops.
    clock->advance(0.25);
    EXPECT_EQ(owner->ticks, 2);
    owner.reset();
    clock->advance(0.2);
    EXPECT_EQ(noops, 2);
    timer->invalidate();
}

}  // namespace
}  // namespace platform
