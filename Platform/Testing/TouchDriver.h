#pragma once
// Synthetic touches for tests: one finger in a window (the key window unless one is given).
// Each call is one main-loop turn: the touch is delivered, then the main queue is drained and
// the end-of-turn pass (layout, display, recognizer resets) runs. advance() moves the manual
// clock, firing timers, long-press begins and scroll frames that fall due.
#include <memory>

#include "Platform/CoreGraphics/CGGeometry.h"

namespace platform {

class UIWindow;

class TouchDriver {
public:
    explicit TouchDriver(std::shared_ptr<UIWindow> window = nullptr);
    ~TouchDriver();
    TouchDriver(const TouchDriver&) = delete;
    TouchDriver& operator=(const TouchDriver&) = delete;

    // Points in the window's coordinates.
    void down(const CGPoint& point);
    void move(const CGPoint& point);
    void moveBy(CGFloat dx, CGFloat dy);
    // Lifts the finger where it is.
    void up();
    void cancel();
    // Advances the installed manual clock (or runs the loop that long with a real clock).
    void advance(double seconds);

    // Down and up at one point, with no time between.
    void tap(const CGPoint& point);
    // Two taps, the second coming down `gap` seconds after the first went up.
    void doubleTap(const CGPoint& point, double gap = 0.1);
    // Down at `from`, `steps` moves evenly spaced in place and time over `duration` seconds,
    // the last at `to`, then up there.
    void drag(const CGPoint& from, const CGPoint& to, int steps = 10, double duration = 0.2);

    // Where the finger is (or was last).
    CGPoint location() const { return point_; }

private:
    std::shared_ptr<UIWindow> window() const;
    void endTurn();

    std::shared_ptr<UIWindow> window_;
    CGPoint point_;
};

}  // namespace platform
