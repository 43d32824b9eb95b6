#pragma once
// Synthetic touches for tests on one recognizer, through a sequence of its own (DirectTouch):
// a second finger while TouchDriver's finger is down. Each call is one main-loop turn, like
// TouchDriver's: the touch is delivered, then the main queue is drained and the end-of-turn
// pass runs. Points are in the recognizer's window's coordinates.
#include <memory>

#include "Platform/CoreGraphics/CGGeometry.h"

namespace platform {

class UIGestureRecognizer;

class RecognizerDriver {
public:
    explicit RecognizerDriver(std::shared_ptr<UIGestureRecognizer> recognizer);
    RecognizerDriver(const RecognizerDriver&) = delete;
    RecognizerDriver& operator=(const RecognizerDriver&) = delete;

    void down(const CGPoint& point);
    void move(const CGPoint& point);
    void moveBy(CGFloat dx, CGFloat dy);
    // Lifts the finger where it is.
    void up();
    void cancel();

    // Where the finger is (or was last).
    CGPoint location() const { return point_; }

private:
    std::shared_ptr<UIGestureRecognizer> recognizer_;
    CGPoint point_;
};

}  // namespace platform
