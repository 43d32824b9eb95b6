#pragma once
// The library's one log function: "[RCService]" directly followed by the items' textual
// forms joined by one space, as one line on standard output.
#include <sstream>
#include <string>

#include "Platform/Foundation/Log.h"

namespace halcet {

inline constexpr const char* kRCServicePrefix = "[RCService]";

template <typename... Items>
void rc_print(const Items&... items) {
    std::ostringstream text;
    text << kRCServicePrefix;
    bool first = true;
    ((text << (first ? "" : " ") << items, first = false), ...);
    platform::logLine(text.str());
}

}  // namespace halcet
