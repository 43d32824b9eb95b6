/*
 * Gives the number of points each element type uses, which path code and equality rely on to
 * ignore unused slots.
 */
#include "Platform/CoreGraphics/CGPathElement.h"

namespace platform {

int CGPathElement::pointCount() const {
    switch (type) {
        case CGPathElementType::moveToPoint:
        case CGPathElementType::addLineToPoint: return 1;
        case CGPathElementType::addQuadCurveToPoint: return 2;
        case CGPathElementType::addCurveToPoint: return 3;
        case CGPathElementType::closeSubpath: return 0;
    }
    return 0;
}

bool CGPathElement::operator==(const CGPathElement& other) const {
    if (type != other.type) return false;
    // Slots past pointCount() are not compared, so two closes are equal whatever their points
    // hold.
    for (int i = 0; i < pointCount(); ++i)
        if (!(points[i] == other.points[i])) return false;
    return true;
}

}  // namespace platform
