#pragma once
// A layer that fills and strokes a path in its own coordinates (after its background and
// contents, below its sublayers). Values read back as written; drawing clamps strokeStart
// and strokeEnd to [0, 1] (NaN as 0) and strokes that fraction of the flattened path's
// length, measured from its first point. A zero-size shape layer still draws its path.
#include <memory>
#include <optional>

#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/QuartzCore/CALayer.h"

namespace platform {

enum class CAShapeLayerFillRule { nonZero, evenOdd };
enum class CAShapeLayerLineCap { butt, round, square };
enum class CAShapeLayerLineJoin { miter, round, bevel };

class CAShapeLayer : public CALayer {
public:
    static std::shared_ptr<CAShapeLayer> make();

    std::optional<CGPath> path;
    // Opaque black by default; none fills nothing.
    std::optional<CGColor> fillColor = CGColor(0, 0, 0, 1);
    CAShapeLayerFillRule fillRule = CAShapeLayerFillRule::nonZero;
    // None by default: no stroke.
    std::optional<CGColor> strokeColor;
    CGFloat lineWidth = 1;
    CAShapeLayerLineCap lineCap = CAShapeLayerLineCap::butt;
    CAShapeLayerLineJoin lineJoin = CAShapeLayerLineJoin::miter;
    CGFloat strokeStart = 0;
    CGFloat strokeEnd = 1;

    std::string className() const override { return "CAShapeLayer"; }

protected:
    void drawOwnContent(cairo_t* cr) const override;
};

}  // namespace platform
