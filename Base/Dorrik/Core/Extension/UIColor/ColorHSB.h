#pragma once
// Hue, saturation and brightness of RGB components and back (the platform's HSB model, hue
// from 0 to 1). Internal to the library: the colour type offers RGBA only.
#include <array>

namespace dorrik::detail {

// {hue, saturation, brightness} of red, green and blue.
std::array<double, 3> hsbFromRGB(double red, double green, double blue);
// {red, green, blue} of hue (taken modulo 1), saturation and brightness.
std::array<double, 3> rgbFromHSB(double hue, double saturation, double brightness);

}  // namespace dorrik::detail
