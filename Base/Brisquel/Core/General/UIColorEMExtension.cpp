/*
 * Makes the picker's colours, either from hexadecimal text through the platform's parser or by
 * name from the bundle the shared manager holds.
 */
#include "Core/General/UIColorEMExtension.h"

#include "Core/General/EffectMaterialPickerManager.h"
#include "Platform/UIKit/HexColorText.h"

namespace brisquel {

std::shared_ptr<const platform::UIColor> colorWithHex(std::string_view text) {
    const auto components = platform::HexColorText::components(text);
    return platform::UIColor::make(components[0], components[1], components[2], components[3]);
}

std::shared_ptr<const platform::UIColor> colorEMNamed(const std::string& name) {
    // Asked for on each call, so a bundle dropped by a memory warning is loaded again here.
    auto bundle = EffectMaterialPickerManager::shared()->bundle();
    if (!bundle) return nullptr;
    return platform::UIColor::makeNamed(name, bundle);
}

}  // namespace brisquel
