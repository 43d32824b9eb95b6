#include "Platform/Dispatch/MainThread.h"

#include <atomic>
#include <cassert>
#include <thread>

#include "Platform/Dispatch/RunLoop.h"

namespace platform {

void assertMainThread() {
#ifndef NDEBUG
    if (RunLoop::main().isBoundToCurrentThread()) return;
    // Without a bound main loop (a benchmark, say) the first thread that uses the UI owns it.
    static std::atomic<std::thread::id> uiThread{};
    std::thread::id none{};
    if (uiThread.compare_exchange_strong(none, std::this_thread::get_id())) return;
    assert(none == std::this_thread::get_id() && "UI used off the main thread");
#endif
}

}  // namespace platform
