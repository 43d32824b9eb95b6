#pragma once
// The request to an edit rule. It holds the caller's own track, clip and item objects, so
// a rule that adds to an existing track changes the caller's track at once.
#include <memory>
#include <vector>

#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Core/Model/EffectModel/VantrelInterspace.h"
#include "Core/Model/EffectModel/VantrelSectionModel.h"
#include "Core/Model/EffectModel/VantrelVideoClip.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/IndexPath.h"

namespace vantrel {

class VantrelViewCheckModel : public platform::NSObject {
public:
    static std::shared_ptr<VantrelViewCheckModel> make();
    VantrelViewCheckModel();

    std::string className() const override { return "VantrelViewCheckModel"; }

    // The sum of the clips' durations, from zero.
    platform::CMTime videoTotalTime() const;

    // Its item number is the item's position in its track (trim limits).
    platform::IndexPath checkIndexPath{};
    std::shared_ptr<VantrelBaseModel> checkModel;
    std::vector<std::shared_ptr<VantrelSectionModel>> effectSectionList;
    std::vector<std::shared_ptr<VantrelVideoClip>> videoClipList;
    platform::CMTime addStartTime = platform::CMTime::zero();
    std::shared_ptr<VantrelInterspace> moveToInterspace;
    bool isTransformAdd = false;
    bool isAddDefaultTime = false;
};

}  // namespace vantrel
