#pragma once
// Recognises taps: a tap is a touch-down and -up within 10 points of each other (no limit on
// how long the finger stays). With several taps required, the next tap must come down within
// maximumTapInterval of the previous up, else the recognizer fails at that moment on the
// clock. It recognises on the last up, at that tap's location.
#include <cstdint>
#include <memory>

#include "Platform/UIKit/UIGestureRecognizer.h"

namespace platform {

class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    // Stand-in setting: the longest pause between an up and the next tap's down.
    static constexpr double maximumTapInterval = 0.35;
    // How far the finger may travel from where it went down.
    static constexpr CGFloat allowableMovement = 10;

    static std::shared_ptr<UITapGestureRecognizer> make(Action action = nullptr);
    using UIGestureRecognizer::UIGestureRecognizer;
    ~UITapGestureRecognizer() override;

    int64_t numberOfTapsRequired = 1;
    // Only one finger is delivered; stored for callers.
    int64_t numberOfTouchesRequired = 1;

    std::string className() const override { return "UITapGestureRecognizer"; }

protected:
    void touchesBegan(const CGPoint& point) override;
    void touchesMoved(const CGPoint& point) override;
    void touchesEnded(const CGPoint& point) override;
    void reset() override;

private:
    void cancelTimer();

    int64_t taps_ = 0;
    uint64_t timer_ = 0;
};

}  // namespace platform
