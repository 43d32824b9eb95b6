// Calendar days in the local time zone: across daylight-saving changes a day keeps its
// local time and lasts 23 or 25 hours; counts that cannot form a date give none.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Calendar.h"

namespace platform {
namespace {

// Runs each test in a given time zone and puts the process's back afterwards.
class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* previous = getenv("TZ");
        if (previous) previous_ = previous;
    }
    void TearDown() override {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void useTimeZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

constexpr double kHour = 3600;

struct DayCase {
    const char* what;
    double start;      // UTC seconds
    int64_t days;
    double expected;   // UTC seconds
};

// Berlin: CET (UTC+1) in winter, CEST (UTC+2) from the last Sunday of March to the last of October.
const DayCase kBerlinCases[] = {
    {"into summer time: 23 hours", 1711796400 /* 2024-03-30 12:00 CET */, 1,
     1711879200 /* 2024-03-31 12:00 CEST */},
    {"back out of summer time: 23 hours", 1711879200, -1, 1711796400},
    {"into winter time: 25 hours", 1729936800 /* 2024-10-26 12:00 CEST */, 1,
     1730026800 /* 2024-10-27 12:00 CET */},
    {"two days back across the change", 1711965600 /* 2024-04-01 12:00 CEST */, -2,
     1711796400},
    {"365 days later is 2025-03-30, already summer time", 1711796400, 365,
     1711796400 + 365 * 24 * kHour - kHour},
    {"fractions of a second stay", 1711796400.25, 1, 1711879200.25},
    {"zero days", 1729936800, 0, 1729936800},
};

TEST_F(CalendarTest, DaysAcrossDaylightSavingChangesKeepTheLocalTimeOfDay) {
    // POSIX rule text, so the test does not need the zone database; the named zone is tried
    // too where the machine has that database (a minimal system may not).
    std::vector<const char*> zones = {"CET-1CEST,M3.5.0,M10.5.0/3"};
    if (std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")) zones.push_back("Europe/Berlin");
    for (const char* zone : zones) {
        useTimeZone(zone);
        for (const auto& c : kBerlinCases) {
            auto moved = Calendar::current().dateByAddingDays(c.days, Date{c.start});
            ASSERT_TRUE(moved.has_value()) << zone << ": " << c.what;
            EXPECT_EQ(moved->secondsSince1970, c.expected) << zone << ": " << c.what;
        }
    }
}

TEST_F(CalendarTest, WithoutDaylightSavingADayIs24Hours) {
    useTimeZone("UTC0");
    auto moved = Calendar::current().dateByAddingDays(-30, Date{1711796400});
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->secondsSince1970, 1711796400 - 30 * 24 * kHour);
}

TEST_F(CalendarTest, CountsAndDatesThatCannotFormADateGiveNone) {
    useTimeZone("CET-1CEST,M3.5.0,M10.5.0/3");
    const auto calendar = Calendar::current();
    const Date now{1711796400};
    const int64_t cannot[] = {
        std::numeric_limits<int64_t>::min(),
        std::numeric_limits<int64_t>::max(),
        static_cast<int64_t>(std::numeric_limits<int>::max()),
        static_cast<int64_t>(std::numeric_limits<int>::min()),
        int64_t{1} << 40,
        -(int64_t{1} << 40),
    };
    for (int64_t days : cannot) {
        EXPECT_FALSE(calendar.dateByAddingDays(days, now).has_value()) << days;
    }
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300}) {
        EXPECT_FALSE(calendar.dateByAddingDays(1, Date{bad}).has_value()) << bad;
    }
    // Large but formable counts still work: 10,000 years either way.
    EXPECT_TRUE(calendar.dateByAddingDays(3652425, now).has_value());
    EXPECT_TRUE(calendar.dateByAddingDays(-3652425, now).has_value());
}

TEST_F(CalendarTest, OneSecondBefore1970IsARealAnswerNotAFailure) {
    useTimeZone("UTC0");
    auto moved = Calendar::current().dateByAddingDays(-1, Date{86400 - 1});
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->secondsSince1970, -1);
}

}  // namespace
}  // namespace platform
