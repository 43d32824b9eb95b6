/*
 * Treats the view's bounds origin as a scroll offset and moves it by direct sets, by an eased
 * animation, or by a finger drag that may turn into deceleration. All of these end in
 * applyContentOffset(), which updates the bounds, then tells the delegate, then the observers.
 * Animation and deceleration are chains of single run loop callbacks: a frame schedules the next
 * one only after its own callbacks have returned and only if it is still current. Callbacks may
 * change or release the view, so a strong reference is held while calling out and state is checked
 * again afterwards.
 */
#include "Platform/UIKit/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "Platform/Dispatch/MainThread.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UsageErrors.h"
#include "Platform/UIKit/UIPanGestureRecognizer.h"

namespace platform {

namespace {

// Process-wide, so a change also affects scroll views that already exist. resetStandInSwitches()
// repeats these starting values and must be kept in step with them.
bool reportsReplacedEnd = true;
bool movesBackOnShrink = false;

bool finite(const CGPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(const CGSize& s) { return std::isfinite(s.width) && std::isfinite(s.height); }
bool finite(const UIEdgeInsets& i) {
    return std::isfinite(i.top) && std::isfinite(i.left) && std::isfinite(i.bottom) && std::isfinite(i.right);
}

double now() { return Clock::current()->now(); }

}  // namespace

bool UIScrollView::reportsEndOfReplacedAnimation() { return reportsReplacedEnd; }
void UIScrollView::setReportsEndOfReplacedAnimation(bool on) { reportsReplacedEnd = on; }
bool UIScrollView::movesOffsetBackWhenContentShrinks() { return movesBackOnShrink; }
void UIScrollView::setMovesOffsetBackWhenContentShrinks(bool on) { movesBackOnShrink = on; }
void UIScrollView::resetStandInSwitches() {
    reportsReplacedEnd = true;
    movesBackOnShrink = false;
}

std::shared_ptr<UIScrollView> UIScrollView::make(const CGRect& frame) { return platform::make<UIScrollView>(frame); }

UIScrollView::UIScrollView(const CGRect& frame) : UIView(frame) {}

UIScrollView::~UIScrollView() {
    // A zero id means that nothing is pending.
    if (animation_.scheduled) RunLoop::main().cancel(animation_.scheduled);
    if (deceleration_.scheduled) RunLoop::main().cancel(deceleration_.scheduled);
}

void UIScrollView::didCreate() {
    UIView::didCreate();
    // The view owns the recognizer through pan_, so the action captures a weak reference; a strong
    // one would form a cycle and keep the view alive.
    auto weak = weakSelf<UIScrollView>();
    pan_ = UIPanGestureRecognizer::make([weak](UIGestureRecognizer&) {
        if (auto self = weak.lock()) self->handlePan();
    });
    addGestureRecognizer(pan_);
}

// ---- offset ----

void UIScrollView::setContentOffset(const CGPoint& offset) {
    assertMainThread();
    if (!finite(offset)) {
        UsageErrors::record("UIScrollView.setContentOffset: an offset that is not finite");
        return;
    }
    // Stopped first so that no later frame overwrites the new offset. A drag in progress goes on,
    // and its next move computes the offset from the touch-down values, which replaces this one.
    stopAnimation();
    stopDeceleration();
    applyContentOffset(offset);
}

void UIScrollView::setContentOffsetAnimated(const CGPoint& offset, bool animated) {
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    assertMainThread();
    if (!finite(offset)) {
        UsageErrors::record("UIScrollView.setContentOffset(animated:): an offset that is not finite");
        return;
    }
    auto keep = strongSelf<UIScrollView>();
    stopDeceleration();
    if (animation_.active) {
        stopAnimation();
        if (reportsReplacedEnd)
            if (auto d = delegate.lock()) d->scrollViewDidEndScrollingAnimation(*this);
    }
    // Compared after the end callback above, so an offset the delegate set there is taken into
    // account, as it is for the start point below.
    if (offset == contentOffset()) return;
    animation_.active = true;
    animation_.start = contentOffset();
    animation_.target = offset;
    animation_.startTime = now();
    animation_.frame = 0;
    scheduleAnimationFrame();
}

void UIScrollView::applyContentOffset(const CGPoint& offset) {
    auto keep = strongSelf<UIScrollView>();
    const CGPoint old = contentOffset();
    const bool changed = !(old == offset);
    if (changed) {
        const CGRect b = bounds();
        setBounds({offset, b.size});
        contentOffsetDidChange();
    }
    setNeedsLayout();
    if (changed)
        if (auto d = delegate.lock()) d->scrollViewDidScroll(*this);
    if (observers_.empty()) return;
    // Handlers may add or remove observers, so the loop runs over a copy. The lookup by id skips
    // an observer that an earlier handler removed, and one added during the pass waits for the
    // next set. The copy shares ownership of the handlers, so one that removes itself is not
    // destroyed while it runs.
    auto observers = observers_;
    for (auto& observer : observers) {
        const bool live = std::any_of(observers_.begin(), observers_.end(),
                                      [&](const Observer& o) { return o.id == observer.id; });
        if (!live) continue;
        OffsetChange change;
        // Read at this moment, so if the delegate or an earlier handler has moved the offset
        // again, this is the latest value, while the old value is still the one from the start of
        // this call.
        if (observer.options & NSKeyValueObservation::new_) change.newValue = contentOffset();
        if (observer.options & NSKeyValueObservation::old) change.oldValue = old;
        (*observer.handler)(*this, change);
    }
}

std::shared_ptr<NSKeyValueObservation> UIScrollView::observeContentOffset(unsigned options, OffsetObserver handler) {
    const uint64_t id = nextObserverId_++;
    observers_.push_back({id, options, std::make_shared<OffsetObserver>(std::move(handler))});
    auto weak = weakSelf<UIScrollView>();
    // The token may outlive the view, hence the weak reference. Removal goes by id because
    // positions in the vector shift when other observers leave.
    return NSKeyValueObservation::make([weak, id] {
        auto self = weak.lock();
        if (!self) return;
        auto& list = self->observers_;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Observer& o) { return o.id == id; }),
                   list.end());
    });
}

void UIScrollView::setContentSize(const CGSize& size) {
    if (!finite(size)) {
        UsageErrors::record("UIScrollView.setContentSize: a size that is not finite");
        return;
    }
    // Only stored: the offset is not moved, so it can lie beyond the new maximum until something
    // else moves it.
    contentSize_ = size;
}

void UIScrollView::setContentInset(const UIEdgeInsets& inset) {
    if (!finite(inset)) {
        UsageErrors::record("UIScrollView.setContentInset: an inset that is not finite");
        return;
    }
    contentInset_ = inset;
}

void UIScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    if (pan_) pan_->setEnabled(enabled);
}

CGPoint UIScrollView::minimumOffset() const { return {-contentInset_.left, -contentInset_.top}; }

CGPoint UIScrollView::maximumOffset() const {
    const CGSize b = bounds().size;
    // The outer max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. Content 1000 high with a bottom inset of 20 in bounds of 600 gives 420; content
    // 300 high would give -280 and so yields the minimum instead.
    return {std::max(-contentInset_.left, contentSize_.width + contentInset_.right - b.width),
            std::max(-contentInset_.top, contentSize_.height + contentInset_.bottom - b.height)};
}

// ---- animation ----

void UIScrollView::stopAnimation() {
    if (animation_.scheduled) RunLoop::main().cancel(animation_.scheduled);
    animation_ = Animation{};
}

void UIScrollView::scheduleAnimationFrame() {
    auto weak = weakSelf<UIScrollView>();
    const int next = animation_.frame + 1;
    // Frame times are counted from the start time, not from the previous frame, so a late frame
    // does not delay the rest. Frame 18 is due 0.3 s after the start.
    animation_.scheduled = RunLoop::main().scheduleAt(animation_.startTime + next * kFrameInterval, [weak] {
        if (auto self = weak.lock()) self->animationFrame();
    });
}

void UIScrollView::animationFrame() {
    auto keep = strongSelf<UIScrollView>();
    if (!animation_.active) return;
    // This callback has already fired, so its id is dropped before a stop made inside the
    // callbacks could try to cancel it.
    animation_.scheduled = 0;
    const int k = ++animation_.frame;
    const CGPoint start = animation_.start;
    const CGPoint target = animation_.target;
    CGPoint p = target;
    if (k < kAnimationFrames) {
        const double u = static_cast<double>(k) / kAnimationFrames;
        // Eases in and out: from 0 to 100, frame 3 gives about 7.4 and frame 9 gives 50. The last
        // frame skips this formula and uses the target itself, so no rounding error remains.
        const double s = 3 * u * u - 2 * u * u * u;
        p = {start.x + (target.x - start.x) * s, start.y + (target.y - start.y) * s};
    }
    applyContentOffset(p);
    // A set made inside the callbacks may have stopped or replaced this animation.
    if (!animation_.active || animation_.frame != k || !(animation_.target == target) ||
        !(animation_.start == start))
        return;
    if (k >= kAnimationFrames) {
        // Cleared before the callback, so an animation the delegate starts there is not wiped out.
        animation_ = Animation{};
        if (auto d = delegate.lock()) d->scrollViewDidEndScrollingAnimation(*this);
        return;
    }
    scheduleAnimationFrame();
}

// ---- finger ----

void UIScrollView::touchSequenceBegan(const std::shared_ptr<UIView>& hitView, const CGPoint& windowPoint) {
    (void)hitView;
    tracking_ = true;
    stopAnimation();
    stopDeceleration();
    // Recorded at touch-down rather than when the pan begins, so the distance the finger covers
    // before that point also counts.
    offsetAtDown_ = contentOffset();
    windowPointAtDown_ = windowPoint;
}

void UIScrollView::touchSequenceMoved(const CGPoint& windowPoint) { (void)windowPoint; }

void UIScrollView::touchSequenceEnded(bool cancelled, bool recognizerTookOver) {
    (void)cancelled;
    (void)recognizerTookOver;
    tracking_ = false;
}

CGPoint UIScrollView::dragOffset() const {
    const CGPoint current = pan_->locationIn(static_cast<const UIView*>(nullptr));
    // Both window points are converted with the view's current bounds, so the scroll offset
    // cancels out in the difference. Content follows the finger, so the offset moves the other
    // way: from 200, a finger going from 500 up to 450 gives 250. Working from the touch-down
    // values also avoids adding up errors over many moves.
    const CGPoint a = convertFrom(windowPointAtDown_, static_cast<const UIView*>(nullptr));
    const CGPoint b = convertFrom(current, static_cast<const UIView*>(nullptr));
    CGPoint p{offsetAtDown_.x - (b.x - a.x), offsetAtDown_.y - (b.y - a.y)};
    if (lockedAxis_ == 1) p.y = offsetAtDown_.y;
    if (lockedAxis_ == 2) p.x = offsetAtDown_.x;
    const CGPoint lo = minimumOffset(), hi = maximumOffset();
    p.x = std::clamp(p.x, lo.x, hi.x);
    p.y = std::clamp(p.y, lo.y, hi.y);
    return p;
}

void UIScrollView::handlePan() {
    auto keep = strongSelf<UIScrollView>();
    using State = UIGestureRecognizer::State;
    switch (pan_->state()) {
        case State::began: {
            dragging_ = true;
            // The lock outlasts the lift because endDrag() reads it, so a new drag has to clear
            // it.
            lockedAxis_ = 0;
            if (isDirectionalLockEnabled) {
                const CGPoint current = pan_->locationIn(static_cast<const UIView*>(nullptr));
                const CGPoint a = convertFrom(windowPointAtDown_, static_cast<const UIView*>(nullptr));
                const CGPoint b = convertFrom(current, static_cast<const UIView*>(nullptr));
                lockedAxis_ = std::fabs(b.x - a.x) >= std::fabs(b.y - a.y) ? 1 : 2;
            }
            if (auto d = delegate.lock()) d->scrollViewWillBeginDragging(*this);
            // The flag is read again because the delegate callback may have led to endDrag().
            if (dragging_) applyContentOffset(dragOffset());
            break;
        }
        case State::changed:
            if (dragging_) applyContentOffset(dragOffset());
            break;
        case State::ended:
            endDrag(false);
            break;
        case State::cancelled:
            endDrag(true);
            break;
        default:
            break;
    }
}

void UIScrollView::endDrag(bool cancelled) {
    if (!dragging_) return;
    dragging_ = false;
    if (cancelled) {
        if (auto d = delegate.lock()) d->scrollViewDidEndDraggingWillDecelerate(*this, false);
        return;
    }
    const CGPoint pv = pan_->velocityIn(static_cast<const UIView*>(this));
    // The offset runs against the finger: a flick upwards at -300 scrolls at +300.
    CGPoint v{-pv.x, -pv.y};
    if (lockedAxis_ == 1) v.y = 0;
    if (lockedAxis_ == 2) v.x = 0;
    const CGPoint off = contentOffset(), lo = minimumOffset(), hi = maximumOffset();
    // Judges one axis by itself. An axis that is too slow, has no room, or already sits at the end
    // it is heading for gets no speed; at offset 0 with minimum 0, a speed of -500 is dropped.
    auto qualifies = [](CGFloat speed, CGFloat at, CGFloat min, CGFloat max) {
        if (std::fabs(speed) < kMinimumDecelerationSpeed) return false;
        if (!(max > min)) return false;
        if (speed < 0 && at <= min) return false;
        if (speed > 0 && at >= max) return false;
        return true;
    };
    if (!qualifies(v.x, off.x, lo.x, hi.x)) v.x = 0;
    if (!qualifies(v.y, off.y, lo.y, hi.y)) v.y = 0;
    const bool decelerate = v.x != 0 || v.y != 0;
    if (decelerate) {
        // Set up before the delegate is told, so isDecelerating() is already true in the callback
        // and a non-animated set made there stops the deceleration.
        decelerating_ = true;
        deceleration_.active = true;
        deceleration_.velocity = v;
        deceleration_.startTime = now();
        deceleration_.frame = 0;
        scheduleDecelerationFrame();
    }
    if (auto d = delegate.lock()) d->scrollViewDidEndDraggingWillDecelerate(*this, decelerate);
}

// ---- deceleration ----

void UIScrollView::stopDeceleration() {
    if (deceleration_.scheduled) RunLoop::main().cancel(deceleration_.scheduled);
    deceleration_ = Deceleration{};
    decelerating_ = false;
}

void UIScrollView::scheduleDecelerationFrame() {
    auto weak = weakSelf<UIScrollView>();
    const int next = deceleration_.frame + 1;
    deceleration_.scheduled = RunLoop::main().scheduleAt(deceleration_.startTime + next * kFrameInterval, [weak] {
        if (auto self = weak.lock()) self->decelerationFrame();
    });
}

void UIScrollView::decelerationFrame() {
    auto keep = strongSelf<UIScrollView>();
    if (!deceleration_.active) return;
    deceleration_.scheduled = 0;
    const int k = ++deceleration_.frame;
    // The rate applies per millisecond and a frame lasts 1000/60 of them. At 0.998 the factor is
    // about 0.967, so 600 points per second drops to about 580 and the offset moves by about 9.7.
    const double factor = std::pow(decelerationRate.rawValue, 1000.0 / 60.0);
    CGPoint v{deceleration_.velocity.x * factor, deceleration_.velocity.y * factor};
    CGPoint p = contentOffset();
    p.x += v.x * kFrameInterval;
    p.y += v.y * kFrameInterval;
    const CGPoint lo = minimumOffset(), hi = maximumOffset();
    // An axis that reaches its bound stops there while the other goes on. An axis without speed is
    // not clamped, so an offset that code placed past the end stays.
    if (v.x != 0 && (p.x <= lo.x || p.x >= hi.x)) {
        p.x = std::clamp(p.x, lo.x, hi.x);
        v.x = 0;
    }
    if (v.y != 0 && (p.y <= lo.y || p.y >= hi.y)) {
        p.y = std::clamp(p.y, lo.y, hi.y);
        v.y = 0;
    }
    // Stored before the callbacks run; storing it afterwards would put speed back into a
    // deceleration they had stopped.
    deceleration_.velocity = v;
    applyContentOffset(p);
    if (!deceleration_.active || deceleration_.frame != k) return;
    // This tests the combined speed, so 8 on both axes, about 11.3 together, still goes on.
    if (std::hypot(v.x, v.y) < kMinimumDecelerationSpeed) {
        stopDeceleration();
        if (auto d = delegate.lock()) d->scrollViewDidEndDecelerating(*this);
        return;
    }
    scheduleDecelerationFrame();
}

}  // namespace platform
