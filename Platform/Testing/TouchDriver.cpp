/*
 * Turns calls such as down, move and up into touches handed to TouchRouting, each followed by a
 * drain of the main run loop, so a test sees settled results when the call returns. The last point
 * stays in point_, which moveBy offsets and up reuses. Taps and drags are built from these basic
 * calls. The routing state is static, so it is reset both when a driver is created and when it is
 * destroyed.
 */
#include "Platform/Testing/TouchDriver.h"

#include <utility>

#include "Platform/Dispatch/ManualClock.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UsageErrors.h"
#include "Platform/UIKit/TouchRouting.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIWindow.h"

namespace platform {

TouchDriver::TouchDriver(std::shared_ptr<UIWindow> window) : window_(std::move(window)) { TouchRouting::reset(); }

TouchDriver::~TouchDriver() { TouchRouting::reset(); }

std::shared_ptr<UIWindow> TouchDriver::window() const {
    // The key window is looked up at each down, so it may change between touches.
    if (window_) return window_;
    return UIApplication::shared()->keyWindow();
}

void TouchDriver::endTurn() { RunLoop::main().runUntilIdle(); }

void TouchDriver::down(const CGPoint& point) {
    point_ = point;
    auto target = window();
    if (!target) {
        UsageErrors::record("TouchDriver.down: no window (make one key and visible first)");
    } else {
        TouchRouting::touchDown(target, point);
    }
    endTurn();
}

void TouchDriver::move(const CGPoint& point) {
    point_ = point;
    TouchRouting::touchMove(point);
    endTurn();
}

void TouchDriver::moveBy(CGFloat dx, CGFloat dy) { move({point_.x + dx, point_.y + dy}); }

void TouchDriver::up() {
    TouchRouting::touchUp(point_);
    endTurn();
}

void TouchDriver::cancel() {
    TouchRouting::touchCancel();
    endTurn();
}

void TouchDriver::advance(double seconds) {
    if (auto manual = std::dynamic_pointer_cast<ManualClock>(Clock::current())) {
        manual->advance(seconds);
    } else {
        RunLoop::main().runFor(seconds);
    }
    endTurn();
}

void TouchDriver::tap(const CGPoint& point) {
    down(point);
    up();
}

void TouchDriver::doubleTap(const CGPoint& point, double gap) {
    tap(point);
    advance(gap);
    tap(point);
}

void TouchDriver::drag(const CGPoint& from, const CGPoint& to, int steps, double duration) {
    // Guards the divisions by steps below.
    if (steps < 1) steps = 1;
    down(from);
    for (int i = 1; i <= steps; ++i) {
        advance(duration / steps);
        const double u = static_cast<double>(i) / steps;
        // The last step uses `to` itself, free of rounding. From x 0 to 100 in 10 steps, i = 3
        // gives u = 0.3 and x = 30.
        move(i == steps ? to : CGPoint{from.x + (to.x - from.x) * u, from.y + (to.y - from.y) * u});
    }
    up();
}

}  // namespace platform
