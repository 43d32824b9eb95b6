/*
 * Lays out a timeline collection view as stacked rows, one per section, with items placed by time,
 * and runs the long-press drag that moves an item. Each prepare pass rebuilds the item attributes
 * and row frames, which hit testing and drop targeting then read. A drag starts in
 * beginDraggingGesture, which makes a floating copy, continues through finger moves and timer
 * ticks that place and check it, and ends in endDraggingGesture, which reports the drop to the
 * data source. The code changes no model item itself; the data source and delegate are told and
 * act.
 */
#include "Core/Layout/VantrelViewLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NumberText.h"
#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UIImpactFeedbackGenerator.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"

namespace vantrel {

namespace {

using platform::CGFloat;
using platform::CGPoint;
using platform::CGRect;
using platform::CMTime;

// Item heights are this much taller than the height an item asks of its row.
constexpr CGFloat kItemHeightAllowance = 4;

CGFloat finiteOrZero(CGFloat value) { return std::isfinite(value) ? value : 0; }

// `value` within [low, high]; `low` when the value is not a number.
CGFloat clampedTo(CGFloat value, CGFloat low, CGFloat high) {
    // The negated test is what catches NaN: it fails every ordered comparison, so a plain value <=
    // low would let it through.
    if (!(value > low)) return low;
    return value < high ? value : high;
}

// The x of a time on the video's axis: 0 unless the duration is a positive finite number of
// seconds (an invalid or indefinite time orders above zero but has no seconds) and the
// result is finite.
CGFloat xForTime(const CMTime& time, const CMTime& videoDuration, CGFloat trackWidth) {
    const double duration = videoDuration.seconds();
    if (!(std::isfinite(duration) && duration > 0)) return 0;
    // For example, 3 s in a 12 s video on a 600 wide track gives 3 / 12 * 600 = 150. Item
    // durations pass through here too, so widths and positions share one scale.
    return finiteOrZero(time.seconds() / duration * trackWidth);
}

// The tolerance is the smallest normal double, so in effect the two values must be equal. That
// suffices for comparing snap points, which are computed the same way from the same candidate
// times.
bool samePoint(CGFloat a, CGFloat b) { return std::fabs(a - b) <= std::numeric_limits<double>::min(); }

CGFloat nowSince1970() { return platform::Date::now().secondsSince1970; }

void playLightImpact() {
    auto generator = platform::UIImpactFeedbackGenerator::make(platform::UIImpactFeedbackStyle::light);
    generator->prepare();
    generator->impactOccurred();
}

// The copy's frame with its left edge at x.
void setMinX(platform::UIView& view, CGFloat x) {
    CGRect frame = view.frame();
    frame.origin.x = x;
    view.setFrame(frame);
}

}  // namespace

std::shared_ptr<VantrelViewLayout> VantrelViewLayout::make() { return platform::make<VantrelViewLayout>(); }

// The timer's handler holds the layout weakly and would do nothing by now, but a repeating timer
// keeps firing until it is invalidated.
VantrelViewLayout::~VantrelViewLayout() {
    if (scrollTimer) scrollTimer->invalidate();
}

// Empty room after the end of the track, a third of the screen: on a 390 wide screen a 600 wide
// track gives content 730 wide.
CGFloat VantrelViewLayout::additionalScreenDistance() const {
    return platform::UIScreen::main()->bounds().size.width / 3;
}

// Looked up through the collection view on each call and never stored. Null when there is no view,
// when the source is gone, or when it does not implement the timeline interface, so callers must
// test it.
std::shared_ptr<VantrelViewLayoutDataSource> VantrelViewLayout::dataSource() const {
    auto view = collectionView();
    if (!view) return nullptr;
    return std::dynamic_pointer_cast<VantrelViewLayoutDataSource>(view->dataSource.lock());
}

std::shared_ptr<VantrelViewLayoutDelegate> VantrelViewLayout::delegate() const {
    auto view = collectionView();
    if (!view) return nullptr;
    return std::dynamic_pointer_cast<VantrelViewLayoutDelegate>(view->delegate.lock());
}

// ---- the layout ----

void VantrelViewLayout::prepare() {
    // Both tables are emptied before they are filled again, so rows and items that no longer exist
    // leave nothing behind. This also undoes the taller new-track slot that beginDraggingGesture
    // sets.
    UICollectionViewLayout::prepare();
    allAttributesDictionary.clear();
    sectionFrameDictionary.clear();
    calculatedHeight = 0;
    calculateLayoutAttributes();
    resetGestureRecognizers();
}

platform::CGSize VantrelViewLayout::collectionViewContentSize() const {
    return {trackWidth + additionalScreenDistance(), calculatedHeight};
}

// Null for an item outside the table, such as one in a section beyond maxTrackCount, which gets no
// attributes.
std::shared_ptr<VantrelViewLayout::Attributes> VantrelViewLayout::layoutAttributesForItemAt(
    const IndexPath& indexPath) {
    auto it = allAttributesDictionary.find(indexPath);
    return it == allAttributesDictionary.end() ? nullptr : it->second;
}

std::optional<VantrelViewLayout::AttributesList> VantrelViewLayout::layoutAttributesForElementsIn(
    const CGRect& rect) {
    (void)rect;
    // The rectangle is ignored and the attributes of all laid-out items are returned, whether or
    // not they are in view.
    AttributesList list;
    list.reserve(allAttributesDictionary.size());
    for (const auto& [indexPath, attributes] : allAttributesDictionary) list.push_back(attributes);
    return list;
}

void VantrelViewLayout::calculateLayoutAttributes() {
    auto view = collectionView();
    if (!view) return;
    const int64_t sections = view->numberOfSections();
    if (sections <= 0) return;
    const platform::UIEdgeInsets insets = view->contentInset();
    // Sections beyond maxTrackCount get neither a row frame nor item attributes, so they cannot be
    // hit or dragged either. A negative limit counts as zero.
    const int64_t rows = std::min(std::max<int64_t>(0, maxTrackCount), sections);

    // What the data source says is read once per pass.
    const auto source = dataSource();
    std::vector<std::shared_ptr<VantrelSectionModel>> tracks;
    CMTime videoDuration = CMTime::zero();
    CGFloat width = 0;
    CGFloat sourceDefaultHeight = 0;
    // The first finite height reported by a track stands in for tracks that report none, which
    // keeps rows alike; the source's default applies only when no track reports one.
    std::optional<CGFloat> firstPositiveHeight;
    if (source) {
        tracks = source->timelineEffectSectionList();
        videoDuration = source->timelineVideoDuration();
        width = finiteOrZero(source->timelineTrackWidth());
        sourceDefaultHeight = finiteOrZero(source->timelineDefaultEffectHeight());
        for (const auto& track : tracks) {
            if (!track) continue;
            if (auto height = track->sectionHeight(); height && std::isfinite(*height)) {
                firstPositiveHeight = *height;
                break;
            }
        }
    }
    const auto trackCount = static_cast<int64_t>(tracks.size());
    // Uses the trackWidth member, while item positions below use the width just read from the data
    // source. Only the width is taken, as calculatedHeight is still zero at this point.
    const CGFloat contentWidth = collectionViewContentSize().width;

    CGFloat rowTop = 0;
    CGFloat totalHeight = 0;
    CGFloat lastRowHeight = 0;
    for (int64_t s = 0; s < rows; ++s) {
        const std::shared_ptr<VantrelSectionModel> track =
            s < trackCount ? tracks[static_cast<size_t>(s)] : nullptr;
        CGFloat rowHeight;
        if (source) {
            CGFloat height = sourceDefaultHeight;
            if (s < trackCount) {
                auto own = track ? track->sectionHeight() : std::nullopt;
                if (own && std::isfinite(*own)) {
                    height = *own;
                } else if (firstPositiveHeight) {
                    height = *firstPositiveHeight;
                }
            }
            // The first row has no spacing above it. With height 40 and spacing 8, row 0 is 0 + 40
            // + 4 = 44 tall and row 1 is 8 + 40 + 4 = 52.
            rowHeight = (s == 0 ? 0 : spacingBetweenTracks) + height + kItemHeightAllowance;
        } else {
            rowHeight = spacingBetweenTracks + defaultEffectHeight + kItemHeightAllowance;
        }

        const int64_t items = view->numberOfItemsInSection(s);
        // An empty list with static lifetime gives the reference below something to bind to when
        // the track is null, and keeps the conditional from copying a real list.
        static const VantrelSectionModel::EffectList kNoItems;
        const VantrelSectionModel::EffectList& list = track ? track->effectList() : kNoItems;
        for (int64_t i = 0; i < items; ++i) {
            CGFloat x = 0, itemWidth = 0, itemHeight = 0;
            if (source) {
                // The collection view may count more items than the model lists, and a listed item
                // may be null. Both cases get an item of zero width at x 0 with the default
                // height, so every counted item still has attributes.
                const VantrelBaseModel* item =
                    i < static_cast<int64_t>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
                if (item) {
                    x = xForTime(item->startTime, videoDuration, width);
                    itemWidth = xForTime(item->duration, videoDuration, width);
                    itemHeight = finiteOrZero(item->trackHeight()) + kItemHeightAllowance;
                } else {
                    itemHeight = sourceDefaultHeight + kItemHeightAllowance;
                }
            }
            const IndexPath indexPath{s, i};
            auto attributes = Attributes::make(indexPath);
            // Items are aligned to the bottom of their row, so spacing ends up above them. In a
            // row with top 44 and height 52, an item 44 tall starts at 44 + 52 - 44 = 52 and ends
            // at 96, the row's bottom.
            attributes->frame = CGRect{x, rowTop + rowHeight - itemHeight, itemWidth, itemHeight};
            // Index paths are produced in rising order, so the end is the right hint for the
            // insertion.
            allAttributesDictionary.emplace_hint(allAttributesDictionary.end(), indexPath, std::move(attributes));
        }

        sectionFrameDictionary[s] = CGRect{0, rowTop, contentWidth, rowHeight};
        rowTop += rowHeight;
        totalHeight += rowHeight;
        lastRowHeight = rowHeight;
    }
    // One extra frame below the last row is the slot where a drop makes a new track. The table
    // therefore holds rows + 1 entries with keys 0 to rows, which targetSectionAtPointY depends
    // on.
    sectionFrameDictionary[rows] = CGRect{0, totalHeight, contentWidth, defaultEffectHeight};
    // Content is at least as tall as the visible area less the insets and the last row, so a short
    // timeline still fills that space.
    calculatedHeight =
        std::max(view->bounds().size.height - insets.top - insets.bottom - lastRowHeight, totalHeight);
}

// ---- taps and hit testing ----

void VantrelViewLayout::resetGestureRecognizers() {
    // Runs on every layout pass, so a recognizer is made only when there is none or it is not
    // attached to the current view. Adding one each time would make a single tap fire several
    // times.
    auto view = collectionView();
    if (!view) return;
    // The layout owns the recognizers and the recognizers own their handlers, so a strong capture
    // would form a cycle and the layout would never be freed.
    auto weak = weakSelf<VantrelViewLayout>();
    auto needsNew = [&view](const std::shared_ptr<platform::UIGestureRecognizer>& recognizer) {
        return !recognizer || recognizer->view() != view;
    };
    if (needsNew(longPressGestureRecognizer)) {
        auto recognizer = platform::UILongPressGestureRecognizer::make([weak](platform::UIGestureRecognizer& g) {
            if (auto self = weak.lock()) self->longPressGesture(g);
        });
        // Only the long press has the layout as its delegate, because gestureRecognizerShouldBegin
        // restricts only that gesture.
        recognizer->delegate = std::weak_ptr<platform::UIGestureRecognizerDelegate>(weak.lock());
        view->addGestureRecognizer(recognizer);
        longPressGestureRecognizer = recognizer;
    }
    // A tap recognizer made now waits for the double tap; asking again on every pass would
    // only repeat the requirement.
    bool tapsReplaced = false;
    if (needsNew(tapGestureRecognizer)) {
        tapsReplaced = true;
        auto recognizer = platform::UITapGestureRecognizer::make([weak](platform::UIGestureRecognizer& g) {
            if (auto self = weak.lock()) self->tapGesture(g);
        });
        view->addGestureRecognizer(recognizer);
        tapGestureRecognizer = recognizer;
    }
    if (needsNew(doubleTapGestureRecognizer)) {
        tapsReplaced = true;
        auto recognizer = platform::UITapGestureRecognizer::make([weak](platform::UIGestureRecognizer& g) {
            if (auto self = weak.lock()) self->doubleTapGesture(g);
        });
        recognizer->numberOfTapsRequired = 2;
        recognizer->numberOfTouchesRequired = 1;
        view->addGestureRecognizer(recognizer);
        doubleTapGestureRecognizer = recognizer;
    }
    // Needed when either of the two is new, since the requirement links this exact pair. Without
    // it the first tap of a double tap would also count as a single tap.
    if (tapsReplaced) tapGestureRecognizer->requireToFail(doubleTapGestureRecognizer);
}

std::optional<platform::IndexPath> VantrelViewLayout::indexPathAtPoint(const CGPoint& point) const {
    // Walks from the highest index path down, so where items overlap the later one is hit. Empty
    // means the point is on the background.
    for (auto it = allAttributesDictionary.rbegin(); it != allAttributesDictionary.rend(); ++it) {
        if (it->second->frame.contains(point)) return it->first;
    }
    return std::nullopt;
}

bool VantrelViewLayout::gestureRecognizerShouldBegin(platform::UIGestureRecognizer& gestureRecognizer) {
    // A long press may begin only over an item; a press on the background is refused before
    // beginDraggingGesture is reached. Other recognizers pass unrestricted.
    if (&gestureRecognizer != longPressGestureRecognizer.get()) return true;
    auto view = collectionView();
    return view && indexPathAtPoint(gestureRecognizer.locationIn(view)).has_value();
}

void VantrelViewLayout::tapGesture(platform::UIGestureRecognizer& gesture) {
    auto view = collectionView();
    if (!view) return;
    const CGPoint point = gesture.locationIn(view);
    const auto indexPath = indexPathAtPoint(point);
    const auto target = delegate();
    if (indexPath && target) {
        // A locked item reports only the lock tap, and an item that is not clickable reports
        // nothing; neither is recorded as the last tap. A null model is treated like an ordinary
        // tap.
        if (auto model = target->collectionViewItemAt(*view, *indexPath)) {
            if (model->isLocked) {
                target->collectionViewDidTapLockItemAt(*view, *indexPath);
                return;
            }
            if (!model->isClickable) return;
        }
    }
    if (target) {
        // The delegate hears of the tap's position first and then of the item, with an empty index
        // path for a tap on the background.
        target->collectionViewDidTap(*view, point);
        target->collectionViewDidTapItemAt(*view, indexPath);
    }
    lastTapIndexPath = indexPath;
    lastTapTimeInterval = nowSince1970();
}

void VantrelViewLayout::doubleTapGesture(platform::UIGestureRecognizer& gesture) {
    auto view = collectionView();
    if (!view) return;
    const CGPoint point = gesture.locationIn(view);
    if (auto target = delegate()) target->collectionViewDoubleClick(*view, indexPathAtPoint(point), point);
}

void VantrelViewLayout::longPressGesture(platform::UIGestureRecognizer& gesture) {
    switch (gesture.state()) {
        case platform::UIGestureRecognizer::State::began:
            beginDraggingGesture(gesture);
            // Read after beginDraggingGesture because that call creates the copy. A refused press
            // leaves no copy and so a zero rectangle.
            draggingViewRectAtStart = draggingView ? draggingView->frame() : platform::CGRectZero;
            break;
        case platform::UIGestureRecognizer::State::changed:
            movingDraggingViewGesture(gesture);
            break;
        // Ended, cancelled and failed presses all take this path, so an interrupted drag is
        // cleaned up like a finished one.
        default:
            endDraggingGesture(gesture);
            draggingViewRectAtStart = platform::CGRectZero;
            break;
    }
}

// ---- the drag ----

void VantrelViewLayout::beginDraggingGesture(platform::UIGestureRecognizer& gesture) {
    auto view = collectionView();
    if (!view) return;
    const CGPoint point = gesture.locationIn(view);
    lastLongPressTouchPoint = point;
    const auto hit = indexPathAtPoint(point);
    if (!hit) return;
    const IndexPath indexPath = *hit;
    const auto target = delegate();
    if (target) {
        if (auto model = target->collectionViewItemAt(*view, indexPath)) {
            // Returning before the start call means startNotified_ stays false, so the delegate
            // gets no end call for a press it never heard of.
            if (model->isLocked || !model->isDraggable) return;
        }
    }
    // A drag drops only where a placement check of its own said so.
    draggingViewPlacable = false;

    // The view may reload inside this call: every table entry is looked up afresh below.
    if (target) {
        target->collectionViewStartLongPressItemAt(*view, indexPath);
        startNotified_ = true;
    }
    selectedIndexPath = indexPath;
    view->beginInteractiveMovementForItemAt(indexPath);

    // Cells are available only for visible items, and the start call may have reloaded the view.
    // Without a cell there is no copy, and endDraggingGesture later only closes the drag.
    auto cell = view->cellForItemAt(indexPath);
    if (!cell) return;

    const CGFloat visibleX = point.x - view->contentOffset().x;
    const CGFloat viewWidth = view->bounds().size.width;
    // A press inside an edge zone narrows that zone to the finger's distance from the edge, so
    // scrolling does not start at once. With a zone of 40, a press 15 from the left leaves a zone
    // of 15.
    leftAutoScrollHorizontalEdgeWidth = clampedTo(visibleX, 0, kAutoScrollEdgeWidth);
    rightAutoScrollHorizontalEdgeWidth = clampedTo(viewWidth - visibleX, 0, kAutoScrollEdgeWidth);

    draggingLayoutAttributes = layoutAttributesForItemAt(indexPath);
    const CGPoint cellCenter = cell->center();
    // Keeps the distance from finger to item centre, so the item does not jump under the finger. A
    // press at x 130 on a cell centred at 150 stores +20; snapping later shifts this value.
    draggingTouchToCenterTransform =
        platform::CGAffineTransform::makeTranslation(cellCenter.x - point.x, cellCenter.y - point.y);

    const auto source = dataSource();
    if (!source) return;
    auto copy = source->collectionViewCaptureDraggableViewAtIndexPath(*view, indexPath);
    if (!copy) return;
    copy->setCenter(CGPoint{cellCenter.x, cellCenter.y - 1});
    view->addSubview(copy);
    draggingView = copy;
    copy->updateDragState(VantrelDrageState::dragging);

    // The new-track slot grows to fit the copy plus spacing, so it can be aimed at and holds the
    // whole item. It is not found when there are more sections than maxTrackCount.
    auto slot = sectionFrameDictionary.find(view->numberOfSections());
    if (slot != sectionFrameDictionary.end())
        slot->second.size.height = copy->frame().size.height + spacingBetweenTracks;

    const CGRect frame = copy->frame();
    // Snap points that the edges already rest on are recorded now. Otherwise handleAdsorb would
    // take them for new ones and give haptic feedback before the item has moved.
    startAdsorbPoint = adsorbMatch(frame.minX());
    endAdsorbPoint = adsorbMatch(frame.maxX());

    // Hidden only once the copy is on screen, so a failed capture leaves the cell visible.
    cell->setHidden(true);

    // The growth is added on each side, so the centre stays put. At a scale of 1.05 an item 100
    // wide grows by 5 left and right to 110; checkDraggingViewPlacableSection adds the same 5 back
    // to find the normal left edge.
    const CGFloat growX = frame.size.width * (scaleOnDragging - 1);
    const CGFloat growY = frame.size.height * (scaleOnDragging - 1);
    const CGRect lifted{frame.origin.x - growX, frame.origin.y - growY, frame.size.width + 2 * growX,
                        frame.size.height + 2 * growY};
    platform::UIView::animateWithDuration(kLiftAnimationDuration, [copy, lifted] { copy->setFrame(lifted); });
}

void VantrelViewLayout::movingDraggingViewGesture(platform::UIGestureRecognizer& gesture) {
    auto view = collectionView();
    const auto copy = draggingView;
    if (!view || !copy) return;
    const CGPoint point = gesture.locationIn(view);
    // Repeated reports of the same point are dropped, so they do not redo the snapping and
    // placement checks.
    if (point == lastLongPressTouchPoint) return;
    view->updateInteractiveMovementTargetPosition(point);

    const CGPoint offset = view->contentOffset();
    const platform::UIEdgeInsets insets = view->contentInset();
    const CGFloat viewWidth = view->bounds().size.width;
    const CGFloat viewHeight = view->bounds().size.height;
    // The finger's height is held between the visible top and one copy height below the visible
    // bottom, so the slot under the last row can still be reached.
    const CGFloat targetY =
        clampedTo(point.y, offset.y, offset.y + viewHeight - insets.bottom + copy->frame().size.height);
    // This call also sets onNewTrackState, which the placement check below and the final drop both
    // read.
    const auto section = targetSectionAtPointY(targetY);
    if (!section) {
        lastLongPressTouchPoint = point;
        return;
    }

    const CGFloat dx = point.x - lastLongPressTouchPoint.x;
    const CGFloat visibleX = point.x - offset.x;
    // The track position at the left inset. Scrolling left is possible only while it is above 0,
    // and scrolling right only while it is below trackWidth.
    const CGFloat playhead = offset.x + insets.left;
    if (visibleX < leftAutoScrollHorizontalEdgeWidth && playhead > 0) {
        // Inside the zone, a finger that rests or moves outward keeps scrolling, while moving back
        // inward stops it even before the zone is left.
        if (dx <= 0) {
            calculateAutoScrollDistance(gesture);
            scrollDirection = VantrelLayoutAutoScrollDirection::left;
            startAutoScrollTimer();
        } else {
            stopAutoScrollTimer();
        }
    } else if (visibleX > viewWidth - rightAutoScrollHorizontalEdgeWidth && playhead < trackWidth) {
        if (dx >= 0) {
            calculateAutoScrollDistance(gesture);
            scrollDirection = VantrelLayoutAutoScrollDirection::right;
            startAutoScrollTimer();
        } else {
            stopAutoScrollTimer();
        }
    } else {
        // Only x follows the finger; y comes from the target row, so the copy jumps from row to
        // row.
        CGPoint proposed{point.applying(draggingTouchToCenterTransform).x, draggingViewCenterYForSection(*section)};
        proposed = constrainedDraggingCenterIntentCenter(proposed);
        CGFloat centerX = proposed.x;
        // Right after a new snap a slow finger leaves the copy where it snapped.
        if (std::fabs(point.x - lastTouchPoint.x) < kStickyAdsorbDistance &&
            nowSince1970() - adsorbTime < kStickyAdsorbDuration) {
            // The finger's movement is taken out of the stored distance. Going from 200 to 201
            // shifts it by -1, so the copy stays still now and does not jump once the hold ends.
            draggingTouchToCenterTransform =
                draggingTouchToCenterTransform.translatedBy(lastTouchPoint.x - point.x, 0);
            centerX = copy->center().x;
        }
        // A timer still running here means the finger has just left an edge zone. Auto scroll
        // moved the copy independently of the finger, so the distance is measured anew from where
        // the copy now is. This must come before stopAutoScrollTimer, which clears the timer
        // tested here.
        if (scrollTimer) {
            centerX = copy->center().x;
            draggingTouchToCenterTransform =
                platform::CGAffineTransform::makeTranslation(centerX - point.x, proposed.y - point.y);
        }
        copy->setCenter(CGPoint{centerX, proposed.y});
        handleAdsorb();
        // An item that began inside the video stops at its end.
        if (trackWidth >= draggingViewRectAtStart.minX() - kAdsorbHintTolerance && copy->frame().minX() >= trackWidth)
            setMinX(*copy, trackWidth);
        // Comes after snapping and the limit at the track's end, because the data source must
        // judge the position the copy really has.
        checkDraggingViewPlacableSection(*section);
        stopAutoScrollTimer();
    }

    lastTouchPoint = point;
    // Zones narrowed at the start of the drag widen as the finger moves inward, up to the full
    // edge width, and do not shrink again during the drag.
    leftAutoScrollHorizontalEdgeWidth =
        std::max(leftAutoScrollHorizontalEdgeWidth, std::min(kAutoScrollEdgeWidth, visibleX));
    rightAutoScrollHorizontalEdgeWidth =
        std::max(rightAutoScrollHorizontalEdgeWidth, std::min(kAutoScrollEdgeWidth, viewWidth - visibleX));
    lastLongPressTouchPoint = point;
}

void VantrelViewLayout::endDraggingGesture(platform::UIGestureRecognizer& gesture) {
    (void)gesture;
    auto view = collectionView();
    if (!view) return;
    view->endInteractiveMovement();
    // The flag is saved and cleared before anything else, so one start call is answered by at most
    // one end call.
    const bool notified = startNotified_;
    startNotified_ = false;
    const auto target = delegate();
    // After a start was told, every end is told too, and leaves nothing of the drag behind.
    auto finish = [&] {
        // Drag state is cleared before the delegate is told, so a reload made inside the end call
        // meets no leftover copy or selection.
        clearDragging();
        if (target) target->collectionViewEndLongPress(*view);
    };

    const auto attributes = selectedIndexPath ? layoutAttributesForItemAt(*selectedIndexPath) : nullptr;
    if (!attributes) {
        platform::logLine("[Move] endDragging fail");
        if (notified) finish();
        return;
    }
    if (!draggingView) {
        platform::logLine("[Move] draggingView is nil");
        if (notified) finish();
        return;
    }

    const IndexPath indexPath = *selectedIndexPath;
    // Measured from the copy's centre, so its enlarged size does not shift the result: a copy
    // centred at 200 for an item 80 wide gives 160.
    const CGFloat originX = draggingView->frame().midX() - attributes->frame.size.width / 2;
    const auto [start, end] = adsorbHint();
    const auto source = dataSource();
    // The drops may reload the collection view: nothing of the tables is used after them.
    if (onNewTrackState) {
        if (source) source->collectionViewDidMoveItemAtIndexPath(*view, indexPath, originX, start, end);
        onNewTrackState = false;
    } else if (draggingViewPlacable) {
        if (auto section = targetSectionAtPointY(draggingView->frame().midY()); section && source)
            source->collectionViewDidMoveItemAtIndexPath(*view, indexPath, *section, originX, start, end);
    } else if (auto cell = view->cellForItemAt(indexPath)) {
        cell->setHidden(true);
    }
    finish();
}

// One tick of the auto-scroll timer. The copy and the content offset move by the same step, so the
// copy appears to stand still while the timeline passes beneath it.
void VantrelViewLayout::handleAutoScroll() {
    auto view = collectionView();
    const auto copy = draggingView;
    if (!view || !copy) return;
    const CGPoint center = copy->center();
    const auto section = targetSectionAtPointY(center.y);
    if (!section) return;

    const bool right = scrollDirection == VantrelLayoutAutoScrollDirection::right;
    const CGFloat movedX = std::floor(right ? center.x + autoScrollingDistance : center.x - autoScrollingDistance);
    const CGPoint newCenter =
        constrainedDraggingCenterIntentCenter(CGPoint{movedX, draggingViewCenterYForSection(*section)});
    // The step is taken after the limits are applied, so the offset does not outrun a blocked
    // copy. For an item 120 wide centred at 62 with a distance of 8, x goes to 54, is held at 60,
    // and the step is -2.
    const CGFloat step = newCenter.x - center.x;

    const CGPoint offset = view->contentOffset();
    const platform::UIEdgeInsets insets = view->contentInset();
    const CGFloat lowest = -insets.left;
    const CGFloat highest =
        std::max(lowest, view->contentSize().width + insets.right - view->bounds().size.width);
    // An offset already beyond the scrollable range is first brought back to its limit, and then
    // the step is added.
    const CGFloat newOffsetX = clampedTo(offset.x, lowest, highest) + step;
    platform::logLine("offset: " + platform::doubleDescription(newOffsetX) + " - " + platform::doubleDescription(step) +
                      " - " + platform::doubleDescription(newOffsetX - step));

    copy->setCenter(newCenter);
    if (right && copy->frame().minX() >= trackWidth) setMinX(*copy, trackWidth);
    checkDraggingViewPlacableSection(*section);
    // The layout does not scroll the view itself; it hands the new offset to the delegate, leaving
    // the vertical part unchanged.
    if (auto target = delegate()) target->collectionViewAutoScrollToContentOffset(*view, CGPoint{newOffsetX, offset.y});
}

void VantrelViewLayout::calculateAutoScrollDistance(platform::UIGestureRecognizer& gesture) {
    auto view = collectionView();
    if (!view) return;
    const CGFloat visibleX = gesture.locationIn(view).x - view->contentOffset().x;
    const CGFloat viewWidth = view->bounds().size.width;
    const CGFloat zone = scrollDirection == VantrelLayoutAutoScrollDirection::left
                             ? leftAutoScrollHorizontalEdgeWidth
                             : rightAutoScrollHorizontalEdgeWidth;
    // The ratio grows with the depth of the finger in the zone: 10 from the edge in a zone of 40
    // gives 30 / 40 = 0.75 of the maximum step. Past the edge of a zone of zero width the division
    // gives infinity, which is clamped to 1.
    CGFloat ratio = 0;
    if (visibleX < zone) {
        ratio = (zone - visibleX) / zone;
    } else if (visibleX > viewWidth - zone) {
        ratio = (visibleX - (viewWidth - zone)) / zone;
    }
    // A step that is not a number would carry into the copy's frame and the offset.
    autoScrollingDistance = finiteOrZero(clampedTo(ratio, 0, 1) * maxAutoScrollDistance);
}

void VantrelViewLayout::handleAdsorb() {
    const auto copy = draggingView;
    if (!copy) return;
    const CGRect frame = copy->frame();
    const CGFloat x0 = frame.origin.x;
    const CGFloat width = frame.size.width;
    CGFloat left = x0;
    // The left edge has priority; the right edge can move the copy only when the left has no
    // match.
    if (auto match = adsorbMatch(x0)) {
        // A snap happens once per arrival. With a line at 100 and the edge at 97, the copy and the
        // stored distance shift by 3; while the match stays 100, later moves follow the finger
        // without another pull or haptic.
        if (!startAdsorbPoint || !samePoint(*startAdsorbPoint, *match)) {
            draggingTouchToCenterTransform = draggingTouchToCenterTransform.translatedBy(*match - x0, 0);
            startAdsorbPoint = match;
            playLightImpact();
            adsorbTime = nowSince1970();
            left = *match;
        }
        if (auto rightMatch = adsorbMatch(x0 + width)) endAdsorbPoint = rightMatch;
    } else if (auto rightMatch = adsorbMatch(x0 + width)) {
        if (!endAdsorbPoint || !samePoint(*endAdsorbPoint, *rightMatch)) {
            // The right edge lands on the line: for a width of 50 and a line at 200, the left edge
            // goes to 150.
            left = *rightMatch - width;
            draggingTouchToCenterTransform = draggingTouchToCenterTransform.translatedBy(left - x0, 0);
            endAdsorbPoint = rightMatch;
            playLightImpact();
            adsorbTime = nowSince1970();
        }
    } else {
        // With neither edge near a line the remembered points are dropped, so coming back to the
        // same line snaps again. A time of zero also ends the sticky period in
        // movingDraggingViewGesture.
        startAdsorbPoint.reset();
        endAdsorbPoint.reset();
        adsorbTime = 0;
    }
    copy->setFrame(CGRect{left, frame.origin.y, width, frame.size.height});
}

// Returns the row for a height and sets onNewTrackState as a side effect. Empty, with the flag
// unchanged, when there is no view, data source or selected item.
std::optional<int64_t> VantrelViewLayout::targetSectionAtPointY(CGFloat y) {
    auto view = collectionView();
    if (!view || !dataSource() || !selectedIndexPath) return std::nullopt;
    const auto count = static_cast<int64_t>(sectionFrameDictionary.size());
    int64_t candidate;
    if (y <= 0) {
        candidate = 0;
    } else {
        // Below all frames the last entry, the new-track slot, is chosen. Frames touch and both
        // ends count, so a height on a shared border goes to the upper row.
        candidate = count - 1;
        for (int64_t key = 0; key < count; ++key) {
            auto it = sectionFrameDictionary.find(key);
            if (it != sectionFrameDictionary.end() && it->second.minY() <= y && y <= it->second.maxY()) {
                candidate = key;
                break;
            }
        }
    }
    const int64_t sections = view->numberOfSections();
    const int64_t allowed = std::max<int64_t>(0, maxTrackCount);
    // With 3 sections and a limit of 5, the slot has key 3, so the flag is set and 3 is returned
    // as the new section. With a limit of 3 there is no room, and the last row, 2, is returned
    // instead.
    if (candidate >= std::min(allowed, sections)) {
        if (sections >= allowed) {
            onNewTrackState = false;
            return allowed - 1;
        }
        onNewTrackState = true;
        return sections;
    }
    onNewTrackState = false;
    // An empty table gives a candidate of -1 for a positive height, which becomes row 0 here.
    return std::max<int64_t>(0, std::min(candidate, sections - 1));
}

// Limits x only on the left, where an item 80 wide keeps its centre at 40 or more; callers handle
// the track's end. Sizes are those of the item before it was enlarged.
CGPoint VantrelViewLayout::constrainedDraggingCenterIntentCenter(const CGPoint& intentCenter) const {
    auto view = collectionView();
    if (!view || !draggingLayoutAttributes) return intentCenter;
    const CGFloat width = draggingLayoutAttributes->frame.size.width;
    const CGFloat height = draggingLayoutAttributes->frame.size.height;
    const int64_t sections = view->numberOfSections();
    CGFloat lowest;
    // The lowest centre rests the item on the bottom of the new-track slot. When there are more
    // sections than rows laid out, the slot is not found and the limit is estimated from default
    // heights.
    if (auto slot = sectionFrameDictionary.find(sections); slot != sectionFrameDictionary.end()) {
        lowest = slot->second.maxY() - height / 2;
    } else {
        lowest = height / 2 + (spacingBetweenTracks + defaultEffectHeight) * static_cast<CGFloat>(sections);
    }
    return CGPoint{std::max(width / 2, intentCenter.x), std::min(lowest, std::max(height / 2, intentCenter.y)) - 1};
}

CGFloat VantrelViewLayout::draggingViewCenterYForSection(int64_t section) const {
    if (!draggingView) return 0;
    const CGFloat copyHeight = draggingView->frame().size.height;
    // Aligns the copy with the row's bottom, as items are. For a row from 44 to 96 and a copy 48
    // tall, 70 + (52 - 48) / 2 = 72, so the copy ends at 72 + 24 = 96.
    if (auto row = sectionFrameDictionary.find(section); row != sectionFrameDictionary.end())
        return row->second.midY() + (row->second.size.height - copyHeight) / 2;
    return (static_cast<CGFloat>(section) + 0.5) * (spacingBetweenTracks + defaultEffectHeight);
}

void VantrelViewLayout::checkDraggingViewPlacableSection(int64_t section) {
    // Placement is allowed unless the data source refuses it. A new track is not asked about,
    // since nothing there can be in the way.
    bool placable = true;
    auto view = collectionView();
    const auto source = dataSource();
    if (view && source && selectedIndexPath && draggingView && !onNewTrackState) {
        if (auto attributes = layoutAttributesForItemAt(*selectedIndexPath)) {
            // The left edge at the item's normal size.
            const CGFloat x =
                draggingView->frame().minX() + attributes->frame.size.width * (scaleOnDragging - 1);
            const auto [start, end] = adsorbHint();
            placable = source->collectionViewCheckDraggableViewFromIndexPath(*view, *selectedIndexPath, section, x,
                                                                             start, end);
        }
    }
    // endDraggingGesture relies on this stored answer for drops on existing rows, so it has to be
    // refreshed after each change of the copy's position.
    draggingViewPlacable = placable;
    if (draggingView)
        draggingView->updateDragState(placable ? VantrelDrageState::dragging : VantrelDrageState::invalid);
}

// ---- helpers ----

std::optional<CGFloat> VantrelViewLayout::adsorbMatch(CGFloat edge) const {
    auto view = collectionView();
    const auto source = dataSource();
    if (!view || !source || !selectedIndexPath) return std::nullopt;
    const auto& candidates = source->horizontalAdsorbTimeListWithSelectIndexPath(selectedIndexPath, false);
    if (candidates.empty()) return std::nullopt;
    const CMTime videoDuration = source->timelineVideoDuration();
    const CGFloat width = finiteOrZero(source->timelineTrackWidth());
    CGFloat best = kAdsorbDistance;
    std::optional<CGFloat> match;
    for (const CMTime& time : candidates) {
        const CGFloat x = xForTime(time, videoDuration, width);
        const CGFloat distance = std::fabs(x - edge);
        // Each closer candidate narrows the search, which starts at kAdsorbDistance. On a tie the
        // later one wins: with lines at 100 and 106 both in reach, an edge at 103 matches 106.
        if (distance <= best) {
            best = distance;
            match = x;
        }
    }
    return match;
}

// Tells the data source which edge lies on a snap line, so at most one of the pair is set and the
// start edge goes first. The distance is tested again because a remembered point may be one the
// copy has since left.
std::pair<std::optional<CGFloat>, std::optional<CGFloat>> VantrelViewLayout::adsorbHint() const {
    if (!draggingView) return {};
    const CGRect frame = draggingView->frame();
    if (startAdsorbPoint && std::fabs(*startAdsorbPoint - frame.minX()) <= kAdsorbHintTolerance)
        return {startAdsorbPoint, std::nullopt};
    if (endAdsorbPoint && std::fabs(*endAdsorbPoint - frame.maxX()) <= kAdsorbHintTolerance)
        return {std::nullopt, endAdsorbPoint};
    return {};
}

void VantrelViewLayout::startAutoScrollTimer() {
    // Called on each move inside an edge zone, so a running timer is kept; restarting it would
    // delay the next tick every time the finger moves.
    if (scrollTimer) return;
    auto weak = weakSelf<VantrelViewLayout>();
    scrollTimer = platform::Timer::scheduledTimer(kAutoScrollInterval, true, [weak] {
        if (auto self = weak.lock()) self->handleAutoScroll();
    });
}

void VantrelViewLayout::stopAutoScrollTimer() {
    if (!scrollTimer) return;
    scrollTimer->invalidate();
    // Resetting matters as much as invalidating, because a non-null scrollTimer is how the other
    // methods know that auto scroll is running.
    scrollTimer.reset();
}

// Safe to reach with or without a copy. Snap points and edge zones are left alone, since the next
// drag sets them again when it makes its copy.
void VantrelViewLayout::clearDragging() {
    selectedIndexPath.reset();
    if (draggingView) {
        draggingView->removeFromSuperview();
        draggingView.reset();
    }
    draggingTouchToCenterTransform = platform::CGAffineTransform::identity();
    draggingLayoutAttributes.reset();
    onNewTrackState = false;
    stopAutoScrollTimer();
}

}  // namespace vantrel
