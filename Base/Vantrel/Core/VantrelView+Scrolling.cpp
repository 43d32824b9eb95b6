// The time axis of the editor view, its one scroll primitive, and the seeks that scrolling
// sends to the host.
#include <cmath>
#include <limits>

#include "Core/CustomView/VantrelBaseContainerViewInterface.h"
#include "Core/VantrelView.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace vantrel {

namespace {

// Times worked out from points are kept in billionths of a second, so rounding to the timescale is
// negligible beside the width of a point.
constexpr platform::CMTimeScale kPositionTimescale = 1000000000;
// A pending exact target is reported in place of the playhead within this many ms.
constexpr double kSeekSnapMilliseconds = 50;

// Guards the scroll entry points, since a NaN or infinite offset would pass through the
// comparisons and arithmetic below into the view.
bool isFinitePoint(const platform::CGPoint& point) { return std::isfinite(point.x) && std::isfinite(point.y); }

}  // namespace

// ---- time axis ----

VantrelView::CMTime VantrelView::timeAtPosition(CGFloat x) const {
    // Written as a negation so that a NaN width is caught as well as zero and negative ones.
    if (!(trackWidth > 0)) return CMTime::zero();
    // Within a point of the track's end the exact duration is returned, free of rounding. On a
    // 1000-point track of 10 s, 400 gives 4 s and 999.5 gives 10 s. Positions outside the track
    // are not limited here: -50 gives -0.5 s, and notifyIfNeededMillisecond does the clamping.
    if (std::abs(trackWidth - x) <= 1) return videoDuration;
    return platform::CMTimeMakeWithSeconds(x / trackWidth * videoDuration.seconds(), kPositionTimescale);
}

// The inverse of timeAtPosition without its snap at the end: 4 s of 10 s on a 1000-point track
// gives 400. With no duration the answer is 0, which avoids a division by zero.
VantrelView::CGFloat VantrelView::positionOfTime(const CMTime& time) const {
    if (!(videoDuration > CMTime::zero())) return 0;
    return time.seconds() / videoDuration.seconds() * trackWidth;
}

VantrelView::CGFloat VantrelView::contentWidth() const {
    return collectionView_ ? collectionView_->contentSize().width : 0;
}

VantrelView::CGPoint VantrelView::contentOffset() const {
    return collectionView_ ? collectionView_->contentOffset() : CGPoint{};
}

// Reads the time under the playhead, one left inset in from the view's edge: with an inset of 200,
// the offset -200 is time zero. Until the view has content the answer is zero, whatever trackWidth
// says.
VantrelView::CMTime VantrelView::currentVideoTime() const {
    if (!collectionView_) return CMTime::zero();
    const auto size = collectionView_->contentSize();
    if (size.width == 0 || size.height == 0) return CMTime::zero();
    return timeAtPosition(collectionView_->contentOffset().x + collectionView_->contentInset().left);
}

VantrelView::CGFloat VantrelView::currentProgress() const {
    if (!collectionView_) return 0;
    const auto size = collectionView_->contentSize();
    if (size.width == 0 || size.height == 0 || !(trackWidth > 0)) return 0;
    CGFloat progress =
        (collectionView_->contentOffset().x + collectionView_->contentInset().left) / trackWidth;
    // Bouncing past either end takes the playhead off the track, so the share is held between 0
    // and 1. The negated test below also turns NaN into 0.
    if (progress > 1) progress = 1;
    if (!(progress > 0)) progress = 0;
    return progress;
}

// ---- the primitive ----

void VantrelView::setCollectionViewContentOffset(const CGPoint& contentOffset, bool animated, bool ignoreSeek,
                                                 bool ignoreSynLinkage) {
    // A request that is not finite is dropped before any flag or end point changes, so a running
    // scroll keeps its state.
    if (!isFinitePoint(contentOffset)) return;
    const auto& view = collectionView();
    // The largest offset that keeps the right edge of the view within the track plus one left
    // inset. With a track of 1000, an inset of 200 and a view 400 wide it is 800, which puts the
    // playhead exactly on the track's end.
    const CGFloat limitX = trackWidth + view->contentInset().left - view->frame().size.width;
    // What the collection view is actually handed: the x limit, and while an animation runs,
    // the y of the request it started with.
    const bool replacing = isScrolling_;
    CGPoint target{std::min(contentOffset.x, limitX), replacing ? scrollingEndPoint.y : contentOffset.y};
    if (!isFinitePoint(target)) return;
    // Lets scrollViewDidEndScrollingAnimation tell the end of the replaced animation from the end
    // of this one.
    ignoreEndScrollingAnimationCallback = replacing;

    const CGPoint current = view->contentOffset();
    // A move of less than a point in both directions is made at once, so its end is handled in
    // this call and does not depend on an animation callback.
    if (std::abs(current.x - target.x) < 1 && std::abs(current.y - target.y) < 1) animated = false;

    // When the host already plays the exact pending time, seeks for the whole scroll are silenced,
    // even if the caller asked for them.
    bool playerAtTarget = false;
    if (auto source = dataSource.lock(); source && seekPositionForScrollEnd) {
        const auto playback = source->currentPlaybackTime();
        playerAtTarget = playback && *playback == *seekPositionForScrollEnd;
    }
    // Both flags hold until the scroll ends: they are cleared below for a jump, and by the end
    // callback for an animation.
    ignoreSeekCallback = playerAtTarget ? true : ignoreSeek;
    ignoreSynLinkageScrollView = ignoreSynLinkage;

    if (animated) {
        isScrolling_ = true;
        scrollingEndPoint = contentOffset;
        // Recorded before the call: a replaced animation reports its end inside it.
        animatedScrollTargetPoint = target;
        // An animation that replaces another continues the same movement for the host, which
        // therefore gets one start and not a second.
        if (!ignoreEndScrollingAnimationCallback) {
            notifyIfNeededMillisecond(currentVideoTime(), VantrelViewDraggingState::start);
        }
        view->setContentOffsetAnimated(target, true);
        return;
    }
    // Setting the offset calls scrollViewDidScroll before it returns, and the end seek follows.
    // Both must still see the ignore flags, so these are cleared only afterwards.
    view->setContentOffset(target);
    notifyEndUpdateProgressIfNeeded();
    ignoreSeekCallback = false;
    ignoreSynLinkageScrollView = false;
    isScrolling_ = false;
}

void VantrelView::updateWithContentOffsetPoint(CGPoint point, bool animated, bool ignoreSeek,
                                               bool ignoreSynLinkage) {
    if (!isFinitePoint(point)) return;
    forceStopScrollingIfNeeded();
    // An offset exactly at the track's end is drawn back a point, from 800 to 799 with a track of
    // 1000 and an inset of 200. timeAtPosition still reads that as the full duration.
    if (point.x == trackWidth - collectionView()->contentInset().left) point.x -= 1;
    setCollectionViewContentOffset(point, animated, ignoreSeek, ignoreSynLinkage);
}

void VantrelView::updateWithProgress(CGFloat progress, bool animated, bool ignoreSeek, bool ignoreSynLinkage) {
    if (!std::isfinite(progress)) return;
    const auto& view = collectionView();
    // A progress of 0.25 on a 1000-point track with an inset of 200 gives the offset 50. Progress
    // above 1 is not refused here; the primitive limits the resulting x.
    updateWithContentOffsetPoint({trackWidth * progress - view->contentInset().left, view->contentOffset().y},
                                 animated, ignoreSeek, ignoreSynLinkage);
}

void VantrelView::updateWithContentOffset(const CGPoint& offset, bool animated, bool ignoreSeek,
                                          bool ignoreSynLinkage) {
    updateWithContentOffsetPoint(offset, animated, ignoreSeek, ignoreSynLinkage);
}

void VantrelView::updateWithContentOffsetX(CGFloat x, bool animated, bool ignoreSeek, bool ignoreSynLinkage) {
    if (!std::isfinite(x)) return;
    updateWithContentOffsetPoint({x, collectionView()->contentOffset().y}, animated, ignoreSeek, ignoreSynLinkage);
}

// ---- seeks ----

void VantrelView::notifyIfNeededMillisecond(CMTime time, VantrelViewDraggingState state) {
    // Every seek to the host passes this gate, so start, change and end are silenced together
    // while ignoreSeekCallback is set.
    if (!ready || ignoreSeekCallback) return;
    auto host = delegate.lock();
    if (!host) return;
    // Within the video, also when it is shorter than the last frame's 1/600 s.
    CMTime latest = videoDuration - platform::CMTimeMake(1, 600);
    // For a video of 10 s the latest time sent is about 9.998 s, so even an exact target at the
    // very end arrives as that.
    if (latest < CMTime::zero()) latest = CMTime::zero();
    if (!(time > CMTime::zero())) time = CMTime::zero();
    if (time > latest) time = latest;
    host->vantrelViewSeekTo(*this, VantrelSeekParam::millisecond(time), state);
}

void VantrelView::notifyEndUpdateProgressIfNeeded() {
    // An exact target wins over the time under the playhead and serves one scroll only. It is
    // dropped even when the flag silenced its seek.
    if (seekPositionForScrollEnd) {
        const CMTime target = *seekPositionForScrollEnd;
        notifyIfNeededMillisecond(target, VantrelViewDraggingState::end);
        seekPositionForScrollEnd.reset();
    } else {
        notifyIfNeededMillisecond(currentVideoTime(), VantrelViewDraggingState::end);
    }
    // The completion of this scroll, and no other: a scroll started before the block runs
    // stores its own.
    auto completion = std::exchange(scrollCompletion, nullptr);
    // The completion runs later on the main queue, after the caller has cleared its scroll flags.
    // The block holds the view weakly: it does not prolong the view's life, and the completion is
    // dropped if the view has gone by then.
    auto weak = std::weak_ptr<VantrelView>(strongSelfIfAlive());
    platform::DispatchQueue::main().async([weak, completion = std::move(completion)] {
        if (weak.expired()) return;
        if (completion) completion();
    });
}

// ---- scroll delegate ----

void VantrelView::scrollViewDidScroll(platform::UIScrollView& scrollView) {
    (void)scrollView;
    const auto& view = collectionView();
    const CGPoint offset = view->contentOffset();
    // Visible cells follow each offset change, also when the ignore flags are set or the view is
    // in no window; only what follows depends on those.
    for (const auto& visible : view->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<VantrelViewEffectCell>(visible);
        if (!cell || !cell->containerView) continue;
        if (auto* container = dynamic_cast<VantrelBaseContainerViewInterface*>(cell->containerView.get())) {
            container->updateContentOffset(offset);
        }
    }
    if (!window()) return;

    if (!ignoreSynLinkageScrollView) {
        // Moving the linked view triggers its offset observer, which would set this view's offset
        // in turn. The flag breaks that loop and stays up during the host's callback too.
        ignoreLinkageScrollViewOffsetChange = true;
        if (auto linked = linkageScrollView) linked->setContentOffset({offset.x, linked->contentOffset().y});
        if (auto host = delegate.lock()) host->vantrelViewChangeContentOffset(*this, offset);
        ignoreLinkageScrollViewOffsetChange = false;
    }
    // Vertical movement alone sends no seek, as time runs along x. The threshold is the smallest
    // normal double, so in practice any change of x counts.
    if (!ignoreSeekCallback &&
        std::abs(offset.x - lastContentOffset.x) > std::numeric_limits<double>::min()) {
        CMTime time = currentVideoTime();
        // With a target of 4.000 s, a playhead at 3.960 s is reported as 4.000 s, while one at
        // 3.940 s is reported as it is.
        if (seekPositionForScrollEnd &&
            std::abs((time - *seekPositionForScrollEnd).seconds()) * 1000 <= kSeekSnapMilliseconds) {
            time = *seekPositionForScrollEnd;
        }
        notifyIfNeededMillisecond(time, VantrelViewDraggingState::change);
    }
    // Read afresh, since the host's callbacks above may have scrolled the view.
    lastContentOffset = view->contentOffset();
}

void VantrelView::scrollViewWillBeginDragging(platform::UIScrollView& scrollView) {
    (void)scrollView;
    // A finger takes over from any animation of the view's own.
    isScrolling_ = false;
    ignoreEndScrollingAnimationCallback = false;
    // The interrupted scroll may have been a silent one, but a drag by finger must reach the host.
    // Clearing comes before the start notice, which would otherwise be dropped.
    ignoreSeekCallback = false;
    ignoreSynLinkageScrollView = false;
    notifyIfNeededMillisecond(currentVideoTime(), VantrelViewDraggingState::start);
}

void VantrelView::scrollViewDidEndDraggingWillDecelerate(platform::UIScrollView& scrollView, bool willDecelerate) {
    (void)scrollView;
    // A view that coasts on has not ended its scroll; scrollViewDidEndDecelerating then sends the
    // end, so it is not sent twice.
    if (willDecelerate) return;
    notifyEndUpdateProgressIfNeeded();
    if (auto host = delegate.lock()) host->vantrelViewDidEndScroll();
}

void VantrelView::scrollViewDidEndDecelerating(platform::UIScrollView& scrollView) {
    (void)scrollView;
    notifyEndUpdateProgressIfNeeded();
    if (auto host = delegate.lock()) host->vantrelViewDidEndScroll();
}

void VantrelView::scrollViewDidEndScrollingAnimation(platform::UIScrollView& scrollView) {
    (void)scrollView;
    // No animation is on record once a finger has taken over or a jump has settled the state, so a
    // late end report is ignored.
    if (!isScrolling_) return;
    const auto& view = collectionView();
    if (ignoreEndScrollingAnimationCallback && view->contentOffset() != animatedScrollTargetPoint) {
        // The end of an animation that a newer one replaced on its way: the newer one runs on.
        ignoreEndScrollingAnimationCallback = false;
        return;
    }
    // Sent while the flags still hold, so a scroll started with ignoreSeek also ends without a
    // seek.
    notifyEndUpdateProgressIfNeeded();
    // Settled before the host hears of it, so a scroll it starts from the callback runs as
    // a new one and keeps its own state.
    ignoreSeekCallback = false;
    ignoreSynLinkageScrollView = false;
    ignoreEndScrollingAnimationCallback = false;
    isScrolling_ = false;
    if (auto host = delegate.lock()) host->vantrelViewDidEndScroll();
}

// ---- linked scroll view ----

void VantrelView::updateLinkageScrollView(const std::shared_ptr<platform::UIScrollView>& scrollView) {
    linkageScrollView = scrollView;
    if (!scrollView) {
        if (linkageScrollObserver) linkageScrollObserver->invalidate();
        linkageScrollObserver.reset();
        return;
    }
    // This view owns the observer, so a strong capture would form a cycle and keep the view alive.
    auto weak = std::weak_ptr<VantrelView>(strongSelfIfAlive());
    linkageScrollObserver = scrollView->observeContentOffset(
        platform::NSKeyValueObservation::new_,
        [weak](platform::UIScrollView& linked, const platform::UIScrollView::OffsetChange& change) {
            (void)linked;
            auto self = weak.lock();
            if (!self || !change.newValue || self->ignoreLinkageScrollViewOffsetChange) return;
            // Only x is taken over, without animation. Both ignore flags are set, so the move
            // neither seeks the host nor is sent back to the linked view.
            self->setCollectionViewContentOffset({change.newValue->x, self->collectionView()->contentOffset().y},
                                                 false, true, true);
        });
}

}  // namespace vantrel
