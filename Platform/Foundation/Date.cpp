/*
 * Takes the current date from the installed clock's wall time.
 */
#include "Platform/Foundation/Date.h"

#include "Platform/Foundation/Clock.h"

namespace platform {

Date Date::now() { return Date{Clock::current()->wallNow()}; }

}  // namespace platform
