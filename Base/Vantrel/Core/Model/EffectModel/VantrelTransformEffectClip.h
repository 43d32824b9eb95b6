#pragma once
// One clip of the old clip list with the items that start in it, used while items are
// moved with their clips after the host edits its video.
#include <memory>
#include <string>
#include <vector>

#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Core/Model/EffectModel/VantrelVideoClip.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class VantrelTransformEffectClip : public platform::NSObject {
public:
    static std::shared_ptr<VantrelTransformEffectClip> make();
    VantrelTransformEffectClip() = default;

    std::string className() const override { return "VantrelTransformEffectClip"; }

    // In the old list and missing from the new one.
    bool isDeleted() const;
    // The holder of the items past the old video's end: no clips at all.
    bool isBeyondVieo() const;
    // Whether the clip moved or changed (always true for the holder past the end).
    bool needTransformClip() const;
    // Moves, cuts or drops the attached items for the clip's new place and range.
    void transformEffect();

    std::string clipID;
    std::shared_ptr<VantrelVideoClip> fromVideoClip;
    CMTime fromStimeTime = CMTime::zero();
    std::shared_ptr<VantrelVideoClip> toVideoClip;
    CMTime toStimeTime = CMTime::zero();
    std::vector<std::shared_ptr<VantrelBaseModel>> effctModelList;
};

}  // namespace vantrel
