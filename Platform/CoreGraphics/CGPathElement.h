#pragma once
// One element of a path: a move, a line, a quadratic or cubic curve (control points then
// the end point) or the close of the current subpath.
#include <array>

#include "Platform/CoreGraphics/CGGeometry.h"

namespace platform {

enum class CGPathElementType { moveToPoint, addLineToPoint, addQuadCurveToPoint, addCurveToPoint, closeSubpath };

struct CGPathElement {
    CGPathElementType type = CGPathElementType::moveToPoint;
    // moveToPoint / addLineToPoint: points[0]; quad: control, end; cubic: two controls, end.
    std::array<CGPoint, 3> points{};

    // How many of `points` the element uses.
    int pointCount() const;

    bool operator==(const CGPathElement& other) const;
};

}  // namespace platform
