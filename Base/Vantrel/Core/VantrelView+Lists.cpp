// The editor view's clips and tracks: the track width from the clips and the scale, tracks
// from a flat item list, and the reload that follows a model change.
#include <cmath>

#include "Core/Model/EffectModel/VantrelTransformEffectModel.h"
#include "Core/VantrelView.h"

namespace vantrel {

namespace {

// Tracks a new item list always has, empty ones padding it.
constexpr size_t kMinimumTrackCount = 4;
// The share of one thumbnail's width the drag auto-scroll may move per step.
constexpr double kAutoScrollShareOfThumb = 0.3;

}  // namespace

void VantrelView::caculateTrackWith() {
    CMTime total = CMTime::zero();
    for (const auto& clip : videoClipList) {
        if (clip) total = total + (clip->endClipTime - clip->startClipTime);
    }
    videoDuration = total;
    // A scale that is no positive time gives no track rather than a negative or NaN one.
    const double width = isUsableScale(perThumbDuration_)
                             ? videoDuration.seconds() * perThumbWidth_ / perThumbDuration_.seconds()
                             : 0;
    trackWidth = std::isfinite(width) ? std::round(width) : 0;

    const auto& layout = flowLayout();
    layout->trackWidth = trackWidth;
    double distance = 0;
    if (videoDuration > CMTime::zero() && trackWidth != 0) {
        distance = (perThumbDuration_.seconds() / videoDuration.seconds()) * trackWidth * kAutoScrollShareOfThumb;
        if (!std::isfinite(distance)) distance = 0;
    }
    layout->maxAutoScrollDistance = distance;
    layout->defaultEffectHeight = defaultEffectHeight;
}

void VantrelView::setupEffectSectionListWithModelList(const ModelList& modelList) {
    auto sections = VantrelTransformEffectModel::generateSectionListWithModelList(modelList);
    while (sections.size() < kMinimumTrackCount) sections.push_back(VantrelSectionModel::make());
    forgetAdsorbTimeList();
    effectSectionList = std::move(sections);
}

VantrelView::ModelList VantrelView::modelsOfSections(const SectionList& sections) {
    ModelList models;
    for (const auto& track : sections) {
        if (!track) continue;
        models.insert(models.end(), track->effectList().begin(), track->effectList().end());
    }
    return models;
}

VantrelView::ModelList VantrelView::allEffectModels() const { return modelsOfSections(effectSectionList); }

void VantrelView::reloadCollectionViewQuietly() {
    forgetAdsorbTimeList();
    if (!isScrolling_) {
        ignoreSeekCallback = true;
        ignoreSynLinkageScrollView = true;
    }
    const auto& view = collectionView();
    view->reloadData();
    view->layoutIfNeeded();
}

void VantrelView::adjustSectionItemList() {
    forgetAdsorbTimeList();
    while (effectSectionList.size() >= 2 &&
           (!effectSectionList.back() || effectSectionList.back()->itemCount() == 0)) {
        effectSectionList.pop_back();
    }
}

void VantrelView::updateWithEffectModelList(const ModelList& modelList) { updateWithEffectModelList(modelList, true); }

void VantrelView::updateWithEffectModelList(const ModelList& modelList, bool needReload) {
    setupEffectSectionListWithModelList(modelList);
    if (!needReload) {
        keepSelectionOnItsItem();
        return;
    }
    caculateTrackWith();
    reloadAfterTrackChange();
}

void VantrelView::updateWithVideoClipList(const ClipList& clips, bool needUpdateEffect) {
    forgetAdsorbTimeList();
    const auto models = allEffectModels();
    if (needUpdateEffect && !models.empty() && !videoClipList.empty()) {
        setupEffectSectionListWithModelList(
            VantrelTransformEffectModel::transformEffectListFromVideoClipList(models, videoClipList, clips));
    }
    videoClipList = clips;
    if (selectedIndexPath) {
        switchHighlightedStateIndexPath(std::nullopt, false, true, EffectInteractionType::invoke());
    }
    caculateTrackWith();
    const auto& view = collectionView();
    const CGPoint offset = view->contentOffset();
    reloadCollectionViewQuietly();
    // In points, not in time; this set also stops an animation of the view's own.
    view->setContentOffset(offset);
    isScrolling_ = false;
    ignoreEndScrollingAnimationCallback = false;
}

}  // namespace vantrel
