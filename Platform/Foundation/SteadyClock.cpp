/*
 * Both readings are fractional seconds counted from their own clock's epoch, so a now() value
 * cannot be compared with a wallNow() value.
 */
#include "Platform/Foundation/SteadyClock.h"

#include <chrono>

namespace platform {

double SteadyClock::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double SteadyClock::wallNow() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace platform
