/*
 * Treats a colour as four plain doubles: the functions that take one unpack it, compute on the
 * components and build a new colour, leaving the input unchanged. Reading hexadecimal text and the
 * HSB formulas are delegated, while clamping, rounding and the handling of null and NaN happen
 * here. No state is kept between calls.
 */
#include "Core/Extension/UIColor/UIColorExtension.h"

#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "Core/Extension/UIColor/ColorHSB.h"
#include "Platform/UIKit/HexColorText.h"

namespace dorrik {
namespace {

std::array<double, 4> rgba(const std::shared_ptr<const UIColor>& colour) {
    if (!colour) return {0, 0, 0, 0};
    return {colour->red(), colour->green(), colour->blue(), colour->alpha()};
}

// One component as the integer the hexadecimal text shows.
int64_t hexValue(double component) {
    const double scaled = component * 255.0;
    if (!std::isfinite(scaled)) return 0;
    const double rounded = std::round(scaled);  // halves away from zero
    // Casting a double outside the int64_t range is undefined, so both ends saturate first. The
    // upper test uses >= because 2^63 itself does not fit, while -2^63 does.
    if (rounded >= 9223372036854775808.0) return INT64_MAX;
    if (rounded < -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(rounded);
}

}  // namespace

std::shared_ptr<const UIColor> colorWithHex(std::string_view text) {
    const auto components = platform::HexColorText::components(text);
    return UIColor::make(components[0], components[1], components[2], components[3]);
}

std::shared_ptr<const UIColor> blendedWith(const std::shared_ptr<const UIColor>& colour,
                                           const std::shared_ptr<const UIColor>& other, CGFloat ratio) {
    // NaN would pass both comparisons below unchanged and spread into the mixed components, so it
    // is replaced first.
    double t = std::isnan(ratio) ? 0.0 : ratio;
    if (t < 0) t = 0;
    if (t >= 1) t = 1;
    const auto from = rgba(colour);
    const auto to = rgba(other);
    std::array<double, 4> mixed{};
    for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = (1 - t) * from[i] + t * to[i];
    return UIColor::make(mixed[0], mixed[1], mixed[2], mixed[3]);
}

std::shared_ptr<const UIColor> adjustedBrightness(const std::shared_ptr<const UIColor>& colour, CGFloat change) {
    const auto components = rgba(colour);
    const auto hsb = detail::hsbFromRGB(components[0], components[1], components[2]);
    double brightness = hsb[2] + (std::isnan(change) ? 0.0 : change);
    if (brightness > 1) brightness = 1;
    // Written as a negation so that a NaN sum also becomes 0.
    if (!(brightness >= 0)) brightness = 0;
    const auto rgb = detail::rgbFromHSB(hsb[0], hsb[1], brightness);
    return UIColor::make(rgb[0], rgb[1], rgb[2], components[3]);
}

std::string hexString(const std::shared_ptr<const UIColor>& colour) {
    const auto components = rgba(colour);
    std::string text = "#";
    char digits[16];
    for (double component : components) {
        // The unsigned conversions wrap, keeping the low 32 bits. Two digits are only a minimum
        // width: 1.5 scales to 382.5, rounds to 383 and prints as 17F.
        const auto low = static_cast<uint32_t>(static_cast<uint64_t>(hexValue(component)));
        std::snprintf(digits, sizeof digits, "%02" PRIX32, low);
        text += digits;
    }
    return text;
}

std::string hexStringFrom(const std::shared_ptr<const UIColor>& colour) { return hexString(colour); }

}  // namespace dorrik
