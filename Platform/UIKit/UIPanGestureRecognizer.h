#pragma once
// Recognises a dragging finger: it begins on the first move 10 points or more from where the
// finger went down, then sends changed for every move and ended on the lift.
// translationIn(): the finger's movement since the down point or the last setTranslationIn(),
// in the view's axes, unaffected by scrolling. velocityIn(): the displacement over the samples
// of the last 100 ms of clock time (at least back to the previous sample) divided by the time
// between them; zero when no time has passed.
#include <deque>
#include <memory>

#include "Platform/UIKit/UIGestureRecognizer.h"

namespace platform {

class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr CGFloat beginDistance = 10;
    static constexpr double velocityWindow = 0.1;

    static std::shared_ptr<UIPanGestureRecognizer> make(Action action = nullptr);
    using UIGestureRecognizer::UIGestureRecognizer;

    CGPoint translationIn(const UIView* view) const;
    template <typename V>
    CGPoint translationIn(const std::shared_ptr<V>& view) const {
        return translationIn(static_cast<const UIView*>(view.get()));
    }
    void setTranslationIn(const CGPoint& translation, const UIView* view);
    template <typename V>
    void setTranslationIn(const CGPoint& translation, const std::shared_ptr<V>& view) {
        setTranslationIn(translation, static_cast<const UIView*>(view.get()));
    }
    CGPoint velocityIn(const UIView* view) const;
    template <typename V>
    CGPoint velocityIn(const std::shared_ptr<V>& view) const {
        return velocityIn(static_cast<const UIView*>(view.get()));
    }

    std::string className() const override { return "UIPanGestureRecognizer"; }

protected:
    void touchesBegan(const CGPoint& point) override;
    void touchesMoved(const CGPoint& point) override;
    void touchesEnded(const CGPoint& point) override;
    void reset() override;

private:
    struct Sample {
        double time;
        CGPoint point;
    };
    void addSample(const CGPoint& point);

    std::deque<Sample> samples_;
    CGPoint translationBase_;
    // Set by setTranslationIn(), in window axes.
    CGPoint translationOffset_;
};

}  // namespace platform
