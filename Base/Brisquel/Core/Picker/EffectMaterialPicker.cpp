/*
 * Passes each call on to BackgroundMaterialPicker or to the shared EffectMaterialPickerManager and
 * keeps no state itself. The configuration lives in the manager as one value, so applying a new
 * one replaces all its fields together.
 */
#include "Core/Picker/EffectMaterialPicker.h"

#include <utility>

#include "Core/General/EffectMaterialPickerManager.h"
#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPicker.h"

namespace brisquel {

std::shared_ptr<BackgroundMaterialPicker> EffectMaterialPicker::backgroundPickerWith(
    std::shared_ptr<BackgroundMaterialPickerConfig> config) {
    return BackgroundMaterialPicker::make(std::move(config));
}

void EffectMaterialPicker::applyGlobleConfig(const EffectMaterialPickerConfig& config) {
    EffectMaterialPickerManager::shared()->globleConfig = config;
}

EffectMaterialPickerConfig EffectMaterialPicker::currentConfig() {
    return EffectMaterialPickerManager::shared()->globleConfig;
}

}  // namespace brisquel
