/*
 * Builds a group by moving the caller's name and material list into it. The vector moves, but the
 * materials stay shared objects, which matters because tiles are matched by identity.
 */
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialGroupModel.h"

#include <utility>

namespace brisquel {

std::shared_ptr<BackgroundMaterialGroupModel> BackgroundMaterialGroupModel::make(
    std::string name, std::vector<std::shared_ptr<BackgroundMaterialModel>> models) {
    return platform::make<BackgroundMaterialGroupModel>(std::move(name), std::move(models));
}

BackgroundMaterialGroupModel::BackgroundMaterialGroupModel(std::string name,
                                                           std::vector<std::shared_ptr<BackgroundMaterialModel>> models)
    : name(std::move(name)), models(std::move(models)) {}

}  // namespace brisquel
