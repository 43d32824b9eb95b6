#pragma once
// Calendar-day arithmetic in the local time zone (TZ, through the C library): "N days
// before/after" keeps the local time of day, so across a daylight-saving change a day is
// 23 or 25 hours. A count or date that cannot form a date gives none.
#include <cstdint>
#include <optional>

#include "Platform/Foundation/Date.h"

namespace platform {

class Calendar {
public:
    enum class Component { day };

    // The user's calendar in the current local time zone.
    static Calendar current() { return Calendar(); }

    // `date` moved by `value` units of `component`; none when the result cannot be formed
    // (a non-finite date, a count beyond what the calendar fields hold, a year out of range).
    std::optional<Date> dateByAdding(Component component, int64_t value, Date date) const;

    // The same for days: negative counts go back.
    std::optional<Date> dateByAddingDays(int64_t days, Date date) const {
        return dateByAdding(Component::day, days, date);
    }
};

}  // namespace platform
