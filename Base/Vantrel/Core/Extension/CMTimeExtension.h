#pragma once
// A time as display text: minutes, seconds and tenths ("1:15.3"), with hours in front from
// one hour on ("1:00:00.0"). Pure; callable from any thread.
#include <string>

#include "Platform/CoreMedia/CMTime.h"

namespace vantrel {

// "00:00.0" for a time that is not a number or whose tenths do not fit 64 bits. Components
// keep the sign of a negative time ("0:-1.-5" for -1.5 s).
std::string formattedString(const platform::CMTime& time);

}  // namespace vantrel
