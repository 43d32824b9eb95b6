#pragma once
// The main-thread check of views and layers: they are used from the main thread only (the
// main run loop's, see RunLoop.h), checked in debug builds.

namespace platform {

void assertMainThread();

}  // namespace platform
