#pragma once
// The answer of the rules that change the track list (add, copy, split).
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Core/Model/EffectModel/VantrelAddState.h"
#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Core/Model/EffectModel/VantrelSectionModel.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class VantrelViewCheckResultModel : public platform::NSObject {
public:
    using SplitResult = std::pair<std::shared_ptr<VantrelBaseModel>, std::shared_ptr<VantrelBaseModel>>;

    static std::shared_ptr<VantrelViewCheckResultModel> make();
    static std::shared_ptr<VantrelViewCheckResultModel> make(VantrelAddState state,
                                                             std::shared_ptr<VantrelBaseModel> checkModel);
    VantrelViewCheckResultModel();

    std::string className() const override { return "VantrelViewCheckResultModel"; }

    // The item the request was about (for a copy: the item copied).
    std::shared_ptr<VantrelBaseModel> checkModel;
    // The item placed: the added item or the new copy.
    std::shared_ptr<VantrelBaseModel> resultModel;
    // The complete new track list; for the view alone.
    std::optional<std::vector<std::shared_ptr<VantrelSectionModel>>> resultlist;
    VantrelAddState state = VantrelAddState::success;
    // The two halves of a split: (left part, right part).
    std::optional<SplitResult> splitResultModel;
};

}  // namespace vantrel
