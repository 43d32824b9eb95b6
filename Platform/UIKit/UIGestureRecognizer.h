#pragma once
// The base of gesture recognizers: the state machine, the actions, enabling, the delegate
// and the failure requirements. Touches come from TouchRouting, which also arbitrates
// between the recognizers of one touch sequence.
//
// Rules every caller may rely on:
// - Leaving possible asks the delegate's gestureRecognizerShouldBegin; false fails the
//   recognizer without an action. Actions run synchronously for began, changed, ended and
//   cancelled, never for failed.
// - After a terminal state (ended, cancelled, failed) the recognizer ignores the rest of its
//   touch sequence; it is possible again at the end of the turn in which its sequence ended.
// - On a began or changed recognizer, setEnabled(false) or setState(cancelled) sends exactly
//   one cancelled action, inside that call; later toggles and finger moves send nothing.
//   Disabling a possible recognizer just fails it; setState(ended) sends one ended action.
// - A recognizer that requires another to fail waits until that one fails and proceeds at
//   that moment; it fails when the other recognises.
//
// Views hold their recognizers (UIView::addGestureRecognizer). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIGestureRecognizerDelegate.h"

namespace platform {

class UIView;
class UIWindow;
class TouchRouting;
class DirectTouch;

class UIGestureRecognizer : public NSObject {
public:
    enum class State { possible, began, changed, ended, cancelled, failed, recognized = ended };
    // Called with the recognizer; callers capture their targets weakly.
    using Action = std::function<void(UIGestureRecognizer&)>;

    static std::shared_ptr<UIGestureRecognizer> make(Action action = nullptr);

    explicit UIGestureRecognizer(Action action = nullptr);
    ~UIGestureRecognizer() override;

    void addTarget(Action action);

    State state() const { return state_; }
    void setState(State state);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    std::weak_ptr<UIGestureRecognizerDelegate> delegate;

    // The view the recognizer is attached to, or null.
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    // The touch's current point (its last one once lifted) in `view`'s coordinates; null
    // means the window. Converted at the time of asking, so it moves while content scrolls
    // under a still finger.
    CGPoint locationIn(const UIView* view) const;
    template <typename V>
    CGPoint locationIn(const std::shared_ptr<V>& view) const {
        return locationIn(static_cast<const UIView*>(view.get()));
    }
    // 1 while the recognizer follows a touch, 0 otherwise.
    int64_t numberOfTouches() const { return touching_ ? 1 : 0; }
    // This recognizer waits for `other` to fail before it begins or recognises.
    void requireToFail(const std::shared_ptr<UIGestureRecognizer>& other);

    std::string className() const override { return "UIGestureRecognizer"; }

protected:
    // Touch callbacks, points in window coordinates; only called while the state is
    // possible, began or changed and the recognizer is not waiting on a requirement.
    virtual void touchesBegan(const CGPoint& point);
    virtual void touchesMoved(const CGPoint& point);
    // The base fails a possible recognizer and ends a running one.
    virtual void touchesEnded(const CGPoint& point);
    // The base fails a possible recognizer and cancels a running one.
    virtual void touchesCancelled();
    // Back to possible: subclasses clear their own per-sequence state (calling the base).
    virtual void reset();

    // Requests from subclasses: begin or recognise (gated by the delegate, the failure
    // requirements and arbitration), change, end, cancel or fail.
    void transitionTo(State next);

    // The touch's point in the window, and where it went down.
    CGPoint touchPoint() const { return point_; }
    CGPoint downPoint() const { return downPoint_; }
    bool isTouching() const { return touching_; }
    // A vector between two window points, in `view`'s axes.
    static CGPoint vectorIn(const UIView* view, const CGPoint& from, const CGPoint& to);

private:
    friend class TouchRouting;
    friend class DirectTouch;
    friend class UIView;

    bool acceptsTouches() const;
    void deliverBegan(const std::shared_ptr<UIWindow>& window, const CGPoint& point);
    void deliverMoved(const CGPoint& point);
    void deliverEnded(const CGPoint& point);
    void deliverCancelled();
    void resetForNewSequence();
    // Arbitration: another recognizer took the sequence.
    void failByArbitration();
    // A requirement failed; a waiting recognizer may now proceed.
    void recheckWaiting();
    bool requiresToFail(const UIGestureRecognizer& other) const;
    // 0: still blocked; 1: may proceed; -1: must fail.
    int requirementVerdict() const;
    void commit(State next);
    void runActions();

    std::vector<Action> actions_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> requiredToFail_;
    std::weak_ptr<UIView> view_;
    std::weak_ptr<UIWindow> window_;
    State state_ = State::possible;
    bool enabled_ = true;
    bool touching_ = false;
    bool waiting_ = false;
    // Follows a DirectTouch sequence: takes no part in the routed finger's arbitration.
    bool direct_ = false;
    State waitingFor_ = State::possible;
    CGPoint point_;
    CGPoint downPoint_;
};

}  // namespace platform
