#pragma once
// A colour value in sRGB: red, green, blue and alpha, kept as given (drawing clamps them to
// 0...1, NaN as 0).
#include <cairo.h>

#include <vector>

#include "Platform/CoreGraphics/CGGeometry.h"

namespace platform {

class CGColor {
public:
    constexpr CGColor() = default;  // transparent black
    constexpr CGColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
        : red_(red), green_(green), blue_(blue), alpha_(alpha) {}

    // Red, green, blue, alpha: always four.
    std::vector<CGFloat> components() const { return {red_, green_, blue_, alpha_}; }
    size_t numberOfComponents() const { return 4; }
    CGFloat red() const { return red_; }
    CGFloat green() const { return green_; }
    CGFloat blue() const { return blue_; }
    CGFloat alpha() const { return alpha_; }

    // The same colour with another alpha.
    CGColor copyAlpha(CGFloat alpha) const { return {red_, green_, blue_, alpha}; }
    // Components clamped to 0...1 (NaN as 0), as drawing uses them.
    CGColor clamped() const;
    // Makes it the source of `cr`, clamped, with its alpha multiplied by `alpha`.
    void setAsCairoSource(cairo_t* cr, CGFloat alpha = 1) const;

    bool operator==(const CGColor&) const = default;

private:
    CGFloat red_ = 0, green_ = 0, blue_ = 0, alpha_ = 0;
};

}  // namespace platform
