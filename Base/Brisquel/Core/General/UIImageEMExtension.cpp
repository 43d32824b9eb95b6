/*
 * Looks up the picker's images by name in the bundle that the shared manager loads on demand.
 */
#include "Core/General/UIImageEMExtension.h"

#include "Core/General/EffectMaterialPickerManager.h"

namespace brisquel {

std::shared_ptr<const platform::UIImage> imageEmNamed(const std::string& name) {
    auto bundle = EffectMaterialPickerManager::shared()->bundle();
    if (!bundle) return nullptr;
    return platform::UIImage::makeNamed(name, bundle);
}

}  // namespace brisquel
