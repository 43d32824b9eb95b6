/*
 * Converts colours between RGB and HSB by pure arithmetic, without shared state. For components
 * within 0 to 1 the two functions undo each other up to rounding, so a caller can convert, change
 * one value and convert back.
 */
#include "Core/Extension/UIColor/ColorHSB.h"

#include <algorithm>
#include <cmath>

namespace dorrik::detail {

std::array<double, 3> hsbFromRGB(double red, double green, double blue) {
    const double maximum = std::max({red, green, blue});
    const double minimum = std::min({red, green, blue});
    const double delta = maximum - minimum;
    const double brightness = maximum;
    const double saturation = maximum > 0 ? delta / maximum : 0;
    double hue = 0;
    // Greys have no spread between components and keep hue 0, which also avoids dividing by zero.
    // Pure blue (0, 0, 1) gives 0 + 4, then 4 / 6 = 0.667.
    if (delta > 0) {
        if (maximum == red)
            hue = (green - blue) / delta;
        else if (maximum == green)
            hue = (blue - red) / delta + 2;
        else
            hue = (red - green) / delta + 4;
        hue /= 6;
        // Reds with more blue than green come out negative: (1, 0, 0.5) gives -0.083, which
        // becomes 0.917.
        if (hue < 0) hue += 1;
    }
    return {hue, saturation, brightness};
}

std::array<double, 3> rgbFromHSB(double hue, double saturation, double brightness) {
    if (saturation <= 0) return {brightness, brightness, brightness};
    // fmod keeps the sign of its input, hence the correction below: hue -0.25 becomes 0.75, then h
    // = 4.5, sector 4 and f = 0.5.
    double h = std::fmod(hue, 1.0);
    if (h < 0) h += 1;
    h *= 6;
    const double sector = std::floor(h);
    const double f = h - sector;
    const double p = brightness * (1 - saturation);
    const double q = brightness * (1 - saturation * f);
    const double t = brightness * (1 - saturation * (1 - f));
    switch (static_cast<int>(sector)) {
        case 0: return {brightness, t, p};
        case 1: return {q, brightness, p};
        case 2: return {p, brightness, t};
        case 3: return {p, q, brightness};
        case 4: return {t, p, brightness};
        default: return {brightness, p, q};
    }
}

}  // namespace dorrik::detail
