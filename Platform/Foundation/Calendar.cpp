#include "Platform/Foundation/Calendar.h"

#include <climits>
#include <cmath>
#include <ctime>

namespace platform {
namespace {

// Far beyond any real date, well inside time_t and the tm year field: about 3 million years.
constexpr double kLimitSeconds = 1e14;

}  // namespace

std::optional<Date> Calendar::dateByAdding(Component component, int64_t value, Date date) const {
    if (component != Component::day) return std::nullopt;
    const double seconds = date.secondsSince1970;
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLimitSeconds) return std::nullopt;

    const double whole = std::floor(seconds);
    const double fraction = seconds - whole;
    const time_t start = static_cast<time_t>(whole);

    tzset();
    struct tm fields {};
    if (localtime_r(&start, &fields) == nullptr) return std::nullopt;

    // The day field is an int: check before adding so nothing overflows.
    if (value > static_cast<int64_t>(INT_MAX) - fields.tm_mday ||
        value < static_cast<int64_t>(INT_MIN) + 1 - fields.tm_mday) {
        return std::nullopt;
    }
    fields.tm_mday += static_cast<int>(value);
    fields.tm_isdst = -1;  // let mktime find the offset in force on the new day

    struct tm normalised = fields;
    const time_t result = mktime(&normalised);
    if (result == static_cast<time_t>(-1)) {
        // -1 is also a real instant (one second before 1970 UTC): accept it only when it
        // reads back as the normalised fields.
        struct tm check {};
        if (localtime_r(&result, &check) == nullptr || check.tm_year != normalised.tm_year ||
            check.tm_yday != normalised.tm_yday || check.tm_hour != normalised.tm_hour ||
            check.tm_min != normalised.tm_min || check.tm_sec != normalised.tm_sec) {
            return std::nullopt;
        }
    }
    const double moved = static_cast<double>(result) + fraction;
    if (std::fabs(moved) > kLimitSeconds) return std::nullopt;
    return Date{moved};
}

}  // namespace platform
