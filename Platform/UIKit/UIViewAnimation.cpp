// UIView's animation entry points. Nothing is interpolated: the changes are applied at
// once, and the completion runs from the main queue at call time + delay + duration.
#include <algorithm>
#include <cmath>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainThread.h"
#include "Platform/UIKit/UIView.h"

namespace platform {

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, UIViewAnimationOptions::none, animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                 const std::function<void()>& animations, std::function<void(bool)> completion) {
    (void)options;
    assertMainThread();
    if (animations) animations();
    if (!completion) return;
    const double wait = (std::isfinite(duration) ? std::max(0.0, duration) : 0.0) +
                        (std::isfinite(delay) ? std::max(0.0, delay) : 0.0);
    DispatchQueue::main().asyncAfter(wait, [completion = std::move(completion)] { completion(true); });
}

}  // namespace platform
