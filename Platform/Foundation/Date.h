#pragma once
// A point in time: seconds since 1970-01-01 00:00:00 UTC. now() reads the run loop's clock,
// so under a test's manual clock it is the clock's wall-time origin plus elapsed time.
#include <compare>

namespace platform {

struct Date {
    double secondsSince1970 = 0;

    static Date now();

    Date addingTimeInterval(double seconds) const { return Date{secondsSince1970 + seconds}; }
    double timeIntervalSince(Date other) const { return secondsSince1970 - other.secondsSince1970; }
    double timeIntervalSinceNow() const { return secondsSince1970 - now().secondsSince1970; }

    friend auto operator<=>(const Date&, const Date&) = default;
};

}  // namespace platform
