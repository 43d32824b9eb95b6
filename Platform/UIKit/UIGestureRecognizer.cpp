#include "Platform/UIKit/UIGestureRecognizer.h"

#include <algorithm>
#include <utility>

#include "Platform/UIKit/TouchRouting.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIWindow.h"

namespace platform {

namespace {

bool isRunning(UIGestureRecognizer::State state) {
    return state == UIGestureRecognizer::State::began || state == UIGestureRecognizer::State::changed;
}

bool isTerminal(UIGestureRecognizer::State state) {
    return state == UIGestureRecognizer::State::ended || state == UIGestureRecognizer::State::cancelled ||
           state == UIGestureRecognizer::State::failed;
}

}  // namespace

std::shared_ptr<UIGestureRecognizer> UIGestureRecognizer::make(Action action) {
    return platform::make<UIGestureRecognizer>(std::move(action));
}

UIGestureRecognizer::UIGestureRecognizer(Action action) {
    if (action) actions_.push_back(std::move(action));
}

UIGestureRecognizer::~UIGestureRecognizer() = default;

void UIGestureRecognizer::addTarget(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void UIGestureRecognizer::requireToFail(const std::shared_ptr<UIGestureRecognizer>& other) {
    // A recognizer requiring itself would be blocked by its own possible state. The others are
    // held weakly, so requirements keep nobody alive.
    if (!other || other.get() == this) return;
    requiredToFail_.push_back(other);
}

CGPoint UIGestureRecognizer::locationIn(const UIView* view) const {
    if (!view) return point_;
    auto window = window_.lock();
    return view->convertFrom(point_, window.get());
}

CGPoint UIGestureRecognizer::vectorIn(const UIView* view, const CGPoint& from, const CGPoint& to) {
    if (!view) return {to.x - from.x, to.y - from.y};
    // Converting both ends and subtracting cancels the view's offset: for an unscaled view at
    // (100, 50), the move (110, 60) to (130, 60) becomes (10, 10) to (30, 10), a vector of (20,
    // 0).
    const CGPoint a = view->convertFrom(from, static_cast<const UIView*>(nullptr));
    const CGPoint b = view->convertFrom(to, static_cast<const UIView*>(nullptr));
    return {b.x - a.x, b.y - a.y};
}

// ---- from code ----

void UIGestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before any commit, so actions already see the recognizer disabled and a nested
    // setEnabled(false) returns at once.
    enabled_ = enabled;
    if (enabled) return;
    // An action may drop the last outside reference; this one keeps the object alive until the
    // call returns.
    auto keep = strongSelf<UIGestureRecognizer>();
    if (isRunning(state_)) {
        // A possible recognizer outside any sequence needs neither branch and simply stays
        // possible.
        commit(State::cancelled);
    } else if (state_ == State::possible && TouchRouting::isEngaged(*this)) {
        commit(State::failed);
    }
}

void UIGestureRecognizer::setState(State state) {
    auto keep = strongSelf<UIGestureRecognizer>();
    // Repeating began or changed passes, since each such call reports another change; repeating
    // possible or a terminal state does nothing.
    if (state == state_ && !isRunning(state)) return;
    TouchRouting::engage(keep);
    switch (state) {
        case State::possible:
            resetForNewSequence();
            break;
        case State::began:
        case State::ended:
            // From a terminal state both requests are dropped; the recognizer must become possible
            // first.
            if (state_ == State::possible || isRunning(state_))
                transitionTo(state);
            break;
        case State::changed:
        case State::cancelled:
            if (isRunning(state_)) commit(state);
            break;
        case State::failed:
            if (!isTerminal(state_)) commit(State::failed);
            break;
    }
}

// ---- state machine ----

bool UIGestureRecognizer::requiresToFail(const UIGestureRecognizer& other) const {
    // An expired entry locks to null, which never equals the address of a live recognizer.
    for (auto& weak : requiredToFail_)
        if (weak.lock().get() == &other) return true;
    return false;
}

// Requirements that have failed, were cancelled or no longer exist do not block, so an empty list
// gives 1.
int UIGestureRecognizer::requirementVerdict() const {
    for (auto& weak : requiredToFail_) {
        auto other = weak.lock();
        if (!other) continue;
        if (isRunning(other->state_) || other->state_ == State::ended) return -1;
        // A possible recognizer that takes part in no sequence counts as failed.
        if (other->state_ == State::possible && TouchRouting::isEngaged(*other)) return 0;
    }
    return 1;
}

void UIGestureRecognizer::transitionTo(State next) {
    auto keep = strongSelf<UIGestureRecognizer>();
    if (isTerminal(state_)) return;
    if (state_ == State::possible) {
        if (next == State::failed) {
            commit(State::failed);
            return;
        }
        // Nothing has begun yet, so there is nothing to change or cancel.
        if (next != State::began && next != State::ended) return;
        // Requirements come before the delegate, so the delegate is not asked while the recognizer
        // still has to wait.
        const int verdict = requirementVerdict();
        if (verdict < 0) {
            commit(State::failed);
            return;
        }
        if (verdict == 0) {
            // With waiting_ set, acceptsTouches turns false and the subclass gets no more touches,
            // though the points are still recorded.
            waiting_ = true;
            waitingFor_ = next;
            return;
        }
        waiting_ = false;
        // An expired or unset delegate counts as consent.
        if (auto d = delegate.lock(); d && !d->gestureRecognizerShouldBegin(*this)) {
            commit(State::failed);
            return;
        }
        commit(next);
        return;
    }
    // Running.
    if (next == State::began) next = State::changed;
    // Going back to possible is left to resetForNewSequence, which also clears the touch flags. A
    // second began has just become changed, so actions see began once per gesture.
    if (next == State::possible) return;
    commit(next);
}

void UIGestureRecognizer::commit(State next) {
    auto keep = strongSelf<UIGestureRecognizer>();
    const bool leftPossible = state_ == State::possible;
    state_ = next;
    waiting_ = false;
    if (next == State::failed) {
        reset();
        state_ = State::failed;
        if (!direct_) TouchRouting::recognizerDidFail(*this);
        return;
    }
    if (leftPossible && !direct_ && (next == State::began || next == State::ended))
        TouchRouting::recognizerDidRecognize(*this);
    // Arbitration may have changed nothing of ours; the actions see the committed state.
    if (state_ == next) runActions();
}

void UIGestureRecognizer::runActions() {
    // Iterates over a copy, as an action may call addTarget and reallocate the vector.
    auto actions = actions_;
    for (auto& action : actions) {
        if (action) action(*this);
    }
}

void UIGestureRecognizer::failByArbitration() {
    if (state_ != State::possible) return;
    commit(State::failed);
}

void UIGestureRecognizer::recheckWaiting() {
    if (!waiting_ || state_ != State::possible) return;
    const State next = waitingFor_;
    // Cleared first, since transitionTo sets it again if another requirement is still undecided.
    waiting_ = false;
    transitionTo(next);
}

// ---- touches ----

bool UIGestureRecognizer::acceptsTouches() const {
    return enabled_ && !waiting_ && (state_ == State::possible || isRunning(state_));
}

void UIGestureRecognizer::deliverBegan(const std::shared_ptr<UIWindow>& window, const CGPoint& point) {
    // Recorded even when the touch is not accepted, so locationIn and numberOfTouches stay correct
    // for a disabled or waiting recognizer.
    window_ = window;
    point_ = point;
    downPoint_ = point;
    touching_ = true;
    if (acceptsTouches()) touchesBegan(point);
}

void UIGestureRecognizer::deliverMoved(const CGPoint& point) {
    if (!touching_) return;
    point_ = point;
    if (acceptsTouches()) touchesMoved(point);
}

void UIGestureRecognizer::deliverEnded(const CGPoint& point) {
    if (!touching_) return;
    point_ = point;
    const bool accepts = acceptsTouches();
    // Cleared before the callback, so actions run from it see numberOfTouches as 0.
    touching_ = false;
    if (accepts) {
        touchesEnded(point);
    } else if (waiting_ && waitingFor_ == State::began) {
        // A continuous gesture cannot begin once its finger is gone; a discrete one that
        // already recognised keeps waiting for its requirement.
        commit(State::failed);
    }
}

// Unlike a lifted finger, a cancelled touch fails a waiting recognizer even if it was waiting to
// end.
void UIGestureRecognizer::deliverCancelled() {
    if (!touching_) return;
    const bool accepts = acceptsTouches();
    touching_ = false;
    if (accepts)
        touchesCancelled();
    else if (waiting_)
        commit(State::failed);
}

void UIGestureRecognizer::resetForNewSequence() {
    touching_ = false;
    waiting_ = false;
    reset();
    // Assigned after reset, so an override still sees the old state and cannot change the final
    // one. No action runs.
    state_ = State::possible;
}

void UIGestureRecognizer::touchesBegan(const CGPoint& point) { (void)point; }

void UIGestureRecognizer::touchesMoved(const CGPoint& point) { (void)point; }

void UIGestureRecognizer::touchesEnded(const CGPoint& point) {
    (void)point;
    if (isRunning(state_))
        transitionTo(State::ended);
    else
        transitionTo(State::failed);
}

void UIGestureRecognizer::touchesCancelled() {
    if (isRunning(state_))
        transitionTo(State::cancelled);
    else
        transitionTo(State::failed);
}

void UIGestureRecognizer::reset() {}

}  // namespace platform
