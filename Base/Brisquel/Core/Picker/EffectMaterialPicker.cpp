#include "Core/Picker/EffectMaterialPicker.h"

#include "Core/General/EffectMaterialPickerManager.h"

namespace brisquel {

void EffectMaterialPicker::applyGlobleConfig(const EffectMaterialPickerConfig& config) {
    EffectMaterialPickerManager::shared()->globleConfig = config;
}

EffectMaterialPickerConfig EffectMaterialPicker::currentConfig() {
    return EffectMaterialPickerManager::shared()->globleConfig;
}

}  // namespace brisquel
