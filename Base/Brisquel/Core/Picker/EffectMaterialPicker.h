#pragma once
// The host's door into the picker library: creates picker views and reads or replaces the
// global configuration. Main thread only.
#include <memory>
#include <string>

#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialPickerConfig.h"
#include "Core/Picker/EffectMaterialPickerConfig.h"
#include "Platform/Foundation/NSObject.h"

namespace brisquel {

class BackgroundMaterialPicker;

class EffectMaterialPicker : public platform::NSObject {
public:
    static std::shared_ptr<EffectMaterialPicker> make() { return platform::make<EffectMaterialPicker>(); }
    EffectMaterialPicker() = default;

    std::string className() const override { return "EffectMaterialPicker"; }

    // A new picker view showing `config`; the caller adds it to its views and sets its delegate.
    static std::shared_ptr<BackgroundMaterialPicker> backgroundPickerWith(
        std::shared_ptr<BackgroundMaterialPickerConfig> config);
    // Replaces the global configuration with a copy of `config`.
    static void applyGlobleConfig(const EffectMaterialPickerConfig& config);
    // A copy of the global configuration; changing it changes nothing until applied.
    static EffectMaterialPickerConfig currentConfig();
};

}  // namespace brisquel
