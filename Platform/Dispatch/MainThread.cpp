#include "Platform/Dispatch/MainThread.h"

#include <cassert>

#include "Platform/Dispatch/RunLoop.h"

namespace platform {

void assertMainThread() {
    assert(RunLoop::main().isBoundToCurrentThread() && "UI used off the main thread");
}

}  // namespace platform
