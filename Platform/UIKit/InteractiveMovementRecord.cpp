/*
 * Keeps one process-wide list of entries and takes the same mutex for appending, copying and
 * clearing it.
 */
#include "Platform/UIKit/InteractiveMovementRecord.h"

#include <mutex>

namespace platform {

namespace {
std::mutex recordMutex;
std::vector<InteractiveMovementRecord::Entry>& record() {
    static std::vector<InteractiveMovementRecord::Entry> entries;
    return entries;
}
}  // namespace

void InteractiveMovementRecord::append(const Entry& entry) {
    std::lock_guard<std::mutex> lock(recordMutex);
    record().push_back(entry);
}

// Returns a copy made under the lock, so later appends or a clear leave the caller's vector
// unchanged.
std::vector<InteractiveMovementRecord::Entry> InteractiveMovementRecord::entries() {
    std::lock_guard<std::mutex> lock(recordMutex);
    return record();
}

void InteractiveMovementRecord::clear() {
    std::lock_guard<std::mutex> lock(recordMutex);
    record().clear();
}

}  // namespace platform
