// The editor view's answers to its layout: snap candidates, the floating copy, placement
// checks, the two drops, the start and end of a long press, taps and double taps.
#include <cmath>

#include "Core/Cell/VantrelContainerViewForType.h"
#include "Core/Model/EffectModel/VantrelInterspace.h"
#include "Core/Model/EffectModel/VantrelViewCheckModel.h"
#include "Core/VantrelView.h"
#include "Platform/UIKit/UIImpactFeedbackGenerator.h"

namespace vantrel {

namespace {

// How close in points a snap point must lie to a candidate to take its time.
constexpr platform::CGFloat kAdsorbDistance = 6;

}  // namespace

// Slot 0 is the video's start and slot 1 the playhead; the clip ends and then the other items'
// edges follow. The returned reference is to a member that the next call may rewrite, so it should
// not be held across calls.
const std::vector<VantrelView::CMTime>& VantrelView::sharedAdsorbTimeList(const std::optional<IndexPath>& indexPath) {
    auto model = indexPath ? itemAt(*indexPath) : nullptr;
    // The item is forgotten together with the emptied list. If the list still counted as kept, a
    // later call in the same drag would write slot 1 of an empty vector.
    if (!model) {
        forgetAdsorbTimeList();
        adsorbTimeList_.clear();
        return adsorbTimeList_;
    }
    // Outside a drag each call rebuilds the list. During one it is reused only while both the
    // object and its ID match, which spares a walk over all tracks for each movement.
    const bool kept = isDragging_ && adsorbTimeListItem_ == model && adsorbTimeListItemID_ == model->modelID;
    if (!kept) {
        adsorbTimeList_.clear();
        // The second zero only reserves slot 1, which is overwritten with the playhead time before
        // returning.
        adsorbTimeList_.push_back(CMTime::zero());
        adsorbTimeList_.push_back(CMTime::zero());
        // Clips lie end to end, so each end is the running sum of the trimmed lengths: clips of 4
        // s and 3 s give 4 s and 7 s.
        CMTime clipEnd = CMTime::zero();
        for (const auto& clip : videoClipList) {
            if (!clip) continue;
            clipEnd = clipEnd + (clip->endClipTime - clip->startClipTime);
            adsorbTimeList_.push_back(clipEnd);
        }
        for (const auto& track : effectSectionList) {
            if (!track) continue;
            for (const auto& other : track->effectList()) {
                // Without this skip the item would find its own old edges among the candidates and
                // stick to where it already lies.
                if (!other || other->modelID == model->modelID) continue;
                adsorbTimeList_.push_back(other->startTime);
                adsorbTimeList_.push_back(other->startTime + other->duration);
            }
        }
        adsorbTimeListItem_ = model;
        adsorbTimeListItemID_ = model->modelID;
    }
    // The playhead moves during a drag (auto-scroll): always read afresh.
    adsorbTimeList_[1] = currentVideoTime();
    return adsorbTimeList_;
}

const std::vector<VantrelView::CMTime>& VantrelView::horizontalAdsorbTimeListWithSelectIndexPath(
    const std::optional<IndexPath>& indexPath, bool needModelAdsorbTime) {
    const auto& shared = sharedAdsorbTimeList(indexPath);
    // A list that is not empty proves that the index path is set and has an item, since the shared
    // list always holds at least slots 0 and 1 for one. The dereferences below rely on that.
    if (!needModelAdsorbTime || shared.empty()) return shared;
    auto own = itemAt(*indexPath)->adsorbTimeList();
    if (!own) return shared;
    // The own times go into a second member, so they never mix into the shared list that is kept
    // through the drag, and the returned reference outlives this call.
    adsorbTimeListWithOwn_ = shared;
    adsorbTimeListWithOwn_.insert(adsorbTimeListWithOwn_.end(), own->begin(), own->end());
    return adsorbTimeListWithOwn_;
}

// Candidates are compared in points, not seconds, so the reach on screen is the same at any zoom.
// A candidate exactly 6 points away still counts, and on equal distance the later one wins: for x
// = 100, candidates at 96, 103 and 97 are 4, 3 and 3 points away, and 97 is taken. The item's own
// times come last and so win ties against the shared ones.
std::optional<VantrelView::CMTime> VantrelView::resolvedAdsorbTime(const IndexPath& indexPath, CGFloat x) {
    if (!std::isfinite(x)) return std::nullopt;
    std::optional<CMTime> choice;
    CGFloat best = kAdsorbDistance;
    auto consider = [&](const CMTime& time) {
        const CGFloat distance = std::abs(positionOfTime(time) - x);
        if (distance <= best) {
            choice = time;
            best = distance;
        }
    };
    const auto& shared = sharedAdsorbTimeList(indexPath);
    for (const auto& time : shared) consider(time);
    if (!shared.empty()) {
        if (auto own = itemAt(indexPath)->adsorbTimeList()) {
            for (const auto& time : *own) consider(time);
        }
    }
    return choice;
}

// The start edge has priority; the end edge is tried only when the start finds no candidate. A
// time found for the end is moved back by the duration: an end snapping to 10 s on a 3 s item
// gives a start of 7 s. With no snap the raw position decides. The placement check and both drops
// use this, so a drop lands where the check was asked about.
VantrelView::CMTime VantrelView::proposedStartTime(const IndexPath& indexPath, const VantrelBaseModel& model,
                                                   CGFloat atOriginX, std::optional<CGFloat> startAdsorbPoint,
                                                   std::optional<CGFloat> endAdsorbPoint) {
    if (startAdsorbPoint) {
        if (auto time = resolvedAdsorbTime(indexPath, *startAdsorbPoint)) return *time;
    }
    if (endAdsorbPoint) {
        if (auto time = resolvedAdsorbTime(indexPath, *endAdsorbPoint)) return *time - model.duration;
    }
    return timeAtPosition(atOriginX);
}

// The neighbour is the item before in the same track or, for a track's first item, the last item
// of the track above: (2, 0) gives the last item of section 1. The first item of section 0 has
// none.
VantrelView::Model VantrelView::previousEffectAt(int64_t section, int64_t item) const {
    if (item >= 1) return itemAt({section, item - 1});
    if (section >= 1) {
        const auto& above = effectSectionList[static_cast<size_t>(section - 1)];
        return above ? above->lastItem() : nullptr;
    }
    return nullptr;
}

void VantrelView::reloadAfterDragChange() {
    reloadCollectionViewQuietly();
    arLayerBackgroundView()->setHidden(true);
}

// Builds a new container instead of lifting the cell's own view, so the cell stays in the
// collection. It needs a cell on screen, because the copy takes over its frame; otherwise there is
// no copy.
std::shared_ptr<VantrelBaseContainerView> VantrelView::collectionViewCaptureDraggableViewAtIndexPath(
    platform::UICollectionView& view, const IndexPath& indexPath) {
    auto cell = view.cellForItemAt(indexPath);
    if (!cell) return nullptr;
    auto model = itemAt(indexPath);
    if (!model) return nullptr;
    auto container = containerViewForType(model->effectType, perThumbWidth_, perThumbDuration_);
    // The data source is set before configModel, so it is already in place if the configuration
    // asks for it.
    container->dataSource =
        std::static_pointer_cast<VantrelBaseContainerViewDataSource>(strongSelfIfAlive());
    container->layer()->setBorderWidth(0);
    container->setFrame(cell->frame());
    container->configModel(model);
    return container;
}

// Only asks the rules: it passes the proposed start, the duration and the target track as an
// interspace and leaves the item's start and track unchanged.
bool VantrelView::collectionViewCheckDraggableViewFromIndexPath(platform::UICollectionView& view,
                                                                const IndexPath& indexPath, int64_t toSection,
                                                                CGFloat atOriginX,
                                                                std::optional<CGFloat> startAdsorbPoint,
                                                                std::optional<CGFloat> endAdsorbPoint) {
    (void)view;
    auto model = itemAt(indexPath);
    if (!model) return false;
    const CMTime start = proposedStartTime(indexPath, *model, atOriginX, startAdsorbPoint, endAdsorbPoint);
    auto check = VantrelViewCheckModel::make();
    check->checkModel = model;
    check->effectSectionList = effectSectionList;
    check->videoClipList = videoClipList;
    check->moveToInterspace = VantrelInterspace::make(start, model->duration, toSection);
    return VantrelBaseModel::checkMovableWithCheckModel(check);
}

void VantrelView::collectionViewDidMoveItemAtIndexPath(platform::UICollectionView& view, const IndexPath& indexPath,
                                                       int64_t toSection, CGFloat atOriginX,
                                                       std::optional<CGFloat> startAdsorbPoint,
                                                       std::optional<CGFloat> endAdsorbPoint) {
    (void)view;
    forgetAdsorbTimeList();
    auto model = itemAt(indexPath);
    const auto trackCount = static_cast<int64_t>(effectSectionList.size());
    // All checks come before the first change, so a refused drop leaves the item in its old place.
    if (!model || toSection < 0 || toSection >= trackCount) return;
    const auto& target = effectSectionList[static_cast<size_t>(toSection)];
    if (!target) return;

    // This must run before the removal: the snap lookup finds the item through indexPath, which
    // would name another item or none afterwards.
    model->startTime = proposedStartTime(indexPath, *model, atOriginX, startAdsorbPoint, endAdsorbPoint);
    model->layerIndex = toSection;
    effectSectionList[static_cast<size_t>(indexPath.section)]->removeSafe(indexPath.item);
    // After the removal, so a move within one track counts the shortened list; an item
    // starting at the same time stays in front.
    int64_t insertion = target->itemCount();
    // Finds the first item that starts strictly later and inserts before it, which keeps a track
    // sorted by start time. With starts at 0, 4 and 8 s, an item dropped at 4 s gets index 2; if
    // nothing starts later it goes to the end.
    for (int64_t index = 0; index < target->itemCount(); ++index) {
        if (target->effectList()[static_cast<size_t>(index)]->startTime > model->startTime) {
            insertion = index;
            break;
        }
    }
    target->insertItem(model, insertion);
    adjustSectionItemList();
    // The drag stays open until the long press ends, so its path has to follow the item to the new
    // place.
    draggingIndexPath = IndexPath{toSection, insertion};
    keepSelectionOnItsItem();
    reloadAfterDragChange();
    showTimelineDurationHandlerViewsIfNeeded();

    // The host is told after the tracks and the reload are done, so it can read the view's new
    // state. The layer index is written again first, so the host sees the drop's section whatever
    // the steps in between did to it.
    if (auto host = delegate.lock()) {
        auto previous = previousEffectAt(toSection, insertion);
        model->layerIndex = toSection;
        host->vantrelViewDidMoveEffect(*this, model, previous);
    }
}

void VantrelView::collectionViewDidMoveItemAtIndexPath(platform::UICollectionView& view, const IndexPath& indexPath,
                                                       CGFloat toNewTrackAtOriginX,
                                                       std::optional<CGFloat> startAdsorbPoint,
                                                       std::optional<CGFloat> endAdsorbPoint) {
    (void)view;
    forgetAdsorbTimeList();
    auto model = itemAt(indexPath);
    if (!model) return;

    model->startTime = proposedStartTime(indexPath, *model, toNewTrackAtOriginX, startAdsorbPoint, endAdsorbPoint);
    // Read before the new track is appended, so the count is the index that track will get: with
    // tracks 0 to 2 it becomes 3, below all others.
    const auto newSection = static_cast<int64_t>(effectSectionList.size());
    model->layerIndex = newSection;
    effectSectionList[static_cast<size_t>(indexPath.section)]->removeSafe(indexPath.item);
    auto track = VantrelSectionModel::make();
    track->addItem(model, true);
    effectSectionList.push_back(track);
    adjustSectionItemList();
    draggingIndexPath = IndexPath{newSection, 0};
    keepSelectionOnItsItem();
    reloadAfterDragChange();
    showTimelineDurationHandlerViewsIfNeeded();

    if (auto host = delegate.lock()) {
        // The item is alone in its track, so the neighbour reported is the last item of the track
        // above.
        auto previous = previousEffectAt(newSection, 0);
        model->layerIndex = newSection;
        host->vantrelViewDidMoveEffect(*this, model, previous);
    }
}

void VantrelView::collectionViewStartLongPressItemAt(platform::UICollectionView& view, const IndexPath& indexPath) {
    (void)view;
    forgetAdsorbTimeList();
    // From here until the long press ends, the snap times are kept between calls; they were
    // forgotten just above so that the drag starts with a fresh list.
    isDragging_ = true;
    auto feedback = platform::UIImpactFeedbackGenerator::make(platform::UIImpactFeedbackStyle::light);
    feedback->prepare();
    feedback->impactOccurred();
    switchHighlightedStateIndexPath(std::nullopt, false, true, EffectInteractionType::drag());
    draggingIndexPath = indexPath;
    reloadAfterDragChange();
    auto host = delegate.lock();
    auto model = itemAt(indexPath);
    // The model is remembered only when a host was there to hear of the start, so the end is
    // reported only for a drag whose start was reported.
    if (host && model) {
        draggingModel = model;
        host->vantrelViewDidStartLongPressEffect(*this, model);
    }
}

void VantrelView::collectionViewEndLongPress(platform::UICollectionView& view) {
    (void)view;
    forgetAdsorbTimeList();
    isDragging_ = false;
    // The model is taken out of the member before the host is called, so a second end, even one
    // triggered from within that call, reports nothing.
    auto dragged = std::exchange(draggingModel, nullptr);
    if (auto host = delegate.lock(); host && dragged) host->vantrelViewDidEndLongPressEffect(*this, dragged);
    draggingIndexPath.reset();
    reloadAfterDragChange();
    const auto& collection = collectionView();
    // Adding the left inset turns the scroll offset into a content position: an offset of -180
    // with an inset of 180 is position 0. The seek goes out last, once the drag state is cleared.
    notifyIfNeededMillisecond(timeAtPosition(collection->contentOffset().x + collection->contentInset().left),
                              VantrelViewDraggingState::end);
}

void VantrelView::collectionViewDidTap(platform::UICollectionView& view, const CGPoint& point) {
    (void)view;
    if (auto host = delegate.lock()) host->vantrelViewDidTapAtTime(*this, timeAtPosition(point.x));
}

// An item that is not clickable is only reported, and the selection stays. Otherwise a tap with
// nothing selected selects the item, a tap on the selected item clears the selection, and the
// rest, such as another item or no item at all, passes its path on as a background tap. With (0,
// 1) selected, tapping (0, 2) takes that last branch.
void VantrelView::collectionViewDidTapItemAt(platform::UICollectionView& view,
                                             const std::optional<IndexPath>& indexPath) {
    (void)view;
    auto model = indexPath ? itemAt(*indexPath) : nullptr;
    if (model && !model->isClickable) {
        if (auto host = delegate.lock()) {
            host->vantrelViewDidTapLockedEffect(*this, model,
                                                EffectInteractionType::tap(EffectInteractionClickType::effect(model)));
        }
        return;
    }
    if (!selectedIndexPath && indexPath) {
        switchHighlightedStateIndexPath(indexPath, true, true,
                                        EffectInteractionType::tap(EffectInteractionClickType::effect(model)));
    } else if (indexPath && indexPath == selectedIndexPath) {
        switchHighlightedStateIndexPath(std::nullopt, false, true,
                                        EffectInteractionType::tap(EffectInteractionClickType::effect(nullptr)));
    } else {
        switchHighlightedStateIndexPath(indexPath, true, true,
                                        EffectInteractionType::tap(EffectInteractionClickType::background()));
    }
}

void VantrelView::collectionViewDidTapLockItemAt(platform::UICollectionView& view, const IndexPath& indexPath) {
    (void)view;
    auto model = itemAt(indexPath);
    // Either flag is enough here, whereas the plain tap above tests only isClickable, so a locked
    // item that is clickable can still be selected there. This answer never changes the selection.
    if (!model || !(model->isLocked || !model->isClickable)) return;
    if (auto host = delegate.lock()) {
        host->vantrelViewDidTapLockedEffect(*this, model,
                                            EffectInteractionType::tap(EffectInteractionClickType::effect(model)));
    }
}

// Reports the item and the time under the finger, taken from the x position alone; a double tap
// outside any item is dropped, and the selection is left as it is.
void VantrelView::collectionViewDoubleClick(platform::UICollectionView& view,
                                            const std::optional<IndexPath>& indexPath, const CGPoint& in) {
    (void)view;
    if (!indexPath) return;
    auto model = itemAt(*indexPath);
    if (!model) return;
    if (auto host = delegate.lock()) host->vantrelViewDidDoubleTapEffect(*this, model, timeAtPosition(in.x));
}

void VantrelView::collectionViewAutoScrollToContentOffset(platform::UICollectionView& view,
                                                          const CGPoint& contentOffset) {
    (void)view;
    setCollectionViewContentOffset(contentOffset, false, false, false);
}

}  // namespace vantrel
