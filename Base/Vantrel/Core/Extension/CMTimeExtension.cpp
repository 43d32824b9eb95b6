/*
 * Rounds the time to whole tenths once and splits that integer into its components, so a carry
 * reaches all of them: 59.96 s becomes 600 tenths and prints as "1:00.0".
 */
#include "Core/Extension/CMTimeExtension.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace vantrel {

std::string formattedString(const platform::CMTime& time) {
    const double seconds = time.seconds();
    if (!std::isfinite(seconds)) return "00:00.0";
    const double rounded = std::round(seconds * 10);  // halves away from zero
    // 2^63: anything at or beyond it has no 64-bit count of tenths.
    if (!(std::fabs(rounded) < 9223372036854775808.0)) return "00:00.0";
    const int64_t tenthsTotal = static_cast<int64_t>(rounded);
    // There are 36000 tenths in an hour and 600 in a minute: 753 tenths give 1 minute and q = 153,
    // hence 15 seconds and 3 tenths.
    const int64_t r = tenthsTotal % 36000;
    const int64_t minutes = r / 600;
    const int64_t q = r % 600;
    const int64_t secs = q / 10;
    const int64_t tenths = q % 10;
    char text[96];
    if (tenthsTotal < 36000) {
        std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64 ".%" PRId64, minutes, secs, tenths);
    } else {
        std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64 ":%02" PRId64 ".%" PRId64, tenthsTotal / 36000,
                      minutes, secs, tenths);
    }
    return text;
}

}  // namespace vantrel
