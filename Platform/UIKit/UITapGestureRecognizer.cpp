/*
 * Counts touch-ups that stay near their touch-down and ends the gesture on the last one required.
 * Between taps one run loop timer waits; a new touch-down cancels it, and if it fires first the
 * recognizer fails.
 */
#include "Platform/UIKit/UITapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "Platform/Dispatch/RunLoop.h"

namespace platform {

std::shared_ptr<UITapGestureRecognizer> UITapGestureRecognizer::make(Action action) {
    return platform::make<UITapGestureRecognizer>(std::move(action));
}

UITapGestureRecognizer::~UITapGestureRecognizer() { cancelTimer(); }

void UITapGestureRecognizer::cancelTimer() {
    if (timer_ != 0) RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void UITapGestureRecognizer::touchesBegan(const CGPoint& point) {
    (void)point;
    cancelTimer();
}

void UITapGestureRecognizer::touchesMoved(const CGPoint& point) {
    const CGPoint down = downPoint();
    if (std::hypot(point.x - down.x, point.y - down.y) > allowableMovement) transitionTo(State::failed);
}

void UITapGestureRecognizer::touchesEnded(const CGPoint& point) {
    // The lift point gets the same distance check, so a finger that jumps on lifting fails here
    // and is not counted.
    touchesMoved(point);
    if (state() != State::possible) return;
    ++taps_;
    if (taps_ >= std::max<int64_t>(1, numberOfTapsRequired)) {
        transitionTo(State::ended);
        return;
    }
    // The timer holds no ownership, so a pending pause does not keep the recognizer alive.
    auto weak = weakSelf<UITapGestureRecognizer>();
    timer_ = RunLoop::main().scheduleAfter(maximumTapInterval, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->timer_ = 0;
        if (self->state() == State::possible && !self->isTouching()) self->transitionTo(State::failed);
    });
}

void UITapGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    cancelTimer();
    taps_ = 0;
}

}  // namespace platform
