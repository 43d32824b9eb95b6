/*
 * Wraps a list of groups in a shared object. Called without an argument, make() yields a
 * configuration with no groups, which the picker uses for null.
 */
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialPickerConfig.h"

#include <utility>

namespace brisquel {

std::shared_ptr<BackgroundMaterialPickerConfig> BackgroundMaterialPickerConfig::make(
    std::vector<std::shared_ptr<BackgroundMaterialGroupModel>> groups) {
    return platform::make<BackgroundMaterialPickerConfig>(std::move(groups));
}

BackgroundMaterialPickerConfig::BackgroundMaterialPickerConfig(
    std::vector<std::shared_ptr<BackgroundMaterialGroupModel>> groups)
    : groups(std::move(groups)) {}

}  // namespace brisquel
