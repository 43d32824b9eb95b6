#pragma once
// The main-thread check of views and layers: they are used from the main thread only,
// checked in debug builds. A main run loop that is not bound to any thread yet accepts every
// caller.

namespace platform {

void assertMainThread();

}  // namespace platform
