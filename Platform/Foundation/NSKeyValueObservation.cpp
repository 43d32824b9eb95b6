#include "Platform/Foundation/NSKeyValueObservation.h"

#include <utility>

namespace platform {

std::shared_ptr<NSKeyValueObservation> NSKeyValueObservation::make(std::function<void()> ending) {
    return platform::make<NSKeyValueObservation>(std::move(ending));
}

NSKeyValueObservation::NSKeyValueObservation(std::function<void()> ending) : ending_(std::move(ending)) {}

NSKeyValueObservation::~NSKeyValueObservation() { invalidate(); }

void NSKeyValueObservation::invalidate() {
    // Taken out first, so an ending that drops the last reference to this token is safe.
    auto ending = std::exchange(ending_, nullptr);
    if (ending) ending();
}

}  // namespace platform
