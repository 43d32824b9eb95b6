#pragma once
// A path under construction. It is a CGPath value (copying it, or passing it as a CGPath,
// shares the elements until the next change). Angles are in radians from the +x axis
// toward +y; "clockwise" means clockwise on screen, where y grows downward. Calls with
// values that are not finite are ignored.
#include "Platform/CoreGraphics/CGPath.h"

namespace platform {

class CGMutablePath : public CGPath {
public:
    CGMutablePath() = default;
    // A mutable copy of `path` (shares its elements until the first change).
    explicit CGMutablePath(const CGPath& path) : CGPath(path) {}

    void moveTo(const CGPoint& point);
    // Without a current point these start a subpath at `point` instead.
    void addLineTo(const CGPoint& point);
    void addQuadCurveTo(const CGPoint& end, const CGPoint& control);
    void addCurveTo(const CGPoint& end, const CGPoint& control1, const CGPoint& control2);

    // A closed subpath: (minX, minY), (maxX, minY), (maxX, maxY), (minX, maxY).
    void addRect(const CGRect& rect);
    // A closed ellipse inscribed in the rectangle, starting at (maxX, midY), clockwise.
    void addEllipseIn(const CGRect& rect);
    // A closed rounded rectangle with elliptical corners; each corner size is clamped to
    // half the side (zero gives a plain rectangle).
    void addRoundedRectIn(const CGRect& rect, CGFloat cornerWidth, CGFloat cornerHeight);

    // A circular arc; a line from the current point to the arc's start (or a move when
    // there is none). Clockwise sweeps toward growing angles; the end angle is moved by
    // whole turns to lie on the chosen side of the start, and a sweep of more than a full
    // turn draws one full turn. A radius of 0 or less is a point at the centre.
    void addArcCenter(const CGPoint& center, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                      bool clockwise);
    // The arc of `radius` tangent to the line from the current point to tangent1End and to
    // the line from tangent1End to tangent2End: a line to the first tangent point, then the
    // arc, which ends at the second tangent point. A radius of 0 or less, or points on one
    // line, give a line to tangent1End. Without a current point it starts at tangent1End.
    void addArcTangent1End(const CGPoint& tangent1End, const CGPoint& tangent2End, CGFloat radius);

    // Appends `path`'s elements mapped through the transform.
    void addPath(const CGPath& path, const CGAffineTransform& transform = CGAffineTransform::identity());
    // Closes the current subpath; nothing without one.
    void closeSubpath();

private:
    void append(CGPathElementType type, std::initializer_list<CGPoint> points);
    // The arc's Bézier pieces, from the point at startAngle (already the current point).
    void appendArcSegments(const CGPoint& center, CGFloat rx, CGFloat ry, CGFloat startAngle, CGFloat sweep);
};

}  // namespace platform
