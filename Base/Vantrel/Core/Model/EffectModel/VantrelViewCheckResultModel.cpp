/*
 * Makes results in two forms: the plain one keeps a new checkModel and the state success, the
 * other replaces both. Either way resultModel, resultlist and splitResultModel stay empty until a
 * caller fills them.
 */
#include "Core/Model/EffectModel/VantrelViewCheckResultModel.h"

namespace vantrel {

std::shared_ptr<VantrelViewCheckResultModel> VantrelViewCheckResultModel::make() {
    return platform::make<VantrelViewCheckResultModel>();
}

std::shared_ptr<VantrelViewCheckResultModel> VantrelViewCheckResultModel::make(
    VantrelAddState state, std::shared_ptr<VantrelBaseModel> checkModel) {
    auto result = make();
    result->state = state;
    result->checkModel = std::move(checkModel);
    return result;
}

VantrelViewCheckResultModel::VantrelViewCheckResultModel() : checkModel(VantrelBaseModel::make()) {}

}  // namespace vantrel
