#include "Core/Model/EffectModel/VantrelBaseModel.h"

#include <algorithm>
#include <optional>

#include "Core/Constants/VantrelConstants.h"
#include "Core/Extension/UIImageExtension.h"
#include "Core/Model/EffectModel/VantrelEditRuleSupport.h"
#include "Core/Model/EffectModel/VantrelInterspaceBlock.h"
#include "Core/Model/EffectModel/VantrelSectionInterspace.h"
#include "Core/Model/EffectModel/VantrelSectionModel.h"
#include "Core/Model/EffectModel/VantrelViewCheckModel.h"
#include "Core/Model/EffectModel/VantrelViewCheckResultModel.h"
#include "Platform/Foundation/UUID.h"

namespace vantrel {

namespace {

using Tracks = std::vector<std::shared_ptr<VantrelSectionModel>>;

// The number of candidate track indexes of an add or copy: the largest of the item's own
// index, one past the last track and every item's index.
int64_t candidateTrackCount(const VantrelBaseModel& item, const Tracks& tracks) {
    // The count is an exclusive bound: with 2 tracks and no item index above 3 it is 3, so tracks
    // 0 and 1 and a new track 2 are candidates.
    int64_t count = std::max<int64_t>(item.layerIndex, static_cast<int64_t>(tracks.size()) + 1);
    for (const auto& track : tracks) {
        if (!track) continue;
        for (const auto& other : track->effectList()) {
            if (other) count = std::max(count, other->layerIndex);
        }
    }
    return count;
}

// Places `item` on track `chosen`: on the existing track object when there is one,
// otherwise on a new track at that index after any empty tracks needed before it.
void placeOnTrack(Tracks& tracks, int64_t chosen, const std::shared_ptr<VantrelBaseModel>& item) {
    const auto count = static_cast<int64_t>(tracks.size());
    // `chosen` must be 0 or more, since the cast to size_t would turn a negative index into a huge
    // one; both callers see to that.
    if (chosen < count) {
        tracks[static_cast<size_t>(chosen)]->addItem(item, true);
        return;
    }
    // With 1 track and `chosen` 3, empty tracks go in at 1 and 2, so the item's new track lands
    // exactly at 3.
    for (int64_t index = count; index < chosen; ++index) tracks.push_back(VantrelSectionModel::make());
    auto track = VantrelSectionModel::make();
    track->addItem(item, true);
    tracks.push_back(std::move(track));
}

}  // namespace

std::shared_ptr<VantrelBaseModel> VantrelBaseModel::make() {
    return platform::make<VantrelBaseModel>();
}

VantrelBaseModel::VantrelBaseModel()
    : modelID(rules::newModelID()),
      addDefaultDuration(vantrelTimeWithSeconds(3.0)),
      minDuration(kVantrelMinDuration()),
      maxDuration(kVantrelMaxDuration()),
      decorateItem(EffectMediaDecorateItem::make()) {}

CMTime VantrelBaseModel::endTime() const {
    return startTime + duration;
}

CGFloat VantrelBaseModel::trackHeight() const {
    return 25.0;
}

std::shared_ptr<const platform::UIImage> VantrelBaseModel::leftHandlerImage() const {
    return imageNamedInLibraryOrMainBundle("icon_effect_left_handler");
}

std::shared_ptr<const platform::UIImage> VantrelBaseModel::rightHandlerImage() const {
    return imageNamedInLibraryOrMainBundle("icon_effect_right_handler");
}

// newInstance supplies the object and copyFieldsTo fills it. A null instance gives null, which the
// copy and split rules report as a failure.
std::shared_ptr<platform::NSObject> VantrelBaseModel::copyWith() const {
    auto copy = newInstance();
    if (copy) copyFieldsTo(*copy);
    return copy;
}

std::shared_ptr<VantrelBaseModel> VantrelBaseModel::newInstance() const {
    return VantrelBaseModel::make();
}

void VantrelBaseModel::copyFieldsTo(VantrelBaseModel& copy) const {
    // The id is carried over too, so a rule that puts the copy beside its source has to assign a
    // new one.
    copy.modelID = modelID;
    copy.startTime = startTime;
    copy.duration = duration;
    copy.layerIndex = layerIndex;
    copy.addDefaultDuration = addDefaultDuration;
    copy.minDuration = minDuration;
    copy.maxDuration = maxDuration;
    copy.effectType = effectType;
    // Duplicated rather than shared, so changing the copy's decorations leaves the source's alone.
    copy.decorateItem = decorateItem ? decorateItem->copy() : nullptr;
}

bool VantrelBaseModel::isOfReceiverClass(const VantrelBaseModel&) const {
    return true;
}

void VantrelBaseModel::inheritReplacementModel(const std::shared_ptr<VantrelBaseModel>&) {}

std::optional<std::vector<CMTime>> VantrelBaseModel::adsorbTimeList() const {
    return std::nullopt;
}

std::shared_ptr<VantrelViewCheckResultModel> VantrelBaseModel::splitEffectOfClass(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel) const {
    return VantrelBaseModel::splitEffectWithCheckModel(checkModel);
}

std::optional<VantrelTimeLimitPair> VantrelBaseModel::timeEdgeLimitOfClass(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration) const {
    return VantrelBaseModel::timeEdgeLimitWithCheckModel(checkModel, rightOutsideDuration);
}

std::optional<VantrelTimeLimitPair> VantrelBaseModel::timeReachEndOfClass(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel) const {
    return VantrelBaseModel::timeReachEndWithCheckModel(checkModel);
}

// Free gaps: the complement of the union of the item spans, from zero to the no-limit end.
namespace {

// Hands each free gap (start, length) of the track to `gap`, in time order, the no-limit gap
// last. `restart` runs before a second walk over a start-sorted copy, which happens only
// when the track is out of order or holds a missing item; the gaps of the first walk then
// do not count.
template <typename Gap, typename Restart>
void walkInterspaces(const VantrelSectionModel::EffectList& trackItems,
                     const std::shared_ptr<VantrelBaseModel>& ignoreModel, Gap&& gap, Restart&& restart) {
    const auto& noLimit = kVantrelMaxDuration();
    auto walk = [&](const VantrelSectionModel::EffectList& items, bool checkOrder) {
        auto previousEnd = CMTime::zero();
        const VantrelBaseModel* previous = nullptr;
        for (const auto& item : items) {
            if (checkOrder) {
                if (!item || (previous && platform::CMTimeCompare(item->startTime, previous->startTime) < 0)) {
                    return false;
                }
                previous = item.get();
            }
            if (item == ignoreModel) continue;
            if (item->startTime > previousEnd) gap(previousEnd, item->startTime - previousEnd);
            const auto end = item->endTime();
            if (end > previousEnd) previousEnd = end;
        }
        if (noLimit > previousEnd) gap(previousEnd, noLimit - previousEnd);
        return true;
    };
    // Tracks are normally in start order: walk them in place, checking the order on the way,
    // and start again over a sorted copy only when an item is missing or out of order.
    if (!walk(trackItems, true)) {
        restart();
        auto sorted = trackItems;
        sorted.erase(std::remove(sorted.begin(), sorted.end(), nullptr), sorted.end());
        sortEffectsByStartTime(sorted);
        walk(sorted, false);
    }
}

}  // namespace

std::shared_ptr<VantrelSectionInterspace> VantrelBaseModel::sectionInterspaceWithCheckModel(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel, int64_t sectionIndex,
    const std::shared_ptr<VantrelBaseModel>& ignoreModel) {
    auto result = VantrelSectionInterspace::make();
    result->section = sectionIndex;
    auto track = checkModel ? rules::trackAt(*checkModel, sectionIndex) : nullptr;
    if (!track) {
        result->interspaceList.push_back(VantrelInterspace::make(CMTime::zero(), kVantrelMaxDuration(), sectionIndex));
        return result;
    }
    const auto& trackItems = track->effectList();
    result->interspaceList.reserve(trackItems.size() + 1);
    // The gaps of a walk are made in one block: a long track has about as many gaps as items.
    std::optional<VantrelInterspaceBlock> block;
    block.emplace(trackItems.size() + 1);
    walkInterspaces(
        trackItems, ignoreModel,
        [&](const CMTime& start, const CMTime& length) {
            result->interspaceList.push_back(block->make(start, length, sectionIndex));
        },
        [&] {
            result->interspaceList.clear();
            block.emplace(trackItems.size() + 1);
        });
    return result;
}

std::shared_ptr<VantrelViewCheckResultModel> VantrelBaseModel::addEffectWithCheckModel(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel) {
    if (!checkModel || !checkModel->checkModel) {
        return VantrelViewCheckResultModel::make(VantrelAddState::fail, checkModel ? checkModel->checkModel : nullptr);
    }
    const auto item = checkModel->checkModel;
    const auto start = checkModel->addStartTime;
    if (item->maxDuration - start < item->minDuration) {
        return VantrelViewCheckResultModel::make(VantrelAddState::minLimitDuration, item);
    }
    const auto length = checkModel->isAddDefaultTime ? item->addDefaultDuration : item->duration;
    const auto end = start + length;

    Tracks tracks = checkModel->effectSectionList;
    const auto trackCount = static_cast<int64_t>(tracks.size());
    const auto candidateCount = candidateTrackCount(*item, tracks);
    // A negative own index searches, and falls back, from track 0.
    const auto firstIndex = std::max<int64_t>(item->layerIndex, 0);

    auto fits = [&](int64_t index) {
        const auto gaps = sectionInterspaceWithCheckModel(checkModel, index, nullptr);
        for (const auto& gap : gaps->interspaceList) {
            if (gap->startTime <= start && gap->endTime() >= end) return true;
        }
        return false;
    };
    std::optional<int64_t> chosen;
    // Gaps are computed only for the tracks searched; every index past the last track is
    // the same empty track, tested once.
    for (int64_t index = firstIndex; index < std::min(trackCount, candidateCount); ++index) {
        if (fits(index)) {
            chosen = index;
            break;
        }
    }
    if (!chosen) {
        const auto firstEmpty = std::max(firstIndex, trackCount);
        if (firstEmpty < candidateCount && fits(firstEmpty)) chosen = firstEmpty;
    }
    const auto track = chosen.value_or(firstIndex);
    if (track >= rules::kMaxTrackCount) return VantrelViewCheckResultModel::make(VantrelAddState::fail, item);

    item->layerIndex = track;
    item->startTime = start;
    const auto room = item->maxDuration - start;
    item->duration = room < length ? room : length;
    placeOnTrack(tracks, track, item);

    auto result = VantrelViewCheckResultModel::make(VantrelAddState::success, item);
    result->resultModel = item;
    result->resultlist = std::move(tracks);
    return result;
}

std::shared_ptr<VantrelViewCheckResultModel> VantrelBaseModel::copyEffectWithCheckModel(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel) {
    if (!checkModel || !checkModel->checkModel) {
        return VantrelViewCheckResultModel::make(VantrelAddState::fail, checkModel ? checkModel->checkModel : nullptr);
    }
    const auto item = checkModel->checkModel;
    if (item->maxDuration - checkModel->addStartTime < item->minDuration) {
        return VantrelViewCheckResultModel::make(VantrelAddState::minLimitDuration, item);
    }
    auto copy = std::dynamic_pointer_cast<VantrelBaseModel>(item->copyWith());
    if (!copy) return VantrelViewCheckResultModel::make(VantrelAddState::fail, item);

    Tracks tracks = checkModel->effectSectionList;
    const auto trackCount = static_cast<int64_t>(tracks.size());
    const auto candidateCount = candidateTrackCount(*item, tracks);
    const auto copyStart = copy->startTime;
    const auto copyEnd = copy->endTime();
    // Every index past the last track is an empty track, and the fallback is the first of
    // them as well, so only the existing tracks need their gaps.
    int64_t chosen = trackCount;
    for (int64_t index = 0; index < std::min(trackCount, candidateCount); ++index) {
        const auto gaps = sectionInterspaceWithCheckModel(checkModel, index, nullptr);
        const bool fits = std::any_of(gaps->interspaceList.begin(), gaps->interspaceList.end(), [&](const auto& gap) {
            return gap->startTime <= copyStart && gap->endTime() > copyEnd;
        });
        if (fits) {
            chosen = index;
            break;
        }
    }
    if (chosen >= rules::kMaxTrackCount) return VantrelViewCheckResultModel::make(VantrelAddState::fail, item);
    copy->layerIndex = chosen;
    copy->modelID = rules::newModelID();
    placeOnTrack(tracks, chosen, copy);

    auto result = VantrelViewCheckResultModel::make(VantrelAddState::success, item);
    result->resultModel = copy;
    result->resultlist = std::move(tracks);
    return result;
}

bool VantrelBaseModel::checkMovableWithCheckModel(const std::shared_ptr<VantrelViewCheckModel>& checkModel) {
    if (!checkModel || !checkModel->moveToInterspace) return false;
    const auto& place = *checkModel->moveToInterspace;
    const auto placeEnd = place.endTime();
    // Asked on every move of a drag: the gaps are tested as they are found, none is kept.
    auto fits = [&](const CMTime& start, const CMTime& length) {
        return start <= place.startTime && start + length >= placeEnd;
    };
    auto track = rules::trackAt(*checkModel, place.section);
    if (!track) return fits(CMTime::zero(), kVantrelMaxDuration());
    bool found = false;
    walkInterspaces(
        track->effectList(), checkModel->checkModel,
        [&](const CMTime& start, const CMTime& length) { found = found || fits(start, length); },
        [&] { found = false; });
    return found;
}

// Cuts the item at addStartTime: the item itself is shortened to the left part, and a copy becomes
// the right part on the same track. Every check runs before the first change, so a failure leaves
// the item and its track as they were.
std::shared_ptr<VantrelViewCheckResultModel> VantrelBaseModel::splitEffectWithCheckModel(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel) {
    if (!checkModel || !checkModel->checkModel) {
        return VantrelViewCheckResultModel::make(VantrelAddState::fail, checkModel ? checkModel->checkModel : nullptr);
    }
    const auto item = checkModel->checkModel;
    auto right = std::dynamic_pointer_cast<VantrelBaseModel>(item->copyWith());
    if (!right) return VantrelViewCheckResultModel::make(VantrelAddState::fail, item);
    // The right part goes to the item's own track, which must exist before anything changes.
    auto track = rules::trackAt(*checkModel, item->layerIndex);
    if (!track) return VantrelViewCheckResultModel::make(VantrelAddState::fail, item);

    const auto splitTime = checkModel->addStartTime;
    const auto start = item->startTime;
    const auto end = start + item->duration;
    // Each part must be longer than minDuration: an item at 2 to 10 s with a minimum of 1 s can be
    // cut after 3 s and before 9 s, but not at either.
    if (!(splitTime > start + item->minDuration && splitTime < end - item->minDuration)) {
        return VantrelViewCheckResultModel::make(VantrelAddState::fail, item);
    }
    item->duration = splitTime - start;
    right->startTime = splitTime;
    // `end` was computed before the item was shortened, so it is still the original end: a cut at
    // 6 s gives 2 to 6 s and 6 to 10 s.
    right->duration = end - splitTime;
    right->modelID = rules::newModelID();
    track->addItem(right, true);

    auto result = VantrelViewCheckResultModel::make(VantrelAddState::success, item);
    // The right part went into an existing track object, so the list needs no new entry.
    result->resultlist = checkModel->effectSectionList;
    result->splitResultModel = VantrelViewCheckResultModel::SplitResult(item, right);
    return result;
}

std::optional<VantrelTimeLimitPair> VantrelBaseModel::timeEdgeLimitWithCheckModel(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration) {
    if (!checkModel || !checkModel->checkModel) return std::nullopt;
    auto track = rules::trackAt(*checkModel, checkModel->checkModel->layerIndex);
    if (!track) return std::nullopt;
    // Begins with the widest range, from zero to the end that videoEnd gives, before the
    // neighbours are applied.
    VantrelTimeLimitPair limits{CMTime::zero(), rules::videoEnd(*checkModel, rightOutsideDuration)};
    // The track was found by the item's layerIndex but its place in it comes from checkIndexPath,
    // so the two must describe the same item.
    rules::applyNeighbourBounds(track->effectList(), checkModel->checkIndexPath.item, false, limits);
    return limits;
}

// The base rule has no pair to offer, so a caller has to handle an empty result.
std::optional<VantrelTimeLimitPair> VantrelBaseModel::timeReachEndWithCheckModel(
    const std::shared_ptr<VantrelViewCheckModel>&) {
    return std::nullopt;
}

}  // namespace vantrel
