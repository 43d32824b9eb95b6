#include "Platform/UIKit/UIImpactFeedbackGenerator.h"

#include <mutex>

#include "Platform/Foundation/Clock.h"

namespace platform {

namespace {
// A function-local static is built on first use, so static initialisation order in other files
// does not matter.
std::mutex& recordMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<UIImpactFeedbackGenerator::Impact>& record() {
    static std::vector<UIImpactFeedbackGenerator::Impact> impacts;
    return impacts;
}
}  // namespace

std::shared_ptr<UIImpactFeedbackGenerator> UIImpactFeedbackGenerator::make(UIImpactFeedbackStyle style) {
    return platform::make<UIImpactFeedbackGenerator>(style);
}

void UIImpactFeedbackGenerator::impactOccurred() {
    const double now = Clock::current()->now();
    std::lock_guard lock(recordMutex());
    record().push_back({style_, now});
}

std::vector<UIImpactFeedbackGenerator::Impact> UIImpactFeedbackGenerator::recordedImpacts() {
    std::lock_guard lock(recordMutex());
    // The copy is made while the lock is held, so later impacts do not alter the caller's list.
    return record();
}

void UIImpactFeedbackGenerator::clearRecordedImpacts() {
    std::lock_guard lock(recordMutex());
    record().clear();
}

}  // namespace platform
