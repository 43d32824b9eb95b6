#pragma once
// Delivery of one finger's touches. A touch-down is hit-tested from its window; the
// recognizers of the hit view and of its ancestors up to the window take part in the
// sequence, deepest view first, then in the order added. When one begins or recognises,
// every other still-possible one fails, unless a delegate of either allows simultaneous
// recognition (or the other requires it to fail, and so fails anyway). Scroll views on the
// path hear of the sequence too: a touch-down sets isTracking and stops their animations.
// One finger at a time: a second touch-down is a usage error. Main thread only.
#include <memory>

#include "Platform/CoreGraphics/CGGeometry.h"

namespace platform {

class UIGestureRecognizer;
class UIWindow;

class TouchRouting {
public:
    // `point` in the window's coordinates. Returns false (and records a usage error) when a
    // touch is already down or the point is not finite.
    static bool touchDown(const std::shared_ptr<UIWindow>& window, const CGPoint& point);
    static void touchMove(const CGPoint& point);
    static void touchUp(const CGPoint& point);
    static void touchCancel();
    static bool isTouchDown();
    // Forgets the sequence and every recognizer taking part (test set-up and teardown).
    static void reset();

private:
    friend class UIGestureRecognizer;
    // From recognizers: one began or recognised, or failed.
    static void recognizerDidRecognize(UIGestureRecognizer& recognizer);
    static void recognizerDidFail(UIGestureRecognizer& recognizer);
    // Whether the recognizer follows a sequence that is not over for it yet.
    static bool isEngaged(const UIGestureRecognizer& recognizer);
    static void engage(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    static void endOfTurn();
    static void hookTurnEnd();
};

}  // namespace platform
