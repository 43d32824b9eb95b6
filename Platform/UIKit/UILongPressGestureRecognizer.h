#pragma once
// Recognises a press held still: it begins when the clock reaches the touch-down time plus
// minimumPressDuration, provided the finger never went farther than allowableMovement from
// where it went down (exactly the allowance is still allowed). An earlier lift or a larger
// move fails it. Once begun, moves send changed and the lift ended.
#include <cstdint>
#include <memory>

#include "Platform/UIKit/UIGestureRecognizer.h"

namespace platform {

class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    static std::shared_ptr<UILongPressGestureRecognizer> make(Action action = nullptr);
    using UIGestureRecognizer::UIGestureRecognizer;
    ~UILongPressGestureRecognizer() override;

    double minimumPressDuration = 0.5;
    CGFloat allowableMovement = 10;

    std::string className() const override { return "UILongPressGestureRecognizer"; }

protected:
    void touchesBegan(const CGPoint& point) override;
    void touchesMoved(const CGPoint& point) override;
    void touchesEnded(const CGPoint& point) override;
    void touchesCancelled() override;
    void reset() override;

private:
    void cancelTimer();

    uint64_t timer_ = 0;
};

}  // namespace platform
