/*
 * Keeps the messages in order in one function-local static list, built on first use. A single
 * mutex covers every access, and entries() returns a copy that later calls leave unchanged.
 */
#include "Platform/Foundation/UsageErrors.h"

#include <mutex>

namespace platform {

namespace {
std::mutex& listMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<std::string>& list() {
    static std::vector<std::string> entries;
    return entries;
}
}  // namespace

void UsageErrors::record(const std::string& message) {
    std::lock_guard lock(listMutex());
    list().push_back(message);
}

std::vector<std::string> UsageErrors::entries() {
    std::lock_guard lock(listMutex());
    return list();
}

void UsageErrors::clear() {
    std::lock_guard lock(listMutex());
    list().clear();
}

}  // namespace platform
