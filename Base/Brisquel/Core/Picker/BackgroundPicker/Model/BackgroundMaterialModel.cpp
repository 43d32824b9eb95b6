/*
 * Builds a material from its group name, preview and source, all moved in. Both icons start null
 * and the location starts at 0, 0; they are public fields set after creation, the location by the
 * picker when it fills the material's tile.
 */
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialModel.h"

#include <utility>

namespace brisquel {

std::shared_ptr<BackgroundMaterialModel> BackgroundMaterialModel::make(std::string groupName,
                                                                       BackgroundMaterialPreviewType preview,
                                                                       BackgroundMaterialSrcType materialSrc) {
    return platform::make<BackgroundMaterialModel>(std::move(groupName), std::move(preview), std::move(materialSrc));
}

BackgroundMaterialModel::BackgroundMaterialModel(std::string groupName, BackgroundMaterialPreviewType preview,
                                                 BackgroundMaterialSrcType materialSrc)
    : groupName(std::move(groupName)), preview(std::move(preview)), materialSrc(std::move(materialSrc)) {}

}  // namespace brisquel
