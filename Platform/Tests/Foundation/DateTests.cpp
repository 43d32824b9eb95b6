// Date::now() follows the installed clock: a test's manual clock gives its wall-time origin
// plus the time advanced.
#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace platform {
namespace {

using DateTest = PlatformTestFixture;

TEST_F(DateTest, NowIsTheManualClocksWallOriginPlusElapsedTime) {
    EXPECT_EQ(Date::now().secondsSince1970, ManualClock::kDefaultWallTimeOrigin);
    clock->advance(0.5);
    EXPECT_EQ(Date::now().secondsSince1970, ManualClock::kDefaultWallTimeOrigin + 0.5);

    clock->setWallTimeOrigin(1000.0);
    EXPECT_EQ(Date::now().secondsSince1970, 1000.5);
    EXPECT_EQ(clock->now(), 0.5) << "the wall origin must not move due times";
}

TEST_F(DateTest, NowReturnsToTheSystemClockWhenTheSteadyClockIsBack) {
    Clock::install(nullptr);
    // The system clock says some time after the manual clock's 2024 origin.
    EXPECT_GT(Date::now().secondsSince1970, ManualClock::kDefaultWallTimeOrigin);
}

TEST(DateValueTest, IntervalsAndOrder) {
    const Date a{100.0};
    const Date b = a.addingTimeInterval(2.5);
    EXPECT_EQ(b.secondsSince1970, 102.5);
    EXPECT_EQ(b.timeIntervalSince(a), 2.5);
    EXPECT_LT(a, b);
    EXPECT_EQ(a, Date{100.0});
}

}  // namespace
}  // namespace platform
