/*
 * Implements copying, replacement, splitting and trim limits for items backed by a media source. A
 * virtual forwarder passes the request to a static rule, which casts the request's item, finds its
 * track by layerIndex and then computes from the item's source fields. A split changes the item in
 * place and adds a second one to the same track, while the trim rule only reads. Both depend on
 * the offset between mediaFileStartTime and mediaClipStartTime or on the fields behind it.
 */
#include "Core/Model/EffectModel/VantrelMediaModel.h"

#include "Core/Model/EffectModel/VantrelEditRuleSupport.h"
#include "Core/Model/EffectModel/VantrelViewCheckModel.h"
#include "Core/Model/EffectModel/VantrelViewCheckResultModel.h"

namespace vantrel {

std::shared_ptr<VantrelMediaModel> VantrelMediaModel::make() {
    return platform::make<VantrelMediaModel>();
}

CMTime VantrelMediaModel::mediaStartTimeOffset() const {
    return mediaFileStartTime - mediaClipStartTime;
}

// Source left over after the used piece: with a 10 s source, a clip start of 0, a file start of 2
// s and a clip duration of 5 s, this gives 10 - 2 - 5 = 3 s.
CMTime VantrelMediaModel::mediaEndTimeOffset() const {
    return mediaDuration - mediaStartTimeOffset() - mediaClipDuration;
}

std::shared_ptr<VantrelBaseModel> VantrelMediaModel::newInstance() const {
    return VantrelMediaModel::make();
}

// isReversed and canLoop are not carried over, so the copy keeps what its own constructor set.
void VantrelMediaModel::copyFieldsTo(VantrelBaseModel& copy) const {
    VantrelBaseModel::copyFieldsTo(copy);
    auto* media = dynamic_cast<VantrelMediaModel*>(&copy);
    if (!media) return;
    media->mediaClipStartTime = mediaClipStartTime;
    media->mediaClipDuration = mediaClipDuration;
    media->mediaFileStartTime = mediaFileStartTime;
    media->mediaDuration = mediaDuration;
    media->originMediaClipStartTime = originMediaClipStartTime;
    media->fadeInDuration = fadeInDuration;
    media->fadeOutDuration = fadeOutDuration;
    media->volume = volume;
}

bool VantrelMediaModel::isOfReceiverClass(const VantrelBaseModel& model) const {
    return dynamic_cast<const VantrelMediaModel*>(&model) != nullptr;
}

void VantrelMediaModel::inheritReplacementModel(const std::shared_ptr<VantrelBaseModel>& model) {
    // The class check is virtual: when a subclass instance runs this code, a plain media donor is
    // refused and nothing changes.
    if (!model || !isOfReceiverClass(*model)) return;
    auto* donor = dynamic_cast<const VantrelMediaModel*>(model.get());
    if (!donor) return;
    volume = donor->volume;
    fadeInDuration = donor->fadeInDuration;
    fadeOutDuration = donor->fadeOutDuration;
}

// Static rules are not virtual, so a subclass that does not override this forwarder gets the media
// split.
std::shared_ptr<VantrelViewCheckResultModel> VantrelMediaModel::splitEffectOfClass(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel) const {
    return VantrelMediaModel::splitEffectWithCheckModel(checkModel);
}

std::optional<VantrelTimeLimitPair> VantrelMediaModel::timeEdgeLimitOfClass(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration) const {
    return VantrelMediaModel::timeEdgeLimitWithCheckModel(checkModel, rightOutsideDuration);
}

std::shared_ptr<VantrelViewCheckResultModel> VantrelMediaModel::splitEffectWithCheckModel(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel) {
    const auto requested = checkModel ? checkModel->checkModel : nullptr;
    auto item = std::dynamic_pointer_cast<VantrelMediaModel>(requested);
    if (!item) return VantrelViewCheckResultModel::make(VantrelAddState::fail, requested);
    const auto start = item->startTime;
    const auto end = start + item->duration;
    const auto splitTime = checkModel->addStartTime;
    // Copied before the item is shortened and through its dynamic class, so splitting a music item
    // gives a music right half.
    auto right = std::dynamic_pointer_cast<VantrelMediaModel>(item->copyWith());
    if (!right) return VantrelViewCheckResultModel::make(VantrelAddState::fail, requested);
    // The right half goes to the item's own track, which must exist before anything changes.
    auto track = rules::trackAt(*checkModel, item->layerIndex);
    if (!track) return VantrelViewCheckResultModel::make(VantrelAddState::fail, requested);
    // Both halves must be strictly longer than minDuration. For an item from 10 s to 16 s with a
    // minimum of 1 s, a split at 12 s passes but one at exactly 11 s or 15 s fails.
    if (!(splitTime > start + item->minDuration && splitTime < end - item->minDuration)) {
        return VantrelViewCheckResultModel::make(VantrelAddState::fail, requested);
    }
    // The left half is shortened first because the right half's source position below reads the
    // new duration; end was computed earlier and still holds the old end. Splitting a 10 s to 16 s
    // item with file start 2 s at 14 s leaves 4 s on the left, and a right half of 2 s with file
    // start 6 s.
    item->duration = splitTime - start;
    right->startTime = splitTime;
    right->duration = end - splitTime;
    // Items compare equal by modelID, so the right half needs its own to be told apart from the
    // left.
    right->modelID = rules::newModelID();
    right->mediaFileStartTime = item->mediaFileStartTime + item->duration;
    track->addItem(right, true);

    auto result = VantrelViewCheckResultModel::make(VantrelAddState::success, requested);
    result->resultlist = checkModel->effectSectionList;
    result->splitResultModel = VantrelViewCheckResultModel::SplitResult(item, right);
    return result;
}

std::optional<VantrelTimeLimitPair> VantrelMediaModel::timeEdgeLimitWithCheckModel(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration) {
    auto item = std::dynamic_pointer_cast<VantrelMediaModel>(checkModel ? checkModel->checkModel : nullptr);
    if (!item) return std::nullopt;
    auto track = rules::trackAt(*checkModel, item->layerIndex);
    if (!track) return std::nullopt;
    const auto& items = track->effectList();
    const auto videoEnd = rules::videoEnd(*checkModel, rightOutsideDuration);

    VantrelTimeLimitPair limits;
    // The earliest start at which the source still has material: an item at 5 s with an offset of
    // 2 s can extend back to 3 s. A negative result is raised to zero.
    const auto mediaLeft = item->startTime - item->mediaStartTimeOffset();
    limits.leftLimitTime = mediaLeft >= CMTime::zero() ? mediaLeft : CMTime::zero();
    // The looping flag read is that of the track's first item.
    auto first = items.empty() ? nullptr : std::dynamic_pointer_cast<VantrelMediaModel>(items.front());
    if (first && first->canLoop) {
        limits.rightLimitTime = videoEnd;
    } else {
        // Without looping, the usable piece ends the item: start 5 s, offset 2 s and clip duration
        // 8 s give 11 s, cut to the video's end if that comes sooner.
        const auto mediaRight = item->startTime + (item->mediaClipDuration - item->mediaStartTimeOffset());
        limits.rightLimitTime = mediaRight < videoEnd ? mediaRight : videoEnd;
    }
    // Neighbours are found by checkIndexPath, not by searching for the item, so the path must
    // match the item's place in its track.
    rules::applyNeighbourBounds(items, checkModel->checkIndexPath.item, true, limits);
    return limits;
}

}  // namespace vantrel
