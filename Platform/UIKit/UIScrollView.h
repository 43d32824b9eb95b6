#pragma once
// A view whose bounds origin is the content offset, moved by code (at once or animated) and
// by a finger through its pan recognizer, with deceleration after a flick.
//
// Rules callers rely on (all on the run loop's clock; frames every 1/60 s):
// - A non-animated set stores the value (never clamped) and, only when it changed, calls
//   scrollViewDidScroll before returning; it stops deceleration or an animation without any
//   end callback, leaves a finger drag going, and marks the view for layout.
// - Offset observers run inside every set, after scrollViewDidScroll, changed or not, from
//   code, animation frames, drags and deceleration.
// - An animated set to p (not clamped) stops deceleration silently. A running animation is
//   replaced: its scrollViewDidEndScrollingAnimation comes inside this call, at the offset its
//   last frame left (unless reportsEndOfReplacedAnimation is switched off). When p is the
//   current offset nothing more happens. Otherwise frame k = 1...18 runs at call time + k/60 s
//   and sets start + (p - start)(3u^2 - 2u^3), u = k/18; the last sets p exactly and is
//   followed, in the same tick, by scrollViewDidEndScrollingAnimation. A non-animated set or a
//   touch-down stops it without an end.
// - A finger: touch-down sets isTracking and silently stops an animation or deceleration; the
//   move that begins the pan sets isDragging and sends scrollViewWillBeginDragging; from then
//   on offset = offset at touch-down - finger movement since touch-down (with directional
//   lock only the axis that had moved more when the pan began, horizontal on a tie), each axis
//   clamped to [-inset.min, max(-inset.min, content + inset.max - bounds)] (no rubber band).
//   The lift sends scrollViewDidEndDraggingWillDecelerate; the pan's velocity, negated,
//   decelerates each axis whose speed is at least 10 pt/s and that can still move that way:
//   per frame v *= rate^(1000/60), offset += v/60, clamped (an axis stops at its bound); below
//   10 pt/s the last scrollViewDidScroll is followed by scrollViewDidEndDecelerating. A
//   cancelled touch ends the drag with willDecelerate false.
// Non-finite offsets, sizes and insets are refused as usage errors. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/CoreGraphics/UIEdgeInsets.h"
#include "Platform/Foundation/NSKeyValueObservation.h"
#include "Platform/UIKit/UIScrollViewDelegate.h"
#include "Platform/UIKit/UIView.h"

namespace platform {

class TouchRouting;
class UIPanGestureRecognizer;

class UIScrollView : public UIView {
public:
    enum class ContentInsetAdjustmentBehavior { automatic, scrollableAxes, never, always };
    struct DecelerationRate {
        CGFloat rawValue = 0.998;
        static DecelerationRate normal() { return {0.998}; }
        static DecelerationRate fast() { return {0.99}; }
        bool operator==(const DecelerationRate&) const = default;
    };
    using OffsetChange = NSKeyValueObservation::Change<CGPoint>;
    using OffsetObserver = std::function<void(UIScrollView&, const OffsetChange&)>;

    static constexpr int kAnimationFrames = 18;
    static constexpr double kFrameInterval = 1.0 / 60.0;
    // Below this speed (points per second) a flick does not decelerate, and deceleration ends.
    static constexpr CGFloat kMinimumDecelerationSpeed = 10;

    static std::shared_ptr<UIScrollView> make(const CGRect& frame = CGRectZero);
    explicit UIScrollView(const CGRect& frame = CGRectZero);
    ~UIScrollView() override;
    void didCreate() override;

    CGPoint contentOffset() const { return bounds().origin; }
    // A non-animated set.
    void setContentOffset(const CGPoint& offset);
    void setContentOffsetAnimated(const CGPoint& offset, bool animated);
    CGSize contentSize() const { return contentSize_; }
    void setContentSize(const CGSize& size);
    UIEdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const UIEdgeInsets& inset);
    // No safe areas here: the same as contentInset.
    UIEdgeInsets adjustedContentInset() const { return contentInset_; }

    ContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior = ContentInsetAdjustmentBehavior::automatic;
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    // Stored only: a finger never pulls the content past its ends.
    bool bounces = true;
    bool isDirectionalLockEnabled = false;
    bool showsHorizontalScrollIndicator = true;
    bool showsVerticalScrollIndicator = true;
    DecelerationRate decelerationRate;

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    const std::shared_ptr<UIPanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

    std::weak_ptr<UIScrollViewDelegate> delegate;

    // Observes contentOffset until the token is invalidated or destroyed.
    std::shared_ptr<NSKeyValueObservation> observeContentOffset(unsigned options, OffsetObserver handler);

    // Stand-in switches, process-wide.
    // On (default): a replaced animation reports its end inside the replacing call.
    static bool reportsEndOfReplacedAnimation();
    static void setReportsEndOfReplacedAnimation(bool on);
    // Off (default): when on, a collection view whose layout pass shrinks contentSize while
    // nothing touches or moves it moves an offset past the maximum back by one non-animated set.
    static bool movesOffsetBackWhenContentShrinks();
    static void setMovesOffsetBackWhenContentShrinks(bool on);
    static void resetStandInSwitches();

    std::string className() const override { return "UIScrollView"; }

protected:
    // The smallest and largest offset a finger may reach.
    CGPoint minimumOffset() const;
    CGPoint maximumOffset() const;
    bool isAnimatingScroll() const { return animation_.active; }
    // Moves the offset without stopping anything: didScroll when changed, then observers.
    void applyContentOffset(const CGPoint& offset);
    // After the bounds origin moved (before scrollViewDidScroll).
    virtual void contentOffsetDidChange() {}

    // Touch sequences that reach this view (called by TouchRouting).
    virtual void touchSequenceBegan(const std::shared_ptr<UIView>& hitView, const CGPoint& windowPoint);
    virtual void touchSequenceMoved(const CGPoint& windowPoint);
    virtual void touchSequenceEnded(bool cancelled, bool recognizerTookOver);

private:
    friend class TouchRouting;

    struct Observer {
        uint64_t id;
        unsigned options;
        std::shared_ptr<OffsetObserver> handler;
    };
    struct Animation {
        bool active = false;
        CGPoint start;
        CGPoint target;
        double startTime = 0;
        int frame = 0;
        uint64_t scheduled = 0;
    };
    struct Deceleration {
        bool active = false;
        CGPoint velocity;
        double startTime = 0;
        int frame = 0;
        uint64_t scheduled = 0;
    };

    void stopAnimation();
    void stopDeceleration();
    void scheduleAnimationFrame();
    void animationFrame();
    void scheduleDecelerationFrame();
    void decelerationFrame();
    void handlePan();
    CGPoint dragOffset() const;
    void endDrag(bool cancelled);

    CGSize contentSize_;
    UIEdgeInsets contentInset_;
    bool scrollEnabled_ = true;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    std::shared_ptr<UIPanGestureRecognizer> pan_;
    std::vector<Observer> observers_;
    uint64_t nextObserverId_ = 1;
    Animation animation_;
    Deceleration deceleration_;
    CGPoint offsetAtDown_;
    CGPoint windowPointAtDown_;
    // Directional lock: which axis the running drag moves (0 both, 1 horizontal, 2 vertical).
    int lockedAxis_ = 0;
};

}  // namespace platform
