#include "Platform/Dispatch/InFlightWork.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<size_t> inFlight{0};
}

InFlightWork::InFlightWork() { inFlight.fetch_add(1); }

InFlightWork::~InFlightWork() { release(); }

InFlightWork::InFlightWork(InFlightWork&& other) noexcept : held_(other.held_) { other.held_ = false; }

InFlightWork& InFlightWork::operator=(InFlightWork&& other) noexcept {
    if (this != &other) {
        release();
        held_ = other.held_;
        other.held_ = false;
    }
    return *this;
}

void InFlightWork::release() {
    if (!held_) return;
    held_ = false;
    inFlight.fetch_sub(1);
}

size_t InFlightWork::count() { return inFlight.load(); }

}  // namespace platform
