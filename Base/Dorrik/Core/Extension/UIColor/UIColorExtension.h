#pragma once
// Colours from and to hexadecimal text, mixing and brightness changes.
#include <memory>
#include <string>
#include <string_view>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UIColor.h"

namespace dorrik {

using platform::CGFloat;
using platform::UIColor;

// A colour from "#RRGGBBAA", "#RRGGBB" or "#RGB" (the "#" and anything else that is not a
// letter, mark or number is trimmed from both ends; an "0x" prefix is accepted). The form
// is chosen by the number of characters left; reading stops at the first non-hex digit
// (missing digits count as 0). Another length gives the colour (1, 1, 0, 1) / 255. Never
// fails.
std::shared_ptr<const UIColor> colorWithHex(std::string_view text);

// (1 - ratio) × colour + ratio × other, component by component, alpha included; the ratio is
// clamped to 0...1 and NaN counts as 0. A null colour counts as four zeros.
std::shared_ptr<const UIColor> blendedWith(const std::shared_ptr<const UIColor>& colour,
                                           const std::shared_ptr<const UIColor>& other, CGFloat ratio);

// The colour with its HSB brightness changed by `change` and kept within 0...1; hue,
// saturation and alpha stay. A NaN change counts as 0; a null colour as black, alpha 0.
std::shared_ptr<const UIColor> adjustedBrightness(const std::shared_ptr<const UIColor>& colour, CGFloat change);

// "#RRGGBBAA" in upper case: each component × 255, rounded half away from zero, unclamped.
// NaN and infinities count as 0; values beyond 255 print more digits and negative ones as
// the low 32 bits of their two's complement ("-128" gives "FFFFFF80"). Null gives "#00000000".
std::string hexString(const std::shared_ptr<const UIColor>& colour);
std::string hexStringFrom(const std::shared_ptr<const UIColor>& colour);

}  // namespace dorrik
