// The editor view's lookups and host selection, the selection kept on its item across track
// changes, and the scrolls that bring an item's row into view or put a time, an item's start
// or its end under the playhead.
#include "Core/Constants/VantrelConstants.h"
#include "Core/VantrelView.h"

namespace vantrel {

// ---- lookups ----

std::optional<VantrelView::IndexPath> VantrelView::indexPathOfModelID(const std::string& modelID) const {
    // Tracks are searched top down and each track from its first item, so with a duplicated
    // modelID the earliest one is found. Null tracks and items are skipped but still counted,
    // which keeps the returned indices valid for effectSectionList.
    for (size_t section = 0; section < effectSectionList.size(); ++section) {
        const auto& track = effectSectionList[section];
        if (!track) continue;
        const auto& items = track->effectList();
        for (size_t item = 0; item < items.size(); ++item) {
            if (items[item] && items[item]->modelID == modelID) {
                return IndexPath{static_cast<int64_t>(section), static_cast<int64_t>(item)};
            }
        }
    }
    return std::nullopt;
}

// Resolved through the index path, so the result is the very object held in the tracks, or null
// when no track has the ID.
VantrelView::Model VantrelView::effectModelWithModelID(const std::string& modelID) const {
    const auto path = indexPathOfModelID(modelID);
    return path ? itemAt(*path) : nullptr;
}

// ---- selection ----

void VantrelView::selectEffectWithModel(const Model& model) {
    if (model) selectEffectWithModelID(model->modelID);
}

void VantrelView::selectEffectWithModelID(const std::string& modelID) {
    // An unknown ID must change nothing: a running trim goes on and the present selection stays.
    if (!indexPathOfModelID(modelID)) return;
    if (auto gesture = adjustingPanGesture_) {
        // The trim ends here, writing its frame into the trimmed item; only then is the
        // finger's pan stopped, so a late cancel finds no trim to write into the new item.
        cancelAditingStateIfNeed();
        // Disabling a recognizer cancels its current touch; enabling it again at once leaves it
        // ready for the next one.
        gesture->setEnabled(false);
        gesture->setEnabled(true);
    }
    // Found again: the trim's end may have changed the tracks.
    const auto path = indexPathOfModelID(modelID);
    if (!path) return;
    switchHighlightedStateIndexPath(path, true, false, EffectInteractionType::invoke());
    // During an animation this is left out: the target would take the present x and the running
    // scroll's y, so it would cut that scroll short without reaching the row.
    if (!isScrolling_) scrollToEffectYPositionWithModelID(modelID, true, true);
}

// Clears the selection without telling the host.
void VantrelView::deselectCurrentEffect() {
    switchHighlightedStateIndexPath(std::nullopt, false, false, EffectInteractionType::invoke());
}

// After the tracks were rebuilt, the old index path may point at another item, so the selection is
// found again by modelID. An item that moved from track 0, index 2 to track 1, index 0 stays
// selected there.
void VantrelView::keepSelectionOnItsItem() {
    if (!selectedModel_) return;
    if (const auto path = indexPathOfModelID(selectedModel_->modelID)) {
        selectedIndexPath = path;
        // The rebuilt list may hold a new object under the same ID; later edits must go to the one
        // in the tracks.
        selectedModel_ = itemAt(*path);
    } else {
        // The item is gone, which the host did not ask for as a deselection, so it is notified
        // here.
        switchHighlightedStateIndexPath(std::nullopt, false, true, EffectInteractionType::invoke());
    }
}

// ---- vertical visibility ----

VantrelView::CGFloat VantrelView::visibleYForFrame(const CGRect& frame) const {
    // Gives the offset that shows the row, or the present y when no scroll is needed. A row at y
    // 15 with a top inset of 10 and an offset of 20 gives 5. The top edge is tested first, so a
    // row cut at both ends is shown from its top. collectionView_ is dereferenced untested and
    // must exist by now.
    const auto& view = *collectionView_;
    const CGFloat y = view.contentOffset().y;
    const CGFloat top = view.contentInset().top;
    const CGFloat height = view.bounds().size.height;
    if (frame.minY() - top < y) return frame.minY() - top;
    if (y + height + top < frame.maxY()) return frame.maxY() - height - top;
    return y;
}

void VantrelView::scrollToEffectYPositionWithModelID(const std::string& modelID, bool animated,
                                                     bool ignoreCallback) {
    const auto path = indexPathOfModelID(modelID);
    if (!path) return;
    auto attributes = flowLayout()->layoutAttributesForItemAt(*path);
    if (!attributes) return;
    const CGPoint current = collectionView()->contentOffset();
    const CGPoint target{current.x, visibleYForFrame(attributes->frame)};
    // Already in view: returning here keeps the primitive from sending an end seek for a scroll
    // that moves nothing.
    if (target == current) return;
    setCollectionViewContentOffset(target, animated, ignoreCallback, ignoreCallback);
}

// ---- the playhead ----

void VantrelView::scrollToMillisecondAnimated(const CMTime& time, bool animated, bool ignoreCallback) {
    const auto& view = collectionView();
    // The playhead sits one left inset in from the view's edge. With 10 s on a 1000-point track
    // and an inset of 200, the time 4 s lies at 400 and needs the offset 200.
    const CGFloat x = positionOfTime(time) - view->contentInset().left;
    setCollectionViewContentOffset({x, view->contentOffset().y}, animated, ignoreCallback, ignoreCallback);
}

void VantrelView::scrollToEffectStartPositionWithModelID(const std::string& modelID, bool animated, bool ignoreSeek,
                                                         bool ignoreSynLinkage, std::function<void()> completion) {
    scrollToEffectEdgeWithModelID(modelID, false, animated, ignoreSeek, ignoreSynLinkage, std::move(completion));
}

void VantrelView::scrollToEffectEndPositionWithModelID(const std::string& modelID, bool animated, bool ignoreSeek,
                                                       bool ignoreSynLinkage, std::function<void()> completion) {
    scrollToEffectEdgeWithModelID(modelID, true, animated, ignoreSeek, ignoreSynLinkage, std::move(completion));
}

void VantrelView::scrollToEffectEdgeWithModelID(const std::string& modelID, bool toEnd, bool animated,
                                                bool ignoreSeek, bool ignoreSynLinkage,
                                                std::function<void()> completion) {
    const auto path = indexPathOfModelID(modelID);
    auto model = path ? itemAt(*path) : nullptr;
    auto attributes = model ? flowLayout()->layoutAttributesForItemAt(*path) : nullptr;
    // With no item or no layout for it there is nothing to scroll to, and the completion runs at
    // once, inside this call.
    if (!attributes) {
        if (completion) completion();
        return;
    }
    const auto& view = collectionView();
    const CGRect& frame = attributes->frame;
    const CGFloat left = view->contentInset().left;
    CGFloat x = frame.minX() - left;
    CMTime target = model->startTime;
    if (toEnd) {
        target = model->startTime + model->duration;
        x = frame.maxX() - left;
        // For an item from 100 to 300 on a 1000-point track with an inset of 200, the end offset
        // is 99 rather than 100, and the time is drawn back by VantrelPrecision(). An item ending
        // at 1000 keeps the offset 800 and its full end time.
        if (frame.maxX() != trackWidth) {
            // Inside the track the playhead stops on the item, not on what follows it.
            x -= 1;
            target = target - VantrelPrecision();
        }
    }
    // Must be set before the scroll starts: the primitive compares it with the host's playback
    // time, and the scroll's end reports it instead of a time worked out from points.
    seekPositionForScrollEnd = target;

    // The view may already stand at the right point while the host plays another time; the scroll
    // is then still run for the seek it sends.
    bool seekNeeded = false;
    if (auto source = dataSource.lock()) {
        const auto playback = source->currentPlaybackTime();
        seekNeeded = playback && *playback != target;
    }
    const CGPoint point{x, visibleYForFrame(frame)};
    if (seekNeeded || point != view->contentOffset()) {
        // Stored before the call, because a scroll without animation ends inside it and takes the
        // completion from there.
        scrollCompletion = std::move(completion);
        setCollectionViewContentOffset(point, animated, ignoreSeek, ignoreSynLinkage);
        return;
    }
    // No scroll will use this target up, and left in place it would be reported at the end of the
    // next, unrelated one.
    seekPositionForScrollEnd.reset();
    if (completion) completion();
}

void VantrelView::scrollToEffectInsideWithModelID(const std::string& modelID, bool animated, bool ignoreCallback,
                                                  std::function<void()> completion) {
    const auto path = indexPathOfModelID(modelID);
    auto attributes = path ? flowLayout()->layoutAttributesForItemAt(*path) : nullptr;
    if (!attributes) {
        if (completion) completion();
        return;
    }
    const auto& view = collectionView();
    const CGFloat playhead = view->contentOffset().x + view->contentInset().left;
    const CGRect& frame = attributes->frame;
    // The one-point margin matches the end scroll, which stops a point inside the item. For an
    // item from 100 to 300, a playhead at 299 or beyond goes to the end, one at 101 or before goes
    // to the start, and one between them stays where it is.
    if (playhead >= frame.maxX() - 1) {
        scrollToEffectEndPositionWithModelID(modelID, animated, ignoreCallback, ignoreCallback, std::move(completion));
    } else if (playhead <= frame.minX() + 1) {
        scrollToEffectStartPositionWithModelID(modelID, animated, ignoreCallback, ignoreCallback,
                                               std::move(completion));
    } else if (completion) {
        completion();
    }
}

}  // namespace vantrel
