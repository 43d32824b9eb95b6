/*
 * Carries timeline items through a host clip edit in three passes: sort the items onto the old
 * clips, let each clip holder adjust its own items, then clear the overlaps this can leave. The
 * static entry point builds a temporary model whose holders carry the old and new start times, and
 * both must be filled in before any holder transforms. Overlap removal rebuilds the tracks from
 * layer indexes and sends displaced items through the ordinary add rule, so an item may end up on
 * another track. Items are shared pointers throughout, so changes reach the caller's objects.
 */
#include "Core/Model/EffectModel/VantrelTransformEffectModel.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_set>

#include "Core/Model/EffectModel/VantrelEditRuleSupport.h"
#include "Core/Model/EffectModel/VantrelViewCheckModel.h"
#include "Core/Model/EffectModel/VantrelViewCheckResultModel.h"

namespace vantrel {

std::shared_ptr<VantrelTransformEffectModel> VantrelTransformEffectModel::make() {
    return platform::make<VantrelTransformEffectModel>();
}

VantrelTransformEffectModel::VantrelTransformEffectModel()
    : beyondVideoEffectClip(VantrelTransformEffectClip::make()) {}

VantrelTransformEffectModel::SectionList VantrelTransformEffectModel::generateSectionListWithModelList(
    const EffectList& modelList) {
    EffectList sorted;
    sorted.reserve(modelList.size());
    for (const auto& item : modelList) {
        if (item) sorted.push_back(item);
    }
    // The grouping below keeps this order within each track, and the overlap pass relies on it.
    sortEffectsByStartTime(sorted);

    // Each track's list is handed over whole: its height is worked out once, not once per item.
    std::map<int64_t, VantrelSectionModel::EffectList> itemsByLayer;
    // The map iterates by ascending index, so negative layers come first and gaps can be padded in
    // one pass. Layers 0 and 2 give three tracks, with the middle one empty.
    for (const auto& item : sorted) itemsByLayer[item->layerIndex].push_back(item);
    SectionList sections;
    for (auto& [layer, items] : itemsByLayer) {
        // A track that would stand beyond the cap is left out with its items.
        if (std::max(static_cast<int64_t>(sections.size()), layer) >= rules::kMaxTrackCount) continue;
        while (static_cast<int64_t>(sections.size()) < layer) sections.push_back(VantrelSectionModel::make());
        auto track = VantrelSectionModel::make();
        track->setEffectList(std::move(items));
        sections.push_back(track);
    }
    return sections;
}

std::pair<VantrelTransformEffectModel::EffectList, VantrelTransformEffectModel::EffectList>
VantrelTransformEffectModel::correctIntersectEffectWithEffectListWithVideoClipList(const EffectList& effectList,
                                                                                  const ClipList& videoClipList) {
    if (effectList.empty()) return {};
    auto sections = generateSectionListWithModelList(effectList);

    EffectList displaced;
    for (const auto& track : sections) {
        const auto& items = track->effectList();
        if (items.size() < 2) continue;
        // The earliest item always stays, and each later one is compared with the last item kept.
        // With spans 0–4, 2–6 and 5–7, the second is displaced and the third stays, because it is
        // measured against 4, not 6. An item starting exactly where the previous one ends is no
        // overlap.
        EffectList stayed{items.front()};
        auto reference = items.front();
        for (size_t index = 1; index < items.size(); ++index) {
            const auto& item = items[index];
            if (item->startTime >= reference->startTime + reference->duration) {
                stayed.push_back(item);
                reference = item;
            } else {
                displaced.push_back(item);
            }
        }
        track->replaceWithEffectList(std::move(stayed));
    }

    auto request = VantrelViewCheckModel::make();
    request->videoClipList = videoClipList;
    EffectList replaced;
    std::unordered_set<std::string> replacedIDs;
    for (const auto& item : displaced) {
        // Clears the old track index on the shared item itself before it is placed again.
        item->layerIndex = 0;
        request->effectSectionList = sections;
        request->checkModel = item;
        request->addStartTime = item->startTime;
        auto answer = VantrelBaseModel::addEffectWithCheckModel(request);
        if (answer && answer->resultlist && answer->resultModel && answer->state == VantrelAddState::success) {
            // The next displaced item is checked against this updated list, so it cannot land on
            // one just placed. After a refusal the list is kept and the item is dropped.
            sections = *answer->resultlist;
            if (replacedIDs.insert(answer->resultModel->modelID).second) replaced.push_back(answer->resultModel);
        }
    }

    EffectList placed;
    for (const auto& track : sections) {
        const auto& items = track->effectList();
        placed.insert(placed.end(), items.begin(), items.end());
    }
    return {std::move(placed), std::move(replaced)};
}

VantrelTransformEffectModel::EffectList VantrelTransformEffectModel::transformEffectListFromVideoClipList(
    const EffectList& effectList, const ClipList& fromVideoClipList, const ClipList& toVideoClipList) {
    if (effectList.empty()) return effectList;
    auto model = make();

    // A clip's start is the sum of the durations before it, since clips carry only source times.
    auto time = CMTime::zero();
    for (const auto& clip : fromVideoClipList) {
        if (!clip) continue;
        auto holder = VantrelTransformEffectClip::make();
        holder->clipID = clip->clipID;
        holder->fromVideoClip = clip;
        holder->fromStimeTime = time;
        model->transformList.push_back(holder);
        time = time + clip->clipDuration();
    }
    model->beyondVideoEffectClip->fromStimeTime = time;

    for (const auto& item : effectList) {
        if (!item) continue;
        std::shared_ptr<VantrelTransformEffectClip> owner;
        for (const auto& holder : model->transformList) {
            const auto begin = holder->fromStimeTime;
            // The start is inclusive and the end exclusive: with clips of 3 s and 2 s, an item at
            // 3 s belongs to the second and one at 5 s to the holder past the end.
            if (begin <= item->startTime && item->startTime < begin + holder->fromVideoClip->clipDuration()) {
                owner = holder;
                break;
            }
        }
        (owner ? owner : model->beyondVideoEffectClip)->effctModelList.push_back(item);
    }

    time = CMTime::zero();
    for (const auto& clip : toVideoClipList) {
        if (!clip) continue;
        for (const auto& holder : model->transformList) {
            // Only the first holder with this ID is matched, and a repeated ID in the new list
            // overwrites the earlier place.
            if (holder->clipID == clip->clipID) {
                holder->toStimeTime = time;
                holder->toVideoClip = clip;
                break;
            }
        }
        // Clips new to the list match no holder but still push later clips back.
        time = time + clip->clipDuration();
    }
    model->beyondVideoEffectClip->toStimeTime = time;

    return model->transformEffectWithVideoClipList(toVideoClipList);
}

VantrelTransformEffectModel::EffectList VantrelTransformEffectModel::transformEffectWithVideoClipList(
    const ClipList& videoClipList) {
    for (const auto& holder : transformList) {
        if (holder->needTransformClip()) holder->transformEffect();
    }
    beyondVideoEffectClip->transformEffect();

    EffectList collected;
    for (const auto& holder : transformList) {
        // Items of a removed clip leave the result here.
        if (holder->isDeleted()) continue;
        collected.insert(collected.end(), holder->effctModelList.begin(), holder->effctModelList.end());
    }
    collected.insert(collected.end(), beyondVideoEffectClip->effctModelList.begin(),
                     beyondVideoEffectClip->effctModelList.end());
    // The first list already includes the items placed again. The result runs track by track, not
    // in input order.
    return correctIntersectEffectWithEffectListWithVideoClipList(collected, videoClipList).first;
}

}  // namespace vantrel
