/*
 * Turns one finger's touch points into a drag state, a translation and a velocity. The touch
 * callbacks store the point with its clock time in a short sample queue, and moves then drive the
 * state from possible to began to changed. Velocity is worked out on demand from that queue;
 * translation is the distance from a base point plus an offset.
 */
#include "Platform/UIKit/UIPanGestureRecognizer.h"

#include <cmath>

#include "Platform/Foundation/Clock.h"
#include "Platform/UIKit/UIView.h"

namespace platform {

namespace {
// Clock times summed from steps may miss a boundary by a rounding error.
constexpr double kTimeTolerance = 1e-9;
}  // namespace

std::shared_ptr<UIPanGestureRecognizer> UIPanGestureRecognizer::make(Action action) {
    return platform::make<UIPanGestureRecognizer>(std::move(action));
}

void UIPanGestureRecognizer::addSample(const CGPoint& point) {
    const double now = Clock::current()->now();
    samples_.push_back({now, point});
    // Keep what the velocity window can still use, and always the previous sample.
    while (samples_.size() > 2 && samples_[1].time < now - velocityWindow - kTimeTolerance) samples_.pop_front();
}

void UIPanGestureRecognizer::touchesBegan(const CGPoint& point) {
    samples_.clear();
    addSample(point);
    translationBase_ = point;
    translationOffset_ = {};
}

void UIPanGestureRecognizer::touchesMoved(const CGPoint& point) {
    addSample(point);
    if (state() == State::possible) {
        // Measured from the down point, not the previous sample, so slow moves add up: three moves
        // of 4 points reach 12 and begin the pan.
        const CGPoint down = downPoint();
        if (std::hypot(point.x - down.x, point.y - down.y) >= beginDistance) transitionTo(State::began);
        return;
    }
    transitionTo(State::changed);
}

void UIPanGestureRecognizer::touchesEnded(const CGPoint& point) {
    addSample(point);
    UIGestureRecognizer::touchesEnded(point);
}

void UIPanGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    samples_.clear();
}

CGPoint UIPanGestureRecognizer::translationIn(const UIView* view) const {
    const CGPoint current = touchPoint();
    return vectorIn(view, translationBase_, {current.x + translationOffset_.x, current.y + translationOffset_.y});
}

void UIPanGestureRecognizer::setTranslationIn(const CGPoint& translation, const UIView* view) {
    translationBase_ = touchPoint();
    if (!view) {
        translationOffset_ = translation;
        return;
    }
    // Subtracting the converted zero point cancels the view's position and leaves a pure vector.
    const CGPoint a = view->convertTo(CGPoint{0, 0}, static_cast<const UIView*>(nullptr));
    const CGPoint b = view->convertTo(translation, static_cast<const UIView*>(nullptr));
    translationOffset_ = {b.x - a.x, b.y - a.y};
}

CGPoint UIPanGestureRecognizer::velocityIn(const UIView* view) const {
    if (samples_.size() < 2) return {};
    const Sample& last = samples_.back();
    // The oldest sample inside the window, but never the last one itself.
    size_t ref = samples_.size() - 2;
    // With samples at 0.00, 0.05, 0.12 and 0.16 s the window starts at 0.06, so 0.12 is chosen.
    // After a longer pause the previous sample is used.
    for (size_t i = 0; i + 1 < samples_.size(); ++i) {
        if (samples_[i].time >= last.time - velocityWindow - kTimeTolerance) {
            ref = i;
            break;
        }
    }
    const Sample& from = samples_[ref];
    const double dt = last.time - from.time;
    // Samples taken at the same clock time would otherwise divide by zero.
    if (!(dt > 0)) return {};
    const CGPoint d = vectorIn(view, from.point, last.point);
    return {d.x / dt, d.y / dt};
}

}  // namespace platform
