/*
 * Passes each touch step to DirectTouch and then runs one main-loop turn, keeping the last point
 * so that later steps can build on it.
 */
#include "Platform/Testing/RecognizerDriver.h"

#include <utility>

#include "Platform/Dispatch/RunLoop.h"
#include "Platform/UIKit/DirectTouch.h"
#include "Platform/UIKit/UIGestureRecognizer.h"

namespace platform {

namespace {
void endTurn() { RunLoop::main().runUntilIdle(); }
}  // namespace

RecognizerDriver::RecognizerDriver(std::shared_ptr<UIGestureRecognizer> recognizer)
    : recognizer_(std::move(recognizer)) {}

void RecognizerDriver::down(const CGPoint& point) {
    // Stored even when the recognizer is null, because moveBy() and up() work from it.
    point_ = point;
    if (recognizer_) DirectTouch::down(*recognizer_, point);
    endTurn();
}

void RecognizerDriver::move(const CGPoint& point) {
    point_ = point;
    if (recognizer_) DirectTouch::move(*recognizer_, point);
    endTurn();
}

// After down({10, 20}), moveBy(5, -3) moves to {15, 17}.
void RecognizerDriver::moveBy(CGFloat dx, CGFloat dy) { move({point_.x + dx, point_.y + dy}); }

void RecognizerDriver::up() {
    if (recognizer_) DirectTouch::up(*recognizer_, point_);
    endTurn();
}

void RecognizerDriver::cancel() {
    if (recognizer_) DirectTouch::cancel(*recognizer_);
    endTurn();
}

}  // namespace platform
