/*
 * Keeps the usage-error list behind one mutex, so threads may record at the same time and readers
 * get a copy, not a reference. It also checks, in builds without NDEBUG, that UI calls stay on one
 * thread.
 */
#include "Platform/UIKit/UsageErrors.h"

#include <cassert>
#include <atomic>
#include <mutex>
#include <thread>

#include "Platform/Dispatch/RunLoop.h"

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

void assertMainThread() {
#ifndef NDEBUG
    if (RunLoop::main().isBoundToCurrentThread()) return;
    // Without a bound main loop (a benchmark, say) the first thread that uses the UI owns it.
    static std::atomic<std::thread::id> uiThread{};
    std::thread::id none{};
    // A failed exchange writes the stored owner's id into `none`, so the assert below compares
    // that owner with the caller.
    if (uiThread.compare_exchange_strong(none, std::this_thread::get_id())) return;
    assert(none == std::this_thread::get_id() && "UI used off the main thread");
#endif
}

}  // namespace platform
