#pragma once
// Colours of the picker: a colour from hexadecimal text, and the colour assets of the
// library's resource bundle (none when the bundle or the asset is missing).
#include <memory>
#include <string>
#include <string_view>

#include "Platform/UIKit/UIColor.h"

namespace brisquel {

// "#RRGGBBAA", "#RRGGBB" or "#RGB" (see Platform/UIKit/HexColorText.h); always gives a colour.
std::shared_ptr<const platform::UIColor> colorWithHex(std::string_view text);

// The colour asset `name` of the resource bundle, or none.
std::shared_ptr<const platform::UIColor> colorEMNamed(const std::string& name);

}  // namespace brisquel
