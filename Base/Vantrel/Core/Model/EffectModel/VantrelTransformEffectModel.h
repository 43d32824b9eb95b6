#pragma once
// Builds tracks from a flat item list, removes overlaps by placing displaced items again,
// and moves items with their video clips when the host edits its video.
#include <memory>
#include <utility>
#include <vector>

#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Core/Model/EffectModel/VantrelSectionModel.h"
#include "Core/Model/EffectModel/VantrelTransformEffectClip.h"
#include "Core/Model/EffectModel/VantrelVideoClip.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class VantrelTransformEffectModel : public platform::NSObject {
public:
    using EffectList = std::vector<std::shared_ptr<VantrelBaseModel>>;
    using ClipList = std::vector<std::shared_ptr<VantrelVideoClip>>;
    using SectionList = std::vector<std::shared_ptr<VantrelSectionModel>>;

    static std::shared_ptr<VantrelTransformEffectModel> make();
    VantrelTransformEffectModel();

    std::string className() const override { return "VantrelTransformEffectModel"; }

    // New tracks, one per layer index in order, items in stable start order; indexes no item
    // uses below the highest become empty tracks. A negative index's track comes first. A
    // track that would stand at position rules::kMaxTrackCount or later is left out, and its
    // items are on no track.
    static SectionList generateSectionListWithModelList(const EffectList& modelList);
    // The tracks without overlaps: first every item left on a track, track by track; second
    // the items placed again (each once, in no promised order). Items that the track building
    // leaves out, or that cannot be placed again, are in neither list.
    static std::pair<EffectList, EffectList> correctIntersectEffectWithEffectListWithVideoClipList(
        const EffectList& effectList, const ClipList& videoClipList);
    // The items after the host's clip edit, moved with their clips, cut or dropped with
    // them, and with overlaps removed.
    static EffectList transformEffectListFromVideoClipList(const EffectList& effectList,
                                                           const ClipList& fromVideoClipList,
                                                           const ClipList& toVideoClipList);

    std::vector<std::shared_ptr<VantrelTransformEffectClip>> transformList;
    std::shared_ptr<VantrelTransformEffectClip> beyondVideoEffectClip;

private:
    EffectList transformEffectWithVideoClipList(const ClipList& videoClipList);
};

}  // namespace vantrel
