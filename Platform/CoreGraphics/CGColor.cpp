/*
 * Limits colour components to the range used for drawing and hands them to Cairo.
 */
#include "Platform/CoreGraphics/CGColor.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// NaN is tested first because std::clamp would return it unchanged.
CGFloat clamp01(CGFloat value) { return std::isnan(value) ? 0 : std::clamp<CGFloat>(value, 0, 1); }

}  // namespace

CGColor CGColor::clamped() const {
    return {clamp01(red_), clamp01(green_), clamp01(blue_), clamp01(alpha_)};
}

void CGColor::setAsCairoSource(cairo_t* cr, CGFloat alpha) const {
    const CGColor c = clamped();
    cairo_set_source_rgba(cr, c.red_, c.green_, c.blue_, c.alpha_ * clamp01(alpha));
}

}  // namespace platform
