#include "Platform/Testing/Settle.h"

#include "Platform/Dispatch/InFlightWork.h"
#include "Platform/Dispatch/RunLoop.h"

namespace platform {

bool settle(double timeoutSeconds) {
    auto& loop = RunLoop::main();
    // The count first: background work posts its outcome before it lowers the count, so a
    // zero count read before an empty queue means nothing is left anywhere.
    return loop.runUntil([&loop] { return InFlightWork::count() == 0 && !loop.hasQueuedBlocks(); },
                         timeoutSeconds);
}

}  // namespace platform
