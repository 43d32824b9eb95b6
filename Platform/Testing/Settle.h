#pragma once
// Waits for the platform's background work: runs the main loop until its queue is empty and
// no dispatch block, image-generator batch, asset load or HTTP transfer is in flight. Never
// advances the manual clock, so due timers stay where they are.
namespace platform {

// Main thread only. False when `timeoutSeconds` of real time pass first.
bool settle(double timeoutSeconds = 10.0);

}  // namespace platform
