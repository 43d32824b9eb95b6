// Trimming the selected item by dragging one of its two handles: the start with its overlay
// and limits, the steps with snapping and the media-source boundary, and the edge
// auto-scroll. The end is in VantrelView+TrimEnd.cpp.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/Cell/VantrelContainerViewForType.h"
#include "Core/Constants/VantrelConstants.h"
#include "Core/CustomView/VantrelBaseContainerViewInterface.h"
#include "Core/Model/EffectModel/VantrelMediaModel.h"
#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "Core/Model/EffectModel/VantrelViewCheckModel.h"
#include "Core/VantrelView.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UIKit/UIImpactFeedbackGenerator.h"
#include "Platform/UIKit/UIScreen.h"

namespace vantrel {

namespace {

using platform::CGFloat;
using platform::CGRect;
using State = platform::UIGestureRecognizer::State;

// Points from either side of the visible view. A zone can begin narrower than this, depending on
// where the finger lands, but does not grow past it.
constexpr CGFloat kAutoScrollEdgeWidth = 48;
// Points per second. Below this a step counts as slow, and only slow steps can snap or be held in
// place after a snap.
constexpr CGFloat kHoldVelocity = 100;
constexpr double kHoldSeconds = 0.5;
// Each tick moves a whole number of points, at least 1, so scrolling runs at no less than about 60
// points per second.
constexpr double kAutoScrollInterval = 1.0 / 60;
// Within this distance an edge takes a snap's or a limit's exact time.
constexpr CGFloat kExactTimeDistance = 0.1;
// Widths and edges closer than this count as equal, so rounding in the time-to-position
// conversions cannot hide that an edge is at its minimum or at a boundary.
constexpr CGFloat kSameWidth = 0.001;

// A position computed from host times, or 0 when they give none.
CGFloat finiteOrZero(CGFloat value) { return std::isfinite(value) ? value : 0; }

// The room the timeline's content leaves to the right of the track end.
CGFloat screenThird() { return platform::UIScreen::main()->bounds().size.width / 3; }

// Wall-clock seconds. A stored adsorbTimeInterval of 0 therefore lies decades back and means that
// no hold is running.
double nowSince1970() { return platform::Date::now().secondsSince1970; }

}  // namespace

// ---- the pan ----

bool VantrelView::gestureRecognizerShouldBegin(platform::UIGestureRecognizer& gestureRecognizer) {
    (void)gestureRecognizer;
    if (adjustingPanGesture_) return false;
    if (!enbalePanGesture) return false;
    // The limit positions of a trim are computed once, at its start, for the scale of that moment.
    // A pinch changes the scale, so the two must not overlap.
    return !isUpdatingPerThumbDuration;
}

void VantrelView::panGesture(platform::UIPanGestureRecognizer& gesture) {
    // A pan that is not the running trim's (a finger whose trim the host ended while
    // another trim has begun since) steers nothing.
    const bool foreign = adjustingPanGesture_ && adjustingPanGesture_.get() != &gesture;
    switch (gesture.state()) {
        case State::changed:
            if (!foreign) handleAdjustingWithPanGestureRecognizer(gesture);
            break;
        case State::began:
            adjustingPanGesture_ = gesture.strongSelf<platform::UIPanGestureRecognizer>();
            beginTimelineDurationAdjusting(gesture);
            didReachBoundaryCallback = false;
            break;
        default:
            if (foreign) break;
            // Cleared before the end step runs, so that a call from there into
            // forceStopScrollingIfNeeded finds no running pan to cancel a second time. The default
            // branch takes cancelled and failed pans as well as ended ones.
            adjustingPanGesture_.reset();
            endTimelineDurationAdjusting(gesture);
            didReachBoundaryCallback = false;
            break;
    }
}

bool VantrelView::isLeftHandlerGesture(const platform::UIGestureRecognizer& gesture) const {
    // Compared with the field and not through leftHandlerImageView(), which would create the
    // handle. A gesture without a view counts as not left.
    auto handle = gesture.view();
    return handle && handle == leftHandlerImageView_;
}

VantrelView::CGFloat VantrelView::screenLocationOf(const platform::UIGestureRecognizer& gesture) {
    const auto& view = collectionView();
    // A location in a scroll view is in content coordinates, so it changes when the content
    // scrolls under a resting finger. Taking off the offset gives the distance from the visible
    // left side: location 900 at offset 700 is 200.
    return gesture.locationIn(view).x - view->contentOffset().x;
}

// ---- the start ----

void VantrelView::beginTimelineDurationAdjusting(platform::UIGestureRecognizer& gesture) {
    // The overlay copies the frame of a displayed cell. Without a selection or such a cell no
    // overlay is made, and the steps need one in adjustingItemView to do anything.
    if (!gesture.view() || !selectedIndexPath) return;
    auto cell = displayedEffectCellAt(*selectedIndexPath);
    if (!cell || !selectedModel_) return;
    // A pointer of its own keeps the item alive if the host replaces selectedModel_ from inside a
    // callback, as replaceModelInPlace does.
    const Model model = selectedModel_;
    const bool isLeft = isLeftHandlerGesture(gesture);
    const auto& view = collectionView();

    const CGFloat s = screenLocationOf(gesture);
    const CGFloat width = view->frame().size.width;
    // A finger that lands near a side must not scroll at once, so the zone ends where the finger
    // is. Landing at s = 20 gives a zone of 20, and the later test s < 20 fails until the finger
    // moves further out.
    leftAutoScrollHorizontalEdgeWidth = std::clamp(s, CGFloat(0), kAutoScrollEdgeWidth);
    rightAutoScrollHorizontalEdgeWidth = std::clamp(width - s, CGFloat(0), kAutoScrollEdgeWidth);

    auto overlay = containerViewForType(model->effectType, perThumbWidth_, perThumbDuration_);
    overlay->dataSource = std::static_pointer_cast<VantrelBaseContainerViewDataSource>(strongSelfIfAlive());
    overlay->isShowHighlightView = true;
    overlay->updateHighlightState(true);
    // Placed under the left handle, which the overlay would otherwise cover. Asking for the handle
    // here also creates it if it does not exist yet.
    view->insertSubviewBelowSubview(overlay, leftHandlerImageView());
    overlay->setFrame(cell->frame());
    overlay->configModel(model);
    adjustingItemView = overlay;
    // While this path is set, collectionViewCellForItemAt keeps the item's cell hidden even if it
    // is dequeued again during scrolling, so the overlay is the one picture of the item.
    adjustingIndexPath = selectedIndexPath;
    cell->setHidden(true);

    // A snap left from an earlier trim neither absorbs this one's first moves nor holds it.
    adsorbOffsetX = 0;
    adsorbTimeInterval = 0;
    const CGRect frame = overlay->frame();
    // The snap point the edge may already rest on is remembered, so the first slow step does not
    // snap to it again with a tap and a hold.
    currentAdsorbPoint = nearestAdsorbPoint(isLeft ? frame.minX() : frame.maxX());

    const CGFloat third = screenThird();
    // Defaults for an item without limits of its own: from the start of the track to a third of a
    // screen past its end.
    adjustableMinLeftEdgeX = 0;
    adjustableMaxRightEdgeX = trackWidth + third;
    auto request = VantrelViewCheckModel::make();
    request->checkModel = model;
    request->effectSectionList = effectSectionList;
    request->videoClipList = videoClipList;
    request->checkIndexPath = *selectedIndexPath;
    const CMTime rightOutsideDuration = timeAtPosition(third);

    adjustableMaxLeftEdgeX = trackWidth + third;
    // Each limit is kept twice, as a position that bounds the overlay's frame and as the exact
    // time that updateAdjustingModel writes when the edge rests on it.
    if (auto limits = model->timeEdgeLimitOfClass(request, rightOutsideDuration)) {
        draggingLeftLimitTime = limits->leftLimitTime;
        adjustableMinLeftEdgeX = finiteOrZero(positionOfTime(limits->leftLimitTime));
        draggingRightLimitTime = limits->rightLimitTime;
        adjustableMaxRightEdgeX = finiteOrZero(positionOfTime(limits->rightLimitTime));
    } else {
        // No limits of the item's own: nothing earlier than the start of the video, and no
        // end limit the default rightmost edge would ever reach.
        draggingLeftLimitTime = CMTime::zero();
        draggingRightLimitTime = videoDuration + rightOutsideDuration;
    }
    // These two edges do not bound the frame. They are what checkReachBoundaryAdjustedFrame
    // compares with, and when they are empty no boundary is reported.
    if (auto media = model->timeReachEndOfClass(request)) {
        adjustableMediaSourceLeftEdgeX = finiteOrZero(positionOfTime(media->leftLimitTime));
        adjustableMediaSourceRightEdgeX = finiteOrZero(positionOfTime(media->rightLimitTime));
    } else {
        adjustableMediaSourceLeftEdgeX.reset();
        adjustableMediaSourceRightEdgeX.reset();
    }
    // The minimum duration as a width at the current scale, directly comparable with the overlay's
    // width.
    adjustableMinDurationWidth = finiteOrZero(positionOfTime(model->minDuration));

    // Called last, when the overlay, the limits and the snap state are all in place for anything
    // the host does in response.
    if (auto host = delegate.lock()) host->vantrelViewDidBeginAdjustingEffect(*this, model, isLeft);
}

// ---- a step ----

void VantrelView::handleAdjustingWithPanGestureRecognizer(platform::UIPanGestureRecognizer& gesture) {
    auto handle = gesture.view();
    if (!handle || !adjustingItemView || !selectedModel_) return;
    const Model model = selectedModel_;
    const auto& view = collectionView();
    // Movement since the previous step, not since the touch began, because every path below sets
    // the translation back to zero. The location x, in contrast, is absolute in the content.
    const CGFloat t = gesture.translationIn(view).x;
    const CGFloat x = gesture.locationIn(view).x;
    const CGFloat v = gesture.velocityIn(handle).x;
    const CGRect f = adjustingItemView->frame();
    auto resetTranslation = [&] { gesture.setTranslationIn(platform::CGPointZero, view); };

    // After a snap the edge holds until the finger has made up the snap's distance.
    bool absorbed = false;
    // The sign tells in which direction the snap moved the edge. After a snap of +6, a step of 2
    // is swallowed and leaves 4. A following step of 5 is no longer below 4, so it clears the rest
    // and may go on. Movement the other way releases the edge too, and a step of 0 changes
    // nothing.
    if (adsorbOffsetX > 0) {
        if (t > 0 && t < adsorbOffsetX) {
            absorbed = true;
            adsorbOffsetX -= t;
        } else if (t != 0) {
            adsorbOffsetX = 0;
        }
    } else if (adsorbOffsetX < 0) {
        if (t < 0 && t > adsorbOffsetX) {
            absorbed = true;
            adsorbOffsetX -= t;
        } else if (t != 0) {
            adsorbOffsetX = 0;
        }
    }
    // Two separate holds follow: the unused snap distance stops a step at whatever speed, while
    // the half second after a snap stops slow steps only, so a quick pull gets free at once.
    const bool slow = std::abs(v) < kHoldVelocity;
    if (absorbed || (slow && nowSince1970() - adsorbTimeInterval < kHoldSeconds)) {
        resetTranslation();
        return;
    }

    const bool isLeft = isLeftHandlerGesture(gesture);
    // This names the edge being dragged, not the way the finger moves. It must be set before the
    // branches below, since the boundary check, the frame correction and the model update all read
    // it.
    adjustingDirection = isLeft ? VantrelViewDirection::left : VantrelViewDirection::right;

    // A step that shrinks the item goes on unless it is at its minimum width already.
    auto shrinks = [&] {
        resetTranslation();
        return std::abs(f.width() - adjustableMinDurationWidth) >= kSameWidth;
    };
    bool goOn = false;
    if (t == 0) {
        resetTranslation();
        // During auto-scroll the content moves under a finger at rest, so the edge has to follow
        // although the translation is 0.
        goOn = scrollTimer != nullptr;
    } else if (!isLeft && t < 0) {
        // The finger has overshot the right limit and is coming back. The edge waits at the limit
        // until the finger is to the left of it again.
        if (adjustableMaxRightEdgeX <= x) {
            resetTranslation();
        } else {
            goOn = shrinks();
        }
    } else if (!isLeft) {
        // Growing stops at the limit. The boundary check still runs there, so an edge that already
        // rests on the end of the media can be reported.
        if (f.maxX() < adjustableMaxRightEdgeX) {
            goOn = true;
        } else {
            checkReachBoundaryAdjustedFrame(f);
        }
        resetTranslation();
    } else if (t < 0) {
        if (f.minX() > adjustableMinLeftEdgeX) {
            goOn = true;
        } else {
            checkReachBoundaryAdjustedFrame(f);
        }
        // Growing to the left passes or stops as it does on the right side, and the branch after
        // it makes an overshot finger come back past the left limit first.
        resetTranslation();
    } else if (x <= adjustableMinLeftEdgeX) {
        resetTranslation();
    } else {
        goOn = shrinks();
    }
    if (!goOn) return;

    // A step that goes on arms the boundary report again. Leaving the end of the media and
    // returning is reported anew, while pushing on against a limit is not.
    didReachBoundaryCallback = false;
    // The finger holds the handle at its middle.
    const CGFloat half = handle->bounds().size.width / 2;
    // With a handle 20 wide, a left-handle finger at 110 puts the item's start at 120, and a
    // right-handle finger at 310 puts its end at 300. The left candidate is the whole frame
    // shifted with its old width; the correction below turns that shift into a trim.
    CGRect candidate = isLeft ? CGRect{{x + half, f.minY()}, {f.width(), f.height()}}
                              : CGRect{{f.minX(), f.minY()}, {std::max(CGFloat(0), x - half - f.minX()), f.height()}};
    if (slow && !scrollTimer) {
        candidate = handleAdsorbWithFrame(candidate, adjustingDirection);
    } else {
        // A fast or auto-scrolled step forgets the snap, so updateAdjustingModel does not write an
        // old snap's time and the same point can catch the edge again later.
        currentAdsorbPoint.reset();
    }
    // Must come before the auto-scroll check, which decides from the overlay's new frame whether
    // the edge can still move.
    correctAdjustingFrameAndUpdateToViewAdjustedFrame(candidate);
    checkAutoScrollAfterStep(gesture, t);
    // While the timer runs, handleAutoScroll updates the model and tells the host at each tick.
    // The test comes after the check above, so a step that has just stopped the timer does that
    // work itself.
    if (!scrollTimer) {
        updateAdjustingModel();
        adjustingNotifySeekState(VantrelViewDraggingState::change);
        if (auto host = delegate.lock()) host->vantrelViewAdjustingEffect(*this, model, isLeft);
    }

    // Zones narrowed at the start grow back as the finger moves away from their edge.
    const CGFloat s = screenLocationOf(gesture);
    const CGFloat width = view->frame().size.width;
    // A zone that began at 20 becomes 35 when the finger reaches 35, and stays at 48 from there
    // on. The maximum keeps it from shrinking when the finger returns.
    leftAutoScrollHorizontalEdgeWidth = std::max(leftAutoScrollHorizontalEdgeWidth, std::min(s, kAutoScrollEdgeWidth));
    rightAutoScrollHorizontalEdgeWidth =
        std::max(rightAutoScrollHorizontalEdgeWidth, std::min(width - s, kAutoScrollEdgeWidth));
}

// Fits a wanted frame into the limits and applies it to overlay and handles. The result says
// whether the width changed; handleAutoScroll takes false as the sign that the edge is stuck.
bool VantrelView::correctAdjustingFrameAndUpdateToViewAdjustedFrame(const CGRect& f) {
    if (!adjustingItemView) return false;
    const CGRect cur = adjustingItemView->frame();
    const CGFloat w = f.width() > 0 ? f.width() : 0;
    CGRect corrected;
    if (adjustingDirection == VantrelViewDirection::right) {
        CGFloat width = std::max(adjustableMinDurationWidth, w);
        // Applied after the minimum width, so the right limit wins if the two conflict.
        width = std::min(width, adjustableMaxRightEdgeX - cur.minX());
        corrected = {{f.minX(), f.minY()}, {width, f.height()}};
    } else {
        CGFloat x = std::max(f.minX(), adjustableMinLeftEdgeX);
        if (cur.minX() < f.minX()) {
            x = std::min(x, adjustableMaxLeftEdgeX);
            platform::logLine("左把手。向右边滑 ");
        } else {
            platform::logLine("左把手。向左边滑 ");
        }
        // Applied last, so the minimum width wins over the left limits.
        x = std::min(x, cur.maxX() - adjustableMinDurationWidth);
        // Keeps the right edge fixed, provided the caller shifted the origin and left the width
        // alone. For a current frame from 100 to 300 and a candidate at 130 with width 200, the
        // width becomes 200 + 100 - 130 = 170 and the end stays at 300.
        corrected = {{x, f.minY()}, {w + cur.minX() - x, f.height()}};
    }
    const bool changed = corrected.width() != cur.width();
    checkReachBoundaryAdjustedFrame(corrected);
    adjustingItemView->setFrame(corrected);
    updateHandlerLayoutWithFrame(corrected);
    return changed;
}

void VantrelView::checkReachBoundaryAdjustedFrame(const CGRect& f) {
    auto host = delegate.lock();
    if (!host || !selectedModel_ || didReachBoundaryCallback) return;
    const CGFloat minX = f.origin.x;
    const CGFloat maxX = minX + std::max(CGFloat(0), f.size.width);
    const bool isLeft = adjustingDirection == VantrelViewDirection::left;
    const auto& boundary = isLeft ? adjustableMediaSourceLeftEdgeX : adjustableMediaSourceRightEdgeX;
    const CGFloat edge = isLeft ? minX : maxX;
    // Written as a negated comparison so that an edge that is not a number counts as not reached.
    if (!boundary || !(std::abs(edge - *boundary) < kSameWidth)) return;
    const Model model = selectedModel_;
    host->vantrelViewDidReachBoundaryOfEffect(*this, model, isLeft, timeAtPosition(edge));
    didReachBoundaryCallback = true;
}

// Turns the overlay's frame back into times. Near a snap or a limit the stored exact time is used
// in place of the converted position, so that neighbouring items meet without a rounding gap.
void VantrelView::updateAdjustingModel() {
    forgetAdsorbTimeList();
    if (!adjustingItemView || !selectedModel_) return;
    const Model model = selectedModel_;
    const CGRect f = adjustingItemView->frame();
    // Taken before anything is written, because trimming the start must leave the end alone: an
    // item from 2 s to 7 s whose start moves to 3 s gets a duration of 4 s.
    const CMTime end0 = model->startTime + model->duration;
    if (adjustingDirection == VantrelViewDirection::right) {
        // The distance is checked even with a snap point set, since the limits may have kept the
        // edge from reaching it.
        if (currentAdsorbPoint) {
            model->duration = std::abs(f.maxX() - currentAdsorbPoint->x) < kExactTimeDistance
                                  ? currentAdsorbPoint->time - model->startTime
                                  : timeAtPosition(f.width());
        } else if (adjustableMaxRightEdgeX < trackWidth + kExactTimeDistance &&
                   std::abs(f.maxX() - adjustableMaxRightEdgeX) < kExactTimeDistance) {
            // The exact limit time is used when the limit lies within the track. One in the extra
            // room past the track's end is converted from the width instead.
            model->duration = draggingRightLimitTime - model->startTime;
        } else {
            model->duration = timeAtPosition(f.width());
        }
    } else {
        CMTime candidate = timeAtPosition(f.minX());
        if (currentAdsorbPoint) {
            if (std::abs(f.minX() - currentAdsorbPoint->x) < kExactTimeDistance) candidate = currentAdsorbPoint->time;
        } else if (std::abs(f.minX() - adjustableMinLeftEdgeX) < kExactTimeDistance) {
            candidate = draggingLeftLimitTime;
        }
        // Even if conversion lands slightly early, the start does not go before the left limit.
        const CMTime start = draggingLeftLimitTime >= candidate ? draggingLeftLimitTime : candidate;
        // The source start moves by the same amount as the item's start, so this has to run while
        // model->startTime still holds the old value: a start going from 2 s to 3 s moves a source
        // start of 4 s to 5 s.
        if (auto media = std::dynamic_pointer_cast<VantrelMediaModel>(model)) {
            // The media keeps its place on the timeline; a still image has no time of its own.
            media->mediaFileStartTime = media->mediaFileStartTime + (start - model->startTime);
            if (auto pip = std::dynamic_pointer_cast<VantrelPIPModel>(model); pip && pip->type == EffectSourceType::image) {
                pip->mediaFileStartTime = CMTime::zero();
            }
        }
        model->startTime = start;
        model->duration = end0 - start;
    }
    if (auto* container = dynamic_cast<VantrelBaseContainerViewInterface*>(adjustingItemView.get())) {
        container->didUpdateModel();
    }
}

void VantrelView::adjustingNotifySeekState(VantrelViewDraggingState state) {
    if (!adjustingItemView || !selectedModel_) return;
    // A scale change sets both flags, so they are cleared before this notification goes out.
    ignoreSeekCallback = false;
    ignoreSynLinkageScrollView = false;
    CMTime time = selectedModel_->startTime;
    if (adjustingDirection == VantrelViewDirection::right) {
        time = selectedModel_->startTime + selectedModel_->duration;
        // One millisecond before the end, so the player shows the item's last frame, unless
        // the end is the track's.
        if (!(std::abs(adjustingItemView->frame().maxX() - trackWidth) < kSameWidth)) time = time - VantrelPrecision();
    }
    notifyIfNeededMillisecond(time, state);
}

// ---- snapping ----

std::optional<VantrelView::AdsorbPoint> VantrelView::nearestAdsorbPoint(CGFloat x) {
    if (!selectedIndexPath) return std::nullopt;
    auto time = resolvedAdsorbTime(*selectedIndexPath, x);
    if (!time) return std::nullopt;
    // Time and position travel together: the frame takes the position and the model takes the
    // exact time.
    return AdsorbPoint{*time, positionOfTime(*time)};
}

VantrelView::CGRect VantrelView::handleAdsorbWithFrame(const CGRect& frame, VantrelViewDirection direction) {
    (void)direction;
    const bool isLeft = adjustingDirection == VantrelViewDirection::left;
    auto point = nearestAdsorbPoint(isLeft ? frame.minX() : frame.maxX());
    if (!point) {
        currentAdsorbPoint.reset();
        // With no snap point in reach, the hold and the leftover distance end as well.
        adsorbTimeInterval = 0;
        adsorbOffsetX = 0;
        return frame;
    }
    // The tolerance is so small that this is a test for equality. A point already snapped to
    // returns the frame as it is, which lets the finger pull the edge away without being caught
    // and tapped again.
    if (currentAdsorbPoint &&
        std::abs(point->x - currentAdsorbPoint->x) <= std::numeric_limits<double>::min()) {
        return frame;
    }
    CGRect result = frame;
    if (isLeft) {
        // An edge at 194 with a snap at 200 gives +6, the distance the next steps to the right
        // have to make up. Only the origin moves here;
        // correctAdjustingFrameAndUpdateToViewAdjustedFrame works out the width.
        adsorbOffsetX = point->x - frame.minX();
        result.origin.x = point->x;
    } else {
        adsorbOffsetX = point->x - frame.maxX();
        result.size.width = point->x - frame.minX();
    }
    currentAdsorbPoint = point;
    auto generator = platform::UIImpactFeedbackGenerator::make(platform::UIImpactFeedbackStyle::light);
    generator->prepare();
    generator->impactOccurred();
    // Starts the half-second hold that the pan step checks.
    adsorbTimeInterval = nowSince1970();
    return result;
}

// ---- edge auto-scroll ----

void VantrelView::checkAutoScrollAfterStep(platform::UIPanGestureRecognizer& gesture, CGFloat t) {
    const auto& view = collectionView();
    const CGRect f = adjustingItemView ? adjustingItemView->frame() : platform::CGRectZero;
    const bool isLeft = adjustingDirection == VantrelViewDirection::left;
    const CGFloat s = screenLocationOf(gesture);
    const CGFloat width = view->frame().size.width;
    // The track position under the playhead: 0 at the start of the track and trackWidth at its
    // end, where there is nothing left to scroll to.
    const CGFloat playhead = view->contentOffset().x + view->contentInset().left;

    if (s < leftAutoScrollHorizontalEdgeWidth && playhead > 0) {
        // Moving back by more than half a point stops the scrolling. Smaller jitter, or no
        // movement, leaves a running timer as it is.
        if (t > 0.5) {
            stopAutoScroll();
        } else if (t < 0) {
            // Moving left, a left edge grows the item up to its limit, while a right edge shrinks
            // it down to the minimum width. The right zone below mirrors this.
            const bool canChange = isLeft ? f.minX() > adjustableMinLeftEdgeX : f.width() > adjustableMinDurationWidth;
            if (canChange) {
                startAutoScroll(gesture, VantrelViewDirection::left);
            } else {
                stopAutoScroll();
            }
        }
    } else if (s > width - rightAutoScrollHorizontalEdgeWidth && playhead < trackWidth) {
        if (t < -0.5) {
            stopAutoScroll();
        } else if (t > 0) {
            const bool canChange = isLeft ? f.width() > adjustableMinDurationWidth : f.maxX() < adjustableMaxRightEdgeX;
            if (canChange) {
                startAutoScroll(gesture, VantrelViewDirection::right);
            } else {
                stopAutoScroll();
            }
        }
    } else {
        stopAutoScroll();
    }
}

void VantrelView::startAutoScroll(platform::UIGestureRecognizer& gesture, VantrelViewDirection direction) {
    calculateAutoScrollDistance(gesture);
    // Every start takes the finger's direction, also while a timer runs.
    scrollDirection = direction;
    // One timer serves the whole scroll, and its next tick picks up the new distance and
    // direction.
    if (scrollTimer) return;
    // The repeating timer must not keep the view alive, so it holds a weak reference and does
    // nothing once the view is gone.
    auto weak = std::weak_ptr<VantrelView>(strongSelfIfAlive());
    scrollTimer = platform::Timer::scheduledTimer(kAutoScrollInterval, true, [weak] {
        if (auto self = weak.lock()) self->handleAutoScroll();
    });
}

void VantrelView::stopAutoScroll() {
    if (!scrollTimer) return;
    scrollTimer->invalidate();
    scrollTimer.reset();
}

void VantrelView::calculateAutoScrollDistance(platform::UIGestureRecognizer& gesture) {
    const auto& view = collectionView();
    const CGFloat s = screenLocationOf(gesture);
    const CGFloat width = view->frame().size.width;
    const CGFloat base = finiteOrZero(0.3 * positionOfTime(perThumbDuration_));
    const CGFloat edge =
        scrollDirection == VantrelViewDirection::right ? rightAutoScrollHorizontalEdgeWidth : leftAutoScrollHorizontalEdgeWidth;
    // How deep the finger is in the zone; a zero-width zone gives the full step beyond it.
    CGFloat depth = 0;
    if (s < edge) {
        depth = edge > 0 ? (edge - s) / edge : std::numeric_limits<CGFloat>::infinity();
    } else if (s > width - edge) {
        depth = edge > 0 ? (s - (width - edge)) / edge : std::numeric_limits<CGFloat>::infinity();
    }
    CGFloat part = 0;
    if (depth > 1) {
        part = base;
    } else if (depth > 0) {
        part = base * depth;
    }
    // With a base of 18 and a zone of 48, a finger 12 points from the side is 36 / 48 = 0.75 deep,
    // giving 13.5 and after rounding down 13 points per tick. The floor of 1 keeps a shallow touch
    // moving.
    autoScrollingDistance = std::floor(std::max(finiteOrZero(part), CGFloat(1)));
}

void VantrelView::handleAutoScroll() {
    if (!adjustingItemView) return;
    const auto& view = collectionView();
    const CGPoint offset = view->contentOffset();
    const CGRect f = adjustingItemView->frame();
    // The same signed distance is added to the dragged edge and to the content offset, which keeps
    // the edge in place under the finger.
    const CGFloat d = scrollDirection == VantrelViewDirection::right ? autoScrollingDistance : -autoScrollingDistance;
    CGRect candidate = f;
    if (adjustingDirection == VantrelViewDirection::right) {
        candidate.size.width += d;
    } else {
        candidate.origin.x += d;
    }
    // An unchanged width means a limit or the minimum width has been reached, so the content must
    // not scroll on without the edge.
    if (!correctAdjustingFrameAndUpdateToViewAdjustedFrame(candidate)) {
        stopAutoScroll();
        return;
    }
    updateAdjustingModel();
    adjustingNotifySeekState(VantrelViewDraggingState::change);
    if (auto host = delegate.lock(); host && selectedModel_) {
        const Model model = selectedModel_;
        host->vantrelViewAdjustingEffect(*this, model, adjustingDirection == VantrelViewDirection::left);
    }
    const auto inset = view->contentInset();
    // Keeps the offset in the scrollable range. With content 1000 wide, a right inset of 65, a
    // left inset of 195 and a view of 390, it lies between -195 and 675. The lower bound is
    // applied last and wins when the content is too short to scroll.
    CGFloat x = std::min(offset.x + d, view->contentSize().width + inset.right - view->frame().size.width);
    x = std::max(x, -inset.left);
    setCollectionViewContentOffset({x, offset.y}, false, true, false);
}

}  // namespace vantrel
