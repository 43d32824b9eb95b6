/*
 * Draws a vector path as a layer's own content, first its fill and then its stroke on top.
 * CALayer's rendering calls drawOwnContent with Cairo already in the layer's coordinates, inside
 * any clip to the bounds.
 */
#include "Platform/QuartzCore/CAShapeLayer.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::shared_ptr<CAShapeLayer> CAShapeLayer::make() { return platform::make<CAShapeLayer>(); }

void CAShapeLayer::drawOwnContent(cairo_t* cr) const {
    if (!path || path->isEmpty()) return;
    // Keeps the fill rule and line settings from reaching the sublayers drawn next.
    cairo_save(cr);
    if (fillColor && fillColor->alpha() > 0) {
        cairo_new_path(cr);
        path->appendToCairo(cr);
        cairo_set_fill_rule(cr, fillRule == CAShapeLayerFillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                           : CAIRO_FILL_RULE_WINDING);
        setSourceColor(cr, *fillColor);
        cairo_fill(cr);
    }
    if (strokeColor && strokeColor->alpha() > 0 && lineWidth > 0 && std::isfinite(lineWidth)) {
        auto clamp = [](CGFloat v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
        const CGFloat start = clamp(strokeStart), end = clamp(strokeEnd);
        cairo_new_path(cr);
        // The full range uses the path as it is, with no trimming. A range of 0.25 to 0.75 strokes
        // the middle half of its length. When the end isn't past the start, the path stays empty
        // and the stroke paints nothing.
        if (start <= 0 && end >= 1)
            path->appendToCairo(cr);
        else if (end > start)
            path->trimmed(start, end).appendToCairo(cr);
        cairo_set_line_width(cr, lineWidth);
        cairo_set_line_cap(cr, lineCap == CAShapeLayerLineCap::round    ? CAIRO_LINE_CAP_ROUND
                               : lineCap == CAShapeLayerLineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                                        : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, lineJoin == CAShapeLayerLineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                                : lineJoin == CAShapeLayerLineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                          : CAIRO_LINE_JOIN_MITER);
        setSourceColor(cr, *strokeColor);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace platform
