#pragma once
// A touch sequence of its own for one recognizer, beside the one routed finger: a second
// finger on a known recognizer. Points are in the recognizer's window's coordinates; there is
// no hit test, no arbitration with other recognizers and no scroll-view tracking, and the
// routed finger is left alone. The recognizer runs its ordinary state machine (its delegate
// is asked when it leaves possible, actions run synchronously, pans sample the clock for
// their velocity) and is reset at the end of the turn in which its sequence ended.
// A recognizer without a view in a window, one already following a sequence, or a point
// that is not finite is a usage error, and nothing is delivered. Main thread only.
#include "Platform/CoreGraphics/CGGeometry.h"

namespace platform {

class UIGestureRecognizer;

class DirectTouch {
public:
    static bool down(UIGestureRecognizer& recognizer, const CGPoint& windowPoint);
    static void move(UIGestureRecognizer& recognizer, const CGPoint& windowPoint);
    static void up(UIGestureRecognizer& recognizer, const CGPoint& windowPoint);
    static void cancel(UIGestureRecognizer& recognizer);
    // Forgets every sequence (test set-up and teardown).
    static void reset();

private:
    static void endOfTurn();
};

}  // namespace platform
