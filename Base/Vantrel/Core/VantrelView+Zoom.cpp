// The editor view's time scale: set at once, or by a pinch the host forwards, during which
// one overlay per item is stretched over the hidden cells and the time under the playhead
// stays put; the pinch's end reloads once at the new scale.
#include <cmath>

#include "Core/Cell/VantrelContainerViewForType.h"
#include "Core/VantrelView.h"

namespace vantrel {

bool VantrelView::isUsableScale(const CMTime& perThumbDuration) {
    // The time type orders invalid and +infinity above zero: only a finite positive number
    // of seconds is a scale.
    const double seconds = perThumbDuration.seconds();
    return std::isfinite(seconds) && seconds > 0;
}

void VantrelView::updateWithPerThumbDuration(const CMTime& perThumbDuration, bool needReload) {
    if (!isUsableScale(perThumbDuration)) return;
    ignoreSynLinkageScrollView = true;
    ignoreSeekCallback = true;
    perThumbDuration_ = perThumbDuration;
    if (needReload) {
        caculateTrackWith();
        reloadCollectionViewQuietly();
    }
    showTimelineDurationHandlerViewsIfNeeded();
}

void VantrelView::updatePerThumbDurationWithPerThumbDuration(const std::optional<CMTime>& perThumbDuration,
                                                             platform::UIGestureRecognizer::State state) {
    using State = platform::UIGestureRecognizer::State;
    if (state == State::began) {
        beginUpdatePerThumbDuration();
    } else if (state == State::changed) {
        if (perThumbDuration) updatingPerThumbDurationWithPerThumbDuration(*perThumbDuration);
    } else {
        endUpdatePerThumbDuration();
    }
}

void VantrelView::beginUpdatePerThumbDuration() {
    isUpdatingPerThumbDuration = true;
    const auto& view = collectionView();
    for (const auto& cell : view->visibleCells()) cell->setHidden(true);

    std::map<IndexPath, std::shared_ptr<VantrelBaseContainerView>> overlays;
    const auto& layout = flowLayout();
    auto self = std::static_pointer_cast<VantrelBaseContainerViewDataSource>(strongSelfIfAlive());
    for (size_t section = 0; section < effectSectionList.size(); ++section) {
        const auto& track = effectSectionList[section];
        if (!track) continue;
        for (int64_t item = 0; item < track->itemCount(); ++item) {
            const IndexPath path{static_cast<int64_t>(section), item};
            auto attributes = layout->layoutAttributesForItemAt(path);
            auto model = track->itemSafe(item);
            if (!attributes || !model) continue;
            auto overlay = containerViewForType(model->effectType, perThumbWidth_, perThumbDuration_);
            overlay->dataSource = self;
            overlay->configModel(model);
            overlay->setFrame(attributes->frame);
            view->insertSubviewBelowSubview(overlay, leftHandlerImageView());
            overlays[path] = overlay;
            if (selectedIndexPath == path) {
                overlay->isShowHighlightView = true;
                overlay->updateHighlightState(true);
            }
        }
    }
    containerViewsWhenPinchStart = std::move(overlays);
    perThumbDurationWhenPinchStart = perThumbDuration_;

    std::optional<CMTime> playback;
    if (auto source = dataSource.lock()) playback = source->currentPlaybackTime();
    videoTimeWhenPinchStart = playback ? *playback : currentVideoTime();
}

void VantrelView::updatingPerThumbDurationWithPerThumbDuration(const CMTime& perThumbDuration) {
    if (!isUsableScale(perThumbDuration)) return;
    perThumbDuration_ = perThumbDuration;
    caculateTrackWith();

    const double ratio = perThumbDurationWhenPinchStart.seconds() / perThumbDuration.seconds();
    const auto& layout = flowLayout();
    if (std::isfinite(ratio)) {
        for (const auto& [path, overlay] : containerViewsWhenPinchStart) {
            // Still the frame from before the pinch: the layout is not prepared meanwhile.
            auto attributes = layout->layoutAttributesForItemAt(path);
            if (!attributes) continue;
            const CGRect& before = attributes->frame;
            const CGRect frame{ratio * before.minX(), before.minY(), ratio * before.width(), before.height()};
            overlay->updatePerThumbWidth(perThumbWidth_, perThumbDuration, false);
            overlay->setFrame(frame);
            if (selectedIndexPath == path) moveHandlerViewsWithFrame(frame);
        }
    }

    const auto& view = collectionView();
    CGFloat x = positionOfTime(videoTimeWhenPinchStart);
    // At the very end the playhead stays 1 point inside the track, which still reads as the
    // end; a video without length keeps it at the start.
    if (videoTimeWhenPinchStart == videoDuration && videoDuration > CMTime::zero()) x -= 1;
    setCollectionViewContentOffset({x - view->contentInset().left, view->contentOffset().y}, false, true, true);
}

void VantrelView::moveHandlerViewsWithFrame(const CGRect& frame) {
    // Unrounded, so the handles follow the stretching overlay smoothly.
    const auto& left = leftHandlerImageView();
    const auto& right = rightHandlerImageView();
    const auto leftSize = left->frame().size;
    const auto rightSize = right->frame().size;
    left->setFrame({frame.minX() - leftSize.width, frame.midY() - leftSize.height / 2, leftSize.width,
                    leftSize.height});
    right->setFrame({frame.maxX(), frame.midY() - rightSize.height / 2, rightSize.width, rightSize.height});
    topLineView()->setFrame({frame.minX(), frame.minY(), frame.width(), 2});
    bottomLineView()->setFrame({frame.minX(), frame.minY() + frame.height() - 2, frame.width(), 2});
}

void VantrelView::endUpdatePerThumbDuration() {
    for (const auto& [path, overlay] : containerViewsWhenPinchStart) overlay->removeFromSuperview();
    isUpdatingPerThumbDuration = false;
    updateWithPerThumbDuration(perThumbDuration_, true);
}

}  // namespace vantrel
