#pragma once
// The timeline's fixed times: the shortest item, the stand-in for "no limit" and the
// precision subtracted from an item's end before seeking there. Each is made once, on
// first use.
#include "Platform/CoreMedia/CMTime.h"

namespace vantrel {

using platform::CMTime;

// Timescale of every time the timeline makes from seconds.
inline constexpr platform::CMTimeScale kVantrelTimescale = 1000000000;

// 0.1 s.
const CMTime& kVantrelMinDuration();
// Int64.max ÷ 1000 seconds: valid and finite (its timescale is halved until the count fits),
// every item's default maximum and the end of every track's last gap.
const CMTime& kVantrelMaxDuration();
// 0.001 s.
const CMTime& VantrelPrecision();

// `seconds` at the timeline's timescale.
CMTime vantrelTimeWithSeconds(double seconds);

}  // namespace vantrel
