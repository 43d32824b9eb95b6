/*
 * Runs one main run-loop timer for each press and begins the gesture when it fires. Too large a
 * move, a lift, a cancel or a reset cancels the timer, so timer_ is nonzero only while a callback
 * is pending.
 */
#include "Platform/UIKit/UILongPressGestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "Platform/Dispatch/RunLoop.h"

namespace platform {

std::shared_ptr<UILongPressGestureRecognizer> UILongPressGestureRecognizer::make(Action action) {
    return platform::make<UILongPressGestureRecognizer>(std::move(action));
}

UILongPressGestureRecognizer::~UILongPressGestureRecognizer() { cancelTimer(); }

void UILongPressGestureRecognizer::cancelTimer() {
    if (timer_ != 0) RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void UILongPressGestureRecognizer::touchesBegan(const CGPoint& point) {
    (void)point;
    cancelTimer();
    // A weak reference, so a pending timer does not keep the recognizer alive.
    auto weak = weakSelf<UILongPressGestureRecognizer>();
    // A negative duration counts as zero.
    timer_ = RunLoop::main().scheduleAfter(std::max(0.0, minimumPressDuration), [weak] {
        auto self = weak.lock();
        if (!self) return;
        // This timer has fired, so its id is forgotten before a later cancelTimer() could use it.
        self->timer_ = 0;
        if (self->state() == State::possible && self->isTouching() && self->isEnabled())
            self->transitionTo(State::began);
    });
}

void UILongPressGestureRecognizer::touchesMoved(const CGPoint& point) {
    if (state() == State::possible) {
        const CGPoint down = downPoint();
        // With an allowance of 10, a move by (6, 8) is exactly 10 and still allowed; (6, 9) is
        // about 10.8 and fails.
        if (std::hypot(point.x - down.x, point.y - down.y) > allowableMovement) {
            cancelTimer();
            transitionTo(State::failed);
        }
        return;
    }
    transitionTo(State::changed);
}

void UILongPressGestureRecognizer::touchesEnded(const CGPoint& point) {
    cancelTimer();
    UIGestureRecognizer::touchesEnded(point);
}

void UILongPressGestureRecognizer::touchesCancelled() {
    cancelTimer();
    UIGestureRecognizer::touchesCancelled();
}

void UILongPressGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    cancelTimer();
}

}  // namespace platform
